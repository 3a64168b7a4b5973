/*
 * Reads the current frame's pixels back from OpenGL, turns them the right way up, makes them
 * opaque and hands them to stb as a PNG.
 */
#include "app/desktop/render/screenshot.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <stb_image_write.h>

#include "app/player/render/gl.h"

namespace desktop {

bool writeScreenshot(const std::string& file, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no size";
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    // Rows are packed without padding, so what GL writes fits the buffer of row * height bytes
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom; a PNG's at the top. The picture is opaque.
    std::vector<std::uint8_t> flipped(pixels.size());
    // With a height of 3, output rows 0, 1 and 2 come from rows 2, 1 and 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &pixels[static_cast<std::size_t>(height - 1 - y) * row], row);
    // Byte 3 of each pixel is alpha, which blending can leave below 255; the picture would then
    // show see-through patches.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(file.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace desktop
