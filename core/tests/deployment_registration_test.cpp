// The viewer's registration for .gpx, .kml and geo: links: what is written,
// that no default of anyone else is touched, and that the record names
// exactly what the uninstaller is to remove.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tarni/deployment/registration.h"

using namespace tarni::deployment;

namespace {

// Checks the registry plan for a given viewer path and the record that goes with it.
// RegistrationPlan returns a list of writes, each with a key, its values and the items to record;
// its second argument says whether geo: links already belong to some program. The tests look keys
// up with Find, read a value's text with Value, and pass the recorded items through FormatItem,
// ParseItem and MergeRecords. Keys in the plan have no root name, whereas the recorded paths begin
// with HKLM.
constexpr const char* kViewer = "C:\\Program Files\\2GIS\\Plugins\\Tarni Ostrel\\Lokamir.exe";
// Both parts are quoted: the viewer's path contains spaces, and so may the file name that Windows
// puts in place of %1.
const std::string kCommand = "\"" + std::string(kViewer) + "\" \"%1\"";

// The pointer leads into the caller's plan and is valid just as long as that vector lives
// unchanged. Keys are compared exactly, case included.
const RegistryWrite* Find(const std::vector<RegistryWrite>& plan, const std::string& key) {
  const auto it = std::find_if(plan.begin(), plan.end(), [&](const RegistryWrite& w) { return w.key == key; });
  return it == plan.end() ? nullptr : &*it;
}

std::string Value(const RegistryWrite* write, const std::string& name) {
  // The two bracketed answers keep a missing key or value from passing where an empty text is
  // expected, as with "URL Protocol" below. An empty name asks for the key's default value.
  if (!write) return "(no key)";
  for (const RegistryValue& value : write->values)
    if (value.name == name) return value.text;
  return "(no value)";
}

TEST(RegistrationPlanTest, OffersTheViewerForGpxKmlAndGeoThroughItsCapabilities) {
  const std::vector<RegistryWrite> plan = RegistrationPlan(kViewer, false);
  EXPECT_EQ(Value(Find(plan, "Software\\Classes\\TarniGPS.Position\\shell\\open\\command"), ""), kCommand);
  EXPECT_EQ(Value(Find(plan, "Software\\Classes\\TarniGPS.Position\\DefaultIcon"), ""), std::string(kViewer) + ",0");
  EXPECT_EQ(Value(Find(plan, "Software\\RegisteredApplications"), "TarniGPS"), "Software\\TarniGPS\\Capabilities");
  EXPECT_EQ(Value(Find(plan, "Software\\TarniGPS\\Capabilities"), "ApplicationName"), "TarniGPS");
  EXPECT_EQ(Value(Find(plan, "Software\\TarniGPS\\Capabilities\\FileAssociations"), ".gpx"), "TarniGPS.Position");
  EXPECT_EQ(Value(Find(plan, "Software\\TarniGPS\\Capabilities\\FileAssociations"), ".kml"), "TarniGPS.Position");
  EXPECT_EQ(Value(Find(plan, "Software\\TarniGPS\\Capabilities\\URLAssociations"), "geo"), "TarniGPS.Position");
  for (const char* extension : {".gpx", ".kml"}) {
    const RegistryWrite* openWith = Find(plan, std::string("Software\\Classes\\") + extension + "\\OpenWithProgids");
    // Must be an ASSERT, because the next line reads through the pointer.
    ASSERT_TRUE(openWith) << extension;
    // Comparing the whole list also proves that nothing else is written to this key, which other
    // programs share.
    EXPECT_EQ(openWith->values, (std::vector<RegistryValue>{{.name = "TarniGPS.Position", .none = true}}));
  }
  // Windows takes a key for a link scheme when this value exists, even with empty text.
  EXPECT_EQ(Value(Find(plan, "Software\\Classes\\geo"), "URL Protocol"), "");
  EXPECT_EQ(Value(Find(plan, "Software\\Classes\\geo\\shell\\open\\command"), ""), kCommand);
}

TEST(RegistrationPlanTest, NoDefaultOfAnotherProgramIsWritten) {
  // Both states are tried, since the plan holds the geo keys in just one of them.
  for (const bool geoTaken : {false, true}) {
    SCOPED_TRACE(geoTaken ? "geo taken" : "geo free");
    const std::vector<RegistryWrite> plan = RegistrationPlan(kViewer, geoTaken);
    for (const RegistryWrite& write : plan) {
      // An extension's own key holds its default program: never written.
      EXPECT_NE(write.key, "Software\\Classes\\.gpx");
      // The comparison is with the exact key, so the OpenWithProgids key beneath the extension is
      // still allowed.
      EXPECT_NE(write.key, "Software\\Classes\\.kml");
      // In the shared keys only our own value.
      if (write.key.find("OpenWithProgids") != std::string::npos || write.key == "Software\\RegisteredApplications")
        for (const RegistryValue& value : write.values)
          EXPECT_TRUE(value.name == "TarniGPS.Position" || value.name == "TarniGPS") << write.key;
      // Every key is ours or one of those shared ones.
      const bool ours = write.key.rfind("Software\\Classes\\TarniGPS.Position", 0) == 0 ||
                        write.key.rfind("Software\\TarniGPS", 0) == 0 ||
                        write.key.rfind("Software\\Classes\\geo", 0) == 0;
      // This searches anywhere in the key, whereas the rfind calls with position 0 above accept a
      // match just at the start.
      const bool shared =
          write.key.find("\\OpenWithProgids") != std::string::npos || write.key == "Software\\RegisteredApplications";
      EXPECT_TRUE(ours || shared) << write.key;
    }
    // The check on ownership above accepts geo keys in either state, so it is this line that
    // catches one written over another program's.
    EXPECT_EQ(Find(plan, "Software\\Classes\\geo") != nullptr, !geoTaken);
    EXPECT_EQ(Find(plan, "Software\\Classes\\geo\\shell\\open\\command") != nullptr, !geoTaken);
  }
}

TEST(RegistrationPlanTest, TheRecordNamesOurKeysWholeAndOnlyOurValuesInSharedOnes) {
  std::vector<std::string> record;
  for (const RegistryWrite& write : RegistrationPlan(kViewer, false))
    for (const InstalledItem& item : write.recorded) record.push_back(FormatItem(item));
  // Subkeys such as shell\open\command get no line of their own, because the key recorded above
  // them is named whole. The geo line also carries the command written there, while the other two
  // keys leave that field empty.
  EXPECT_EQ(record, (std::vector<std::string>{
                        "regkey|HKLM\\Software\\Classes\\TarniGPS.Position|",
                        "regkey|HKLM\\Software\\TarniGPS|",
                        "regvalue|HKLM\\Software\\RegisteredApplications|TarniGPS",
                        "regvalue|HKLM\\Software\\Classes\\.gpx\\OpenWithProgids|TarniGPS.Position",
                        "regvalue|HKLM\\Software\\Classes\\.kml\\OpenWithProgids|TarniGPS.Position",
                        "regkey|HKLM\\Software\\Classes\\geo|" + kCommand,
                    }));
  // A line that ParseItem refused would be left out when the record is read, and its key or value
  // would go unnamed.
  for (const std::string& line : record) {
    const auto item = ParseItem(line);
    ASSERT_TRUE(item) << line;
    EXPECT_EQ(FormatItem(*item), line);
  }
}

// The last field of a key's line may be empty but its bar must be there:
// "regkey|HKLM\Software\TarniGPS|" is read, and the same line without the final bar is refused.
TEST(RegistrationRecordTest, LinesThatNameNothingOfOursAreRefused) {
  for (const char* line : {
           "regkey|HKCU\\Software\\Classes\\geo|",              // not a root the deployment writes
           "regkey|HKLM\\|",                                    // the root itself
           "regkey|Software\\TarniGPS|",                        // no root
           "regkey|HKLM\\Software\\\\TarniGPS|",                // an empty key name
           "regkey|HKLM\\Software\\TarniGPS\\|",                // a trailing separator
           "regkey|HKLM\\Software\\TarniGPS",                   // a field missing
           "regvalue|HKLM\\Software\\RegisteredApplications|",  // the key's default value: never ours
           "regvalue|HKLM\\Software\\RegisteredApplications|TarniGPS|x",
       })
    EXPECT_FALSE(ParseItem(line)) << line;
}

TEST(RegistrationRecordTest, ALaterDeploymentMergesValuesByNameAndKeysByPath) {
  const std::vector<InstalledItem> earlier = {
      {.kind = ItemKind::RegistryValue, .path = "HKLM\\Software\\X", .target = "A"},
      {.kind = ItemKind::RegistryKey, .path = "HKLM\\Software\\Classes\\geo", .target = "\"D:\\Lokamir.exe\" \"%1\""},
  };
  // "B" lies in the same key as "A" under another name, so both stay. The geo key differs in the
  // case of SOFTWARE and in its command, yet counts as the same key.
  const std::vector<InstalledItem> later = {
      {.kind = ItemKind::RegistryValue, .path = "HKLM\\Software\\X", .target = "B"},
      {.kind = ItemKind::RegistryKey, .path = "HKLM\\SOFTWARE\\Classes\\geo", .target = kCommand},
  };
  const std::vector<InstalledItem> merged = MergeRecords(earlier, later);
  // The earlier geo item is gone, replaced by the later one with the new command.
  EXPECT_EQ(merged, (std::vector<InstalledItem>{earlier[0], later[0], later[1]}));
}

}  // namespace
