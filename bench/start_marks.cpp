// The start marks of the viewer's benchmark build (viewer/include/StartMarks.h): each
// mark keeps the milliseconds since the process was created; when the
// process ends they are appended to "start_marks.txt" beside the executable,
// one "<name> <ms>" line each after a line "run", for TarniBenchStart to read.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "StartMarks.h"
#include "tarni/win/system.h"

namespace tarni::viewer {
namespace {

ULONGLONG Now100ns() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

ULONGLONG Created100ns() {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

struct Mark {
  const char* name;
  double ms;
};

// Marks come from the window's thread and the reading thread alike.
class Marks {
 public:
  void Add(const char* name) {
    const double ms = static_cast<double>(Now100ns() - created_) / 10000.0;
    const int slot = count_.fetch_add(1);
    if (slot < kCapacity) marks_[slot] = {name, ms};
  }
  ~Marks() {
    const std::wstring path = tarni::win::ExeFolder() + L"start_marks.txt";
    FILE* file = _wfopen(path.c_str(), L"a");
    if (!file) return;
    std::fprintf(file, "run\n");
    const int count = count_.load() < kCapacity ? count_.load() : kCapacity;
    for (int i = 0; i < count; ++i) std::fprintf(file, "%s %.2f\n", marks_[i].name, marks_[i].ms);
    std::fclose(file);
  }

 private:
  static constexpr int kCapacity = 64;
  const ULONGLONG created_ = Created100ns();
  std::atomic<int> count_{0};
  Mark marks_[kCapacity] = {};
};

Marks g_marks;

}  // namespace

void StartMark(const char* name) { g_marks.Add(name); }

}  // namespace tarni::viewer
