#pragma once
// TextChangerScript: types a numbered objective line into the play screen's label and clears it.
#include "engine/core/script.h"
#include "engine/scene/binder.h"

namespace game {

class TextChangerScript : public engine::Script {
public:
    void TextChangerFun(int num);

    static void bind(engine::Binder<TextChangerScript>& b);
};

} // namespace game
