// What every benchmark program shares: a clock, samples with their median,
// spread and percentiles, one printed line per figure with its ratio against
// the baseline measured in the same run, and waiting for a started program's
// window.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tarni/win/text.h"
#include "uidriver.h"

namespace tarni::bench {

// Milliseconds since an arbitrary start, from the performance counter.
inline double NowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

class Samples {
 public:
  void Add(double value) { values_.push_back(value); }
  void Add(const Samples& other) { values_.insert(values_.end(), other.values_.begin(), other.values_.end()); }
  bool empty() const { return values_.empty(); }
  double at(std::size_t i) const { return values_.at(i); }
  std::size_t size() const { return values_.size(); }
  // The value below which `p` percent of the samples lie (nearest rank).
  double Percentile(double p) const {
    if (values_.empty()) return 0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
  }
  double Median() const {
    if (values_.empty()) return 0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double Min() const { return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end()); }
  double Max() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

 private:
  std::vector<double> values_;
};

// A goal on the ratio of a figure to its baseline (or on the figure itself).
struct Goal {
  enum Kind { kNone, kRatioAtMost, kRatioAtLeast, kValueBelow } kind = kNone;
  double limit = 0;
};

inline const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// One figure: "name: median (min .. max) unit | baseline median | ratio | goal".
inline void PrintFigure(const char* name, const Samples& value, const char* baselineName,
                        const Samples& baseline, const char* unit, Goal goal = {}) {
  const double ratio = baseline.Median() != 0 ? value.Median() / baseline.Median() : 0;
  std::printf("%-34s median %9.2f %-5s (min %9.2f, max %9.2f, n=%zu)\n", name, value.Median(), unit,
              value.Min(), value.Max(), value.size());
  std::printf("%-34s median %9.2f %-5s (min %9.2f, max %9.2f, n=%zu)\n",
              (std::string("  baseline: ") + baselineName).c_str(), baseline.Median(), unit, baseline.Min(),
              baseline.Max(), baseline.size());
  std::printf("%-34s %.3f", "  ratio", ratio);
  // Rounds measure the figure and its baseline side by side: the median of
  // the per-round ratios cancels the machine's drift between rounds.
  if (value.size() == baseline.size() && value.size() > 1) {
    Samples paired;
    for (std::size_t i = 0; i < value.size(); ++i)
      if (baseline.at(i) != 0) paired.Add(value.at(i) / baseline.at(i));
    std::printf(" (per round: median %.3f, min %.3f, max %.3f)", paired.Median(), paired.Min(), paired.Max());
  }
  switch (goal.kind) {
    case Goal::kRatioAtMost:
      std::printf("   goal <= %.2f: %s", goal.limit, Verdict(ratio <= goal.limit));
      break;
    case Goal::kRatioAtLeast:
      std::printf("   goal >= %.2f: %s", goal.limit, Verdict(ratio >= goal.limit));
      break;
    case Goal::kValueBelow:
      std::printf("   goal < %.1f %s: %s", goal.limit, unit, Verdict(value.Median() < goal.limit));
      break;
    case Goal::kNone:
      break;
  }
  std::printf("\n");
  std::fflush(stdout);
}

// A plain figure without baseline.
inline void PrintValue(const char* name, double value, const char* unit) {
  std::printf("%-34s %9.2f %s\n", name, value, unit);
  std::fflush(stdout);
}

[[noreturn]] inline void Die(const std::string& what) {
  std::fprintf(stderr, "bench: %s (error %lu)\n", what.c_str(), GetLastError());
  std::exit(1);
}

// Command-line options "--name value".
class Options {
 public:
  Options(int argc, wchar_t** argv) {
    for (int i = 1; i + 1 < argc; i += 2) values_.emplace_back(argv[i], argv[i + 1]);
  }
  std::wstring Text(const wchar_t* name, const wchar_t* fallback = nullptr) const {
    for (const auto& [n, v] : values_)
      if (n == std::wstring(L"--") + name) return v;
    if (!fallback) Die("missing option --" + win::Narrow(name));
    return fallback;
  }
  int Number(const wchar_t* name, int fallback) const {
    const std::wstring text = Text(name, L"");
    return text.empty() ? fallback : std::stoi(text);
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> values_;
};

// A started program (killed on destruction if still running) and how to
// start one: the UI driver's.
using Process = tarni::uidriver::Process;
using tarni::uidriver::Launch;
using tarni::uidriver::LaunchOptions;

// The visible top-level window of class `className` that belongs to the
// process, or null.
inline HWND VisibleWindowOf(DWORD processId, const wchar_t* className) {
  for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window;
       window = FindWindowExW(nullptr, window, className, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// Polls every millisecond until the window is shown; null on timeout or
// when the process ended first.
inline HWND WaitForVisibleWindow(const Process& program, const wchar_t* className, DWORD timeoutMs = 30000) {
  const double end = NowMs() + timeoutMs;
  while (NowMs() < end) {
    if (HWND window = VisibleWindowOf(program.id(), className)) return window;
    if (WaitForSingleObject(program.handle(), 1) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Asks the window to close and waits for its process to end (killing it
// after the timeout).
inline bool CloseAndWait(Process& program, HWND window, DWORD timeoutMs = 10000) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  const bool ended = program.WaitForExit(timeoutMs).has_value();
  program.Kill();
  return ended;
}

}  // namespace tarni::bench
