// The shell's "open" verb: which results are failures.
#include <gtest/gtest.h>

#include "tarni/viewer/shell_open.h"

namespace {

TEST(ViewerShellOpen, OnlyResultsBelow32AreFailures) {
  // 0: out of memory; 2: file not found; 31: no association; 32 and above:
  // carried out (32 itself included).
  for (std::intptr_t failure : {0, 2, 5, 26, 31}) EXPECT_FALSE(tarni::viewer::ShellOpenSucceeded(failure)) << failure;
  for (std::intptr_t success : {32, 33, 42, 0x7fffffff}) EXPECT_TRUE(tarni::viewer::ShellOpenSucceeded(success)) << success;
}

}  // namespace
