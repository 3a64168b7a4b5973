#pragma once
// Reads the frame being drawn (the back buffer, before it is shown) and writes it as a PNG file.
#include <string>

namespace desktop {

// False with the reason in `error` when the file cannot be written.
bool writeScreenshot(const std::string& file, int width, int height, std::string& error);

} // namespace desktop
