#include "app/runner/autoplay.h"

#include "app/runner/runner.h"

namespace game::runner {

Drive autoplayDrive(Runner& runner, int character) {
    (void)character;
    co_await runner.frame();
}

} // namespace game::runner
