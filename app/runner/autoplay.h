#pragma once
// The autopilot: one app run from the consent screen through the end of level 10, with the
// runner's own commands (press, walk-to, drive-to, ad-close). It prints one line per level
// completed ("autoplay: level 3 complete") and ends the run with exit 0, or stops with exit 3
// naming the level and the task where it got stuck.
#include "app/runner/drive.h"

namespace game::runner {

class Runner;

Drive autoplayDrive(Runner& runner, int character);

} // namespace game::runner
