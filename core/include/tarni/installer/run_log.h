// The run log of the setup program: one line per step (when, which step,
// how it ended, what the user is told, the package's own log), UTF-8, for
// the administrator of a silent run (/log=FILE, or a file in the run's log
// folder) and for a windowed run started with /log.
#pragma once
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "tarni/installer/exit_code.h"

namespace tarni::installer {

// The run log of a silent run without /log, in the run's log folder beside
// the Windows Installer logs.
inline constexpr const char* kRunLogName = "TarniGPS-setup.log";

// A local time as the log writes it, "YYYY-MM-DD hh:mm:ss", from year,
// month, day, hour, minute and second.
std::string LogTime(const std::array<unsigned, 6>& parts);

// "started", "done", "restart", "cancelled", "busy", "failed".
const char* ResultWord(StepResult result);

// "<time>\t<step>\t<word>\t<text>", then "\tжурнал: <package log>" when
// there is one, and CRLF; the text's line breaks and tabs become " / ", so
// that each entry stays one line.
std::string RunLogLine(std::string_view time, std::string_view step, std::string_view word, std::string_view text,
                       std::string_view packageLog = {});

// Where a run's log goes.
class RunLogOutput {
 public:
  virtual ~RunLogOutput() = default;
  // The local time, "YYYY-MM-DD hh:mm:ss" (LogTime).
  virtual std::string Now() = 0;
  // Adds a whole line at the end.
  virtual void Write(const std::string& line) = 0;
};

// A run of the setup program: its steps' tally and its log, in the order
// they are recorded. Thread-safe.
class SetupRun : public StepRecorder {
 public:
  // Without an output the run keeps no log.
  explicit SetupRun(RunLogOutput* output) : output_(output) {}

  void Record(const StepReport& report) override;
  // A line that is no step: the run's start and end, its command line.
  void Note(std::string_view step, std::string_view word, std::string_view text);
  int ExitCode() const { return tally_.ExitCode(); }

 private:
  std::mutex mutex_;
  RunLogOutput* output_;
  ExitTally tally_;
};

}  // namespace tarni::installer
