#!/bin/bash
# Runs the journey test (journey_tests.exe) as a user would meet the product:
# in a fresh Wine prefix of its own, with the install medium's ISO image
# extracted through its Joliet names (as Windows reads a disc) into a folder
# whose files are read-only, mapped as a CD-ROM drive.
#
#   run_journey.sh <build tree> <medium ISO> <journey_tests.exe>
#
# Leaves nothing behind but <build tree>/journey-failure.bmp when the test
# failed; with TARNI_JOURNEY_KEEP=1 the prefix and the disc stay in
# <build tree>/journey for a look afterwards.
set -uo pipefail

source "$(dirname "$0")/../../scripts/lib.sh"
BUILD="$1"
ISO="$2"
TEST_EXE="$3"
WORK="$BUILD/journey"
PREFIX="$WORK/prefix"
SHOT="$WORK/screenshot.bmp"
export TARNI_WINEPREFIX="$PREFIX"
RUN="$BUILD/wine-run"

stop() { WINEPREFIX="$PREFIX" wineserver -k >/dev/null 2>&1; WINEPREFIX="$PREFIX" wineserver -w >/dev/null 2>&1; }
clear_work() {
  [ -d "$WORK" ] && chmod -R u+w "$WORK" 2>/dev/null
  rm -rf "$WORK"
}

[ -f "$ISO" ] || { echo "journey: no medium image $ISO" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "journey: no DISPLAY" >&2; exit 1; }
stop
clear_work
mkdir -p "$WORK"

echo "journey: a fresh prefix $PREFIX with $ISO as a CD-ROM"
drive="$(tarni_map_disc "$RUN" "$PREFIX" "$ISO" "$WORK/disc")" || { echo "journey: the disc could not be mapped" >&2; exit 1; }
echo "journey: the medium is drive $drive"
tarni_own_desktop "$PREFIX"

TARNI_JOURNEY_DRIVE="$drive" TARNI_JOURNEY_SCREENSHOT="Z:${SHOT//\//\\}" "$RUN" "$TEST_EXE"
rc=$?
stop
if [ "${TARNI_JOURNEY_KEEP:-}" = 1 ]; then
  echo "journey: kept $WORK"
elif [ $rc -eq 0 ]; then
  clear_work
else
  # Keep the screenshot of the failure, nothing else.
  [ -f "$SHOT" ] && mv "$SHOT" "$BUILD/journey-failure.bmp" && echo "journey: screenshot of the failure: $BUILD/journey-failure.bmp"
  clear_work
fi
exit $rc
