// A screenshot read back for tests that look at what the window drew: its pixels as RGB bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include <stb_image.h>

namespace testsupport {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The picture in the file; empty when it cannot be read.
    static Picture read(const std::filesystem::path& file) {
        Picture pic;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &pic.width, &pic.height, &channels, 3);
        if (!data) return {};
        pic.rgb.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 3);
        stbi_image_free(data);
        return pic;
    }

    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }

    // How many pixels of the area (fractions of the picture) pass the test.
    int count(float x0, float y0, float x1, float y1, const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const unsigned char* p = at(x, y);
                n += test(p[0], p[1], p[2]);
            }
        return n;
    }
};

} // namespace testsupport
