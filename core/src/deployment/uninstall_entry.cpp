// The uninstall entry's values.
#include "tarni/deployment/uninstall_entry.h"

#include "tarni/deployment/layout.h"

#ifndef TARNI_PRODUCT_VERSION
#error "TARNI_PRODUCT_VERSION must be defined (the project's version)"
#endif

namespace tarni::deployment {

// Gathers the values of the uninstall entry from the facts of one deployment. UninstallEntryValues
// makes text and number values through two small helpers and stores the deployment's record, one
// line per item, as a text list in the same entry.
const char* ProductVersion() { return TARNI_PRODUCT_VERSION; }

// Rounds up: 1024 bytes give 1, 1025 give 2. Adding the remainder test after the division cannot
// overflow, as adding 1023 beforehand could. Results beyond 32 bits are held at the largest value.
std::uint32_t EstimatedSizeKiB(std::uint64_t bytes) {
  const std::uint64_t kib = bytes / 1024 + (bytes % 1024 != 0);
  return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kib);
}

std::vector<EntryValue> UninstallEntryValues(const EntryFacts& facts) {
  const auto text = [](std::string name, std::string value) {
    return EntryValue{.name = std::move(name), .type = EntryValue::Type::Text, .text = std::move(value)};
  };
  const auto number = [](std::string name, std::uint32_t value) {
    return EntryValue{.name = std::move(name), .type = EntryValue::Type::Number, .number = value};
  };
  // Quoted because the folder may contain spaces; the silent switch is added after the closing
  // quote. The folder must end in a backslash, as the file name is joined directly.
  const std::string uninstaller = "\"" + facts.uninstallerFolder + kUninstallerExecutable + "\"";
  return {
      text("DisplayName", std::string(kProductName) + " " + facts.version),
      text(kVersionValue, facts.version),
      text("Publisher", kPublisher),
      text("InstallLocation", facts.viewerFolder),
      text("DisplayIcon", facts.viewerFolder + kViewerExecutable + ",0"),
      text("InstallDate", facts.installDate),
      number("EstimatedSize", EstimatedSizeKiB(facts.bytes)),
      number("NoModify", 1),
      number("NoRepair", 1),
      text("UninstallString", uninstaller),
      text("QuietUninstallString", uninstaller + " " + kSilentSwitch),
      {.name = kRecordValue, .type = EntryValue::Type::TextList, .list = FormatRecord(facts.items)},
  };
}

}  // namespace tarni::deployment
