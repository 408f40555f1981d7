// A setup run without a window (/S): the steps the command line chose, taken
// through the very flows of the window's three buttons, in their order.
#pragma once
#include <cstddef>
#include <vector>

#include "tarni/installer/command_line.h"
#include "tarni/installer/presenter.h"

namespace tarni::installer {

struct SilentSteps {
  bool shell = true;                  // the shell, when it is missing
  std::vector<std::size_t> cities{};  // in the installer city list's order
  bool deploy = true;                 // the viewer
  bool operator==(const SilentSteps&) const = default;
};

// Whether the medium holds a package for the city.
using OnMedium = bool (*)(const InstallerCity& city);

// The shell unless /noshell, the deployment unless /nodeploy, and the cities
// of /cities= (with `all`, every city whose package `onMedium` finds).
SilentSteps PlanSilentRun(const SetupOptions& options, OnMedium onMedium);

// The boxes and the worker's pass of a run without a window.
class CityPass {
 public:
  virtual ~CityPass() = default;
  virtual void Tick(std::size_t city) = 0;
  // Returns once the pass that the bases button started has ended.
  virtual void WaitUntilEnded() = 0;
};

// The shell button, then (with cities) the boxes ticked and the bases
// button, waiting until its pass has ended, then the viewer button. A step
// that cannot be taken (no shell for the cities) reports its failure and
// the next is still tried, as the buttons would.
void RunSilentSteps(InstallerPresenter& presenter, const SilentSteps& steps, CityPass& pass);

}  // namespace tarni::installer
