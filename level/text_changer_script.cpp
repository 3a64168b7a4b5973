#include "level/text_changer_script.h"

namespace game {

void TextChangerScript::TextChangerFun(int) {}

void TextChangerScript::bind(engine::Binder<TextChangerScript>&) {}

} // namespace game
