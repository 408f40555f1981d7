// How the result of the shell's "open" verb is judged.
#pragma once
#include <cstdint>

namespace tarni::viewer {

// ShellExecute gives an error code below 32 and a value of 32 or more when
// it carried out the verb.
constexpr bool ShellOpenSucceeded(std::intptr_t result) { return result >= 32; }

}  // namespace tarni::viewer
