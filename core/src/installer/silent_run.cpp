// The steps of a run without a window.
#include "tarni/installer/silent_run.h"

namespace tarni::installer {

// Without a city option no city is planned. Cities named one by one are taken as given; only "all"
// is narrowed to those onMedium accepts.
SilentSteps PlanSilentRun(const SetupOptions& options, OnMedium onMedium) {
  SilentSteps steps{.shell = !options.noShell, .deploy = !options.noDeploy};
  if (!options.cities) return steps;
  if (!options.cities->all) {
    steps.cities = options.cities->cities;
    return steps;
  }
  const auto& cities = InstallerCities();
  for (std::size_t i = 0; i < cities.size(); ++i)
    if (onMedium(cities[i])) steps.cities.push_back(i);
  return steps;
}

void RunSilentSteps(InstallerPresenter& presenter, const SilentSteps& steps, CityPass& pass) {
  if (steps.shell) presenter.InstallShell();
  if (!steps.cities.empty()) {
    // The ticks have to be set before the pass starts, as they are what selects its cities.
    for (const std::size_t city : steps.cities) pass.Tick(city);
    presenter.InstallCities();
    // Keeps the deployment from starting while the pass is still running.
    pass.WaitUntilEnded();
  }
  if (steps.deploy) presenter.DeployViewer();
}

}  // namespace tarni::installer
