// Windows paths as texts (UTF-8): their parts and their comparison.
#pragma once
#include <string>
#include <string_view>

namespace tarni {

// The file name part of a path: everything after its last backslash, slash
// or drive colon.
std::string FileNamePart(std::string_view path);
// The folder part, up to and including that separator (empty when none).
std::string FolderPart(std::string_view path);

// Windows compares paths without regard to case; the deployment's paths
// differ, if at all, only in the case of Latin letters.
bool SamePath(std::string_view a, std::string_view b);

}  // namespace tarni
