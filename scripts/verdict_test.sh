#!/bin/bash
# Test of the test command's verdict (scripts/verdict.sh, which scripts/test
# ends with): planted native runs, CTest and GoogleTest result files and logs,
# each with the exit status that scripts/test must end with. A native CTest
# entry; it runs no tests itself, so scripts/test can run it.
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/verdict.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# CTest's own JUnit file, as --output-junit writes it.
ctest_junit() {  # <tests> <failures>
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)"\n\ttests="%s"\n\tfailures="%s"\n' "$1" "$2"
  printf '\tdisabled="0"\n\tskipped="0"\n\thostname=""\n\ttime="3"\n\t>\n</testsuite>\n'
}
# GoogleTest's XML file of one binary, as GTEST_OUTPUT=xml: writes it.
gtest_file() {  # <tests> <failures>
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="%s" failures="%s" disabled="0" errors="0" time="1.5" name="AllTests">\n' "$1" "$2"
  printf '  <testsuite name="A" tests="%s" failures="%s" disabled="0" skipped="0" errors="0">\n  </testsuite>\n</testsuites>\n' "$1" "$2"
}
summary() {  # <failed> <out of>
  echo "$(( ($2 - $1) * 100 / $2 ))% tests passed, $1 tests failed out of $2"
}

# A whole run that passed; each case changes what it plants.
reset() {
  native_out="1/3 Test #1: A.B ....   Passed    0.01 sec\n$(summary 0 3)\nTotal Test time (real) =   0.05 sec\n"
  native_junit="$(ctest_junit 3 0)"
  native_status=0
  wine_log="$(summary 0 2)"
  wine_junit="$(ctest_junit 2 0)"
  wine_status=0
  gtest_files=("$(gtest_file 5 0)")
}

# The native tests as CTest would run them, planted.
planted_ctest() {
  printf '%b' "$native_out"
  [ -z "$native_junit" ] || printf '%s\n' "$native_junit" > "$work/case/native-junit.xml"
  return "$native_status"
}

passed=0 failed=0
# Runs the verdict on what is planted; <expected> is "passes" or "fails".
check() {  # <name> <expected>
  rm -rf "$work/case" && mkdir -p "$work/case/gtest"
  [ -z "$wine_junit" ] || printf '%s\n' "$wine_junit" > "$work/case/wine-junit.xml"
  printf '%s\n' "$wine_log" > "$work/case/wine.log"
  local i=0 f
  for f in "${gtest_files[@]}"; do
    i=$((i + 1))
    printf '%s\n' "$f" > "$work/case/gtest/binary_$i.xml"
  done
  local out status native_rc
  out=$(
    tarni_native_tests "$work/case/native.log" planted_ctest >/dev/null
    native_rc=$?
    tarni_verdict "$native_rc" "$work/case/native.log" "$work/case/native-junit.xml" "$wine_status" \
      "$work/case/wine.log" "$work/case/wine-junit.xml" "$work/case/gtest"
  )
  status=$?
  local got=passes shown=passes
  [ $status -eq 0 ] || got=fails
  # The last line is the total: it must tell the same as the status.
  [[ "$(echo "$out" | tail -1)" =~ \ 0\ failed$ ]] || shown=fails
  if [ "$got" = "$2" ] && [ "$shown" = "$2" ]; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1: expected the run to be $2; its status $status, its counts say it $shown"
    echo "$out" | sed 's/^/     /'
  fi
}

reset
check "everything passed" passes

reset
native_out="1/3 Test #1: A.B ...\nSegmentation fault\n"
native_junit=""
native_status=8
check "a native failure without a summary line" fails

reset
native_out="1/3 Test #1: A.B ...\n"
check "a native run that ended well without its summary line" fails

reset
native_junit=""
check "native results missing" fails

reset
native_out="1/3 Test #1: A.B ... ***Failed\n$(summary 1 3)\n"
native_status=8
check "a native failure in the summary only" fails

reset
native_status=2
check "CTest ended badly although every native count is clean" fails

reset
wine_log="$(summary 1 2)"
wine_junit="$(ctest_junit 2 1)"
wine_status=8
gtest_files=("$(gtest_file 5 0)" "$(gtest_file 7 1)")
check "a failed case under Wine" fails

reset
wine_junit="$(ctest_junit 2 1)"
wine_log="$(summary 1 2)"
wine_status=8
gtest_files=()
check "a Wine binary that failed without writing its cases" fails

reset
gtest_files=()
check "no Wine binary reported its cases" fails

reset
wine_junit=""
check "Wine results missing" fails

reset
wine_log="$(summary 0 2)
12: 40 passed, 1 failed"
check "the medium's script counts a failure" fails

reset
wine_log="12: 40 passed, 0 failed"
check "the Wine summary line missing" fails

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
