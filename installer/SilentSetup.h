// The setup program without a window (/S): the steps its command line chose,
// through the same presenter, platform and worker as the window's buttons.
#pragma once
#include "tarni/installer/command_line.h"
#include "tarni/installer/run_log.h"

namespace tarni::installer {

// Runs the steps and returns the run's exit code. Nothing is shown: what the
// window would say goes into the run's log with each step.
int RunSilentSetup(const SetupOptions& options, SetupRun& run);

}  // namespace tarni::installer
