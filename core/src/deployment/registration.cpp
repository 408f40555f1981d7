// The viewer's registration for .gpx and .kml files and geo: links.
#include "tarni/deployment/registration.h"

#include "tarni/deployment/layout.h"

namespace tarni::deployment {

std::string OpenCommand(const std::string& viewerPath) { return "\"" + viewerPath + "\" \"%1\""; }

std::string RecordedKeyPath(const std::string& key) { return "HKLM\\" + key; }

std::vector<RegistryWrite> RegistrationPlan(const std::string& viewerPath, bool geoTaken) {
  const std::string classes = std::string(kClassesKey) + "\\";
  const std::string progId = classes + kProgId;
  const std::string icon = viewerPath + ",0";
  const std::string command = OpenCommand(viewerPath);
  const auto key = [](std::string path) {
    return InstalledItem{.kind = ItemKind::RegistryKey, .path = RecordedKeyPath(path)};
  };
  const auto value = [](std::string path, std::string name) {
    return InstalledItem{.kind = ItemKind::RegistryValue, .path = RecordedKeyPath(path), .target = std::move(name)};
  };

  std::vector<RegistryWrite> plan;
  // The program's own class: what a .gpx, a .kml or a geo: link opens with.
  plan.push_back({progId, {{"", kPositionTypeName}, {"FriendlyTypeName", kPositionTypeName}}, {key(progId)}});
  plan.push_back({progId + "\\DefaultIcon", {{"", icon}}, {}});
  plan.push_back({progId + "\\shell\\open\\command", {{"", command}}, {}});
  // Its capabilities, through which Windows offers it for these kinds.
  plan.push_back({kCapabilitiesKey,
                  {{"ApplicationName", kApplicationName},
                   {"ApplicationDescription", kShortcutDescription},
                   {"ApplicationIcon", icon}},
                  {key(kApplicationKey)}});
  RegistryWrite files{std::string(kCapabilitiesKey) + "\\FileAssociations", {}, {}};
  for (const char* extension : kRegisteredExtensions) files.values.push_back({extension, kProgId});
  plan.push_back(std::move(files));
  plan.push_back({std::string(kCapabilitiesKey) + "\\URLAssociations", {{kGeoScheme, kProgId}}, {}});
  plan.push_back({kRegisteredApplicationsKey,
                  {{kApplicationName, kCapabilitiesKey}},
                  {value(kRegisteredApplicationsKey, kApplicationName)}});
  // One more program in each extension's "Open with" list; its default
  // stays whatever it is.
  for (const char* extension : kRegisteredExtensions) {
    const std::string openWith = classes + extension + "\\OpenWithProgids";
    plan.push_back({openWith, {{.name = kProgId, .none = true}}, {value(openWith, kProgId)}});
  }
  // The scheme itself only where nobody holds it; removed again only while
  // it still runs this viewer.
  if (!geoTaken) {
    const std::string geo = classes + kGeoScheme;
    InstalledItem item = key(geo);
    item.target = command;
    plan.push_back({geo, {{"", "URL:geo"}, {"URL Protocol", ""}}, {std::move(item)}});
    plan.push_back({geo + "\\DefaultIcon", {{"", icon}}, {}});
    plan.push_back({geo + "\\shell\\open\\command", {{"", command}}, {}});
  }
  return plan;
}

}  // namespace tarni::deployment
