#pragma once
// The game's font, loaded once for the tests that measure or draw its text.
#include <stdexcept>
#include <string>

#include "app/player/ui/font.h"

namespace e2e {

inline const player::Font& gameFont() {
    static const player::Font loaded = [] {
        player::Font f;
        std::string error;
        if (!f.load("assets/fonts/DejaVuSans.ttf", error)) throw std::runtime_error(error);
        return f;
    }();
    return loaded;
}

} // namespace e2e
