// What a deployment checks before it copies anything: a newer version that
// is recorded is not replaced (unless forced), and no program may be using
// a file it is to replace, so that it never stops half-way and leaves mixed
// versions.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarni::installer {

// -1, 0 or 1 as version `a` is older than, the same as or newer than `b`
// ("major.minor.patch.tweak", numbers compared as numbers, missing parts
// counting as 0); nothing when either is no such version.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// Whether this version may be deployed where `recorded` is (the entry's
// DisplayVersion; nothing without an entry): not over a newer one unless
// forced. The same version repairs; a recorded version that cannot be read
// is no reason to refuse.
bool MayDeployOver(const std::optional<std::string>& recorded, std::string_view ours, bool force);

// "Установлена более новая версия TarniGPS (<recorded>), чем на этом
// носителе (<ours>). Программа GPS навигации не установлена; ключ /force
// разрешает установку поверх неё."
std::string NewerVersionMessage(std::string_view recorded, std::string_view ours);

// "Файлы TarniGPS используются программами:" with the programs, one a line,
// and "Закройте их и повторите попытку." (for one: "программой:", "её").
std::string FilesInUseMessage(const std::vector<std::string>& programs);

}  // namespace tarni::installer
