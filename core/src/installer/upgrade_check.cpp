// The deployment's checks before its copies.
#include "tarni/installer/upgrade_check.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace tarni::installer {
namespace {

constexpr std::size_t kVersionParts = 4;

std::optional<std::array<std::uint32_t, kVersionParts>> VersionParts(std::string_view text) {
  std::array<std::uint32_t, kVersionParts> parts{};
  std::size_t count = 0;
  for (;;) {
    // Reached a fifth time only after a dot behind the fourth number, so "1.2.3.4.5" and
    // "1.2.3.4." are both refused before parts is overrun.
    if (count == kVersionParts) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parts[count]);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    ++count;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (text.empty()) return parts;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

}  // namespace

// Compares part by part as numbers, so 1.10 is newer than 1.9. No answer if either text cannot be
// read.
std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  const auto first = VersionParts(a), second = VersionParts(b);
  if (!first || !second) return std::nullopt;
  for (std::size_t i = 0; i < kVersionParts; ++i)
    if ((*first)[i] != (*second)[i]) return (*first)[i] < (*second)[i] ? -1 : 1;
  return 0;
}

bool MayDeployOver(const std::optional<std::string>& recorded, std::string_view ours, bool force) {
  if (!recorded || force) return true;
  // Only a recorded version that is provably newer blocks the deployment. The same version passes,
  // and so does a pair that cannot be compared, as it counts as equal.
  return CompareVersions(*recorded, ours).value_or(0) <= 0;
}

std::string NewerVersionMessage(std::string_view recorded, std::string_view ours) {
  return "Установлена более новая версия TarniGPS (" + std::string(recorded) + "), чем на этом носителе (" +
         std::string(ours) + "). Программа GPS навигации не установлена; ключ /force разрешает установку поверх неё.";
}

// Both the opening and the closing sentence change with the number of programs, so they have to be
// edited together.
std::string FilesInUseMessage(const std::vector<std::string>& programs) {
  const bool several = programs.size() > 1;
  std::string text =
      several ? "Файлы TarniGPS используются программами:\n" : "Файлы TarniGPS используются программой:\n";
  for (const std::string& program : programs) text += program + "\n";
  return text + (several ? "Закройте их и повторите попытку." : "Закройте её и повторите попытку.");
}

}  // namespace tarni::installer
