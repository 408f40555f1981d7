# The test command's counts and its verdict, sourced by scripts/test and by
# its own test (scripts/verdict_test.sh, a native CTest entry, which feeds it
# planted logs and result files): how the native run's exit status is kept,
# how the counts are read, and when the whole run has failed. Anything that
# should have been counted and was not counts as a failure, so the verdict is
# simply whether the counts show a failure.

# An attribute of a JUnit file's first (outermost) suite element; empty when
# the file or the attribute is missing.
tarni_junit_attr() {
  [ -s "$1" ] || return 0
  awk -v name="$2" 'BEGIN { RS = "<" }
    /^testsuites?[ \t\r\n]/ {
      sub(/>.*/, "")
      if (match($0, "[ \t\r\n]" name "=\"[0-9]+\"")) {
        value = substr($0, RSTART, RLENGTH)
        gsub(/[^0-9]/, "", value)
        print value
      }
      exit
    }' "$1"
}

# The same as a number, 0 when missing.
tarni_junit_num() {
  local value
  value=$(tarni_junit_attr "$1" "$2")
  echo "${value:-0}"
}

# GoogleTest's own file: cases failed, and cases run and passed.
tarni_cases_failed() { echo $(( $(tarni_junit_num "$1" failures) + $(tarni_junit_num "$1" errors) )); }
tarni_cases_passed() {
  local skipped
  skipped=$(grep -c 'result="skipped"' "$1")
  echo $(( $(tarni_junit_num "$1" tests) - $(tarni_junit_num "$1" disabled) - $(tarni_cases_failed "$1") - skipped ))
}

# CTest's closing line: "100% tests passed, 0 tests failed out of 344".
# Prints the number failed; nothing when the line is missing.
tarni_ctest_summary_failed() {
  [ -f "$1" ] || return 0
  grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1 |
    sed -nE 's/.*, ([0-9]+) tests? failed out of.*/\1/p'
}

# Runs the native tests: `tarni_native_tests <log> <command...>`. The
# command's whole output goes to <log>, its telling lines to the screen as
# they come; returns the command's own exit status.
tarni_native_tests() {
  local log="$1"
  shift
  "$@" 2>&1 | tee "$log" | grep --line-buffered -E "tests passed|tests failed out of|\*\*\*|\((Failed|Timeout)\)"
  local statuses=("${PIPESTATUS[@]}")
  return "${statuses[0]}"
}

# The larger of two numbers.
tarni_max() { echo $(( $1 > $2 ? $1 : $2 )); }

# Prints the counts and a line for each thing that was not counted; returns
# 0 only when nothing failed and nothing is missing.
#   tarni_verdict <native status> <native log> <native JUnit>
#                 <wine status> <wine log> <wine JUnit> <GoogleTest XML folder>
# Under Wine a CTest entry is a whole test binary: the cases are counted from
# each binary's GoogleTest XML file, and a script test (the medium's checks)
# prints its own "N passed, N failed" into the log.
tarni_verdict() {
  local native_rc="$1" native_log="$2" native_junit="$3" wine_rc="$4" wine_log="$5" wine_junit="$6"
  local gtest_xml="$7"
  local missing=()

  # Native: every test is a CTest entry of its own.
  local nt nf np summary
  nt=$(tarni_junit_attr "$native_junit" tests)
  if [ -n "$nt" ] && [ "$nt" -gt 0 ]; then
    nf=$(tarni_junit_num "$native_junit" failures)
    np=$((nt - nf - $(tarni_junit_num "$native_junit" skipped) - $(tarni_junit_num "$native_junit" disabled)))
  else
    np=0 nf=1
    missing+=("native: no test results ($native_junit)")
  fi
  summary=$(tarni_ctest_summary_failed "$native_log")
  if [ -z "$summary" ]; then
    nf=$(tarni_max "$nf" 1)
    missing+=("native: CTest's summary line is missing from $native_log")
  else
    nf=$(tarni_max "$nf" "$summary")
  fi
  if [ "$native_rc" -ne 0 ] && [ "$nf" -eq 0 ]; then
    nf=1
    missing+=("native: CTest ended with status $native_rc")
  fi

  # Wine: the cases of every binary, then the script tests' own counts.
  local wp=0 wcase=0 counted=0 f
  for f in "$gtest_xml"/*.xml; do
    [ -e "$f" ] || continue
    wp=$((wp + $(tarni_cases_passed "$f")))
    wcase=$((wcase + $(tarni_cases_failed "$f")))
    counted=$((counted + 1))
  done
  local plain
  plain=$(grep -E "^[0-9]+: [0-9]+ passed, [0-9]+ failed$" "$wine_log" 2>/dev/null)
  if [ -n "$plain" ]; then
    wp=$((wp + $(echo "$plain" | awk '{s+=$2} END {print s+0}')))
    wcase=$((wcase + $(echo "$plain" | awk '{s+=$4} END {print s+0}')))
    counted=$((counted + 1))
  fi
  # A binary that failed without reporting its cases counts as one failure.
  local wbin wf
  wbin=$(tarni_junit_attr "$wine_junit" failures)
  if [ -z "$wbin" ]; then
    wbin=1
    missing+=("wine: no CTest results ($wine_junit)")
  fi
  wf=$(tarni_max "$wcase" "$wbin")
  if [ "$counted" -eq 0 ]; then
    wf=$(tarni_max "$wf" 1)
    missing+=("wine: no test binary reported its cases ($gtest_xml)")
  fi
  summary=$(tarni_ctest_summary_failed "$wine_log")
  if [ -z "$summary" ]; then
    wf=$(tarni_max "$wf" 1)
    missing+=("wine: CTest's summary line is missing from $wine_log")
  else
    wf=$(tarni_max "$wf" "$summary")
  fi
  if [ "$wine_rc" -ne 0 ] && [ "$wf" -eq 0 ]; then
    wf=1
    missing+=("wine: CTest ended with status $wine_rc")
  fi

  echo
  local m
  for m in "${missing[@]}"; do echo "counted as failed: $m"; done
  echo "native: $np passed, $nf failed"
  echo "wine: $wp passed, $wf failed"
  echo "$((np + wp)) passed, $((nf + wf)) failed"
  [ $((nf + wf)) -eq 0 ]
}
