// The setup program's run log.
#include "tarni/installer/run_log.h"

namespace tarni::installer {
namespace {

// One line: line breaks and tabs become " / ", other control characters a
// blank.
std::string OneLine(std::string_view text) {
  std::string line;
  bool pendingBreak = false;
  for (const char c : text) {
    if (c == '\r' || c == '\n' || c == '\t') {
      // The break is only remembered here, so a run of breaks becomes one separator and breaks at
      // the start or end leave nothing: "a\r\n\tb" gives "a / b".
      pendingBreak = !line.empty();
      continue;
    }
    if (pendingBreak) line += " / ";
    pendingBreak = false;
    // Without the cast, the bytes of UTF-8 letters would be negative where char is signed and
    // would turn into blanks.
    line += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return line;
}

}  // namespace

// Writes each number's digits right to left over the template. Short values keep leading zeros (3
// as the second part gives "03"), and of too long a value only the low digits remain.
std::string LogTime(const std::array<unsigned, 6>& parts) {
  std::string text = "0000-00-00 00:00:00";
  static constexpr std::size_t kLastDigit[] = {3, 6, 9, 12, 15, 18};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    unsigned value = parts[i];
    for (std::size_t digit = 0; digit < (i == 0 ? 4u : 2u); ++digit, value /= 10)
      text[kLastDigit[i] - digit] = static_cast<char>('0' + value % 10);
  }
  return text;
}

const char* ResultWord(StepResult result) {
  switch (result) {
    case StepResult::Started:
      return "started";
    case StepResult::Done:
      return "done";
    case StepResult::RestartNeeded:
      return "restart";
    case StepResult::Cancelled:
      return "cancelled";
    case StepResult::Busy:
      return "busy";
    case StepResult::Failed:
      break;
  }
  return "failed";
}

// Every field goes through OneLine, so a tab or line break inside a text cannot add a column or a
// row.
std::string RunLogLine(std::string_view time, std::string_view step, std::string_view word, std::string_view text,
                       std::string_view packageLog) {
  std::string line = OneLine(time) + "\t" + OneLine(step) + "\t" + OneLine(word) + "\t" + OneLine(text);
  if (!packageLog.empty()) line += "\tжурнал: " + OneLine(packageLog);
  return line + "\r\n";
}

void SetupRun::Record(const StepReport& report) {
  // One lock covers the tally, the clock and the write, so lines from several threads stay whole
  // and in order of time taken.
  std::lock_guard lock(mutex_);
  tally_.Record(report.step, report.result);
  if (output_)
    output_->Write(RunLogLine(output_->Now(), report.step, ResultWord(report.result), report.text, report.packageLog));
}

// Adds a line but leaves the tally alone, unlike Record.
void SetupRun::Note(std::string_view step, std::string_view word, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (output_) output_->Write(RunLogLine(output_->Now(), step, word, text));
}

}  // namespace tarni::installer
