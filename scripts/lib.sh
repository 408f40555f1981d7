# Shared by scripts/test and scripts/run: prerequisites, Xvfb, Wine clean-up.

# x11-utils (xwininfo) and imagemagick (import) serve the run command's
# screenshot; libgeographiclib-dev is the native tests' oracle for reading
# degrees, minutes and seconds, libssl-dev their oracle for SHA-256; mingw-w64-tools (widl) builds the stand-in
# shell's type library; xorriso makes the install medium's image, osslsigncode
# signs its programs and openssl makes the signing test's throw-away
# certificate; clang-format (with git-clang-format) checks the formatting of
# changed product code; python3 reads the programs' imports for the medium's
# check; dpkg-dev unpacks Debian's source packages (tarni_fetch_sources); the
# rest builds and tests.
TARNI_PACKAGES=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
                wine wine64 xvfb wixl googletest imagemagick x11-utils libgeographiclib-dev libssl-dev
                xorriso osslsigncode openssl clang-format python3 dpkg-dev)

tarni_install_prerequisites() {
  local missing=()
  for p in "${TARNI_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" \
      >/tmp/tarni-apt.log 2>&1 || { tail -20 /tmp/tarni-apt.log; return 1; }
  fi
  tarni_fetch_sources "$ROOT"
}

# Sources of libraries Debian builds for Linux only, cross-built for Windows
# by the build: GeographicLib (cmake/geographiclib.cmake) from Debian's
# source package, into build/deps/geographiclib. Adds source entries for the
# machine's own Debian archive when it has none.
tarni_fetch_sources() {
  local root="$1" deps="$1/build/deps" sudo=""
  [ -f "$deps/geographiclib/src/Geodesic.cpp" ] && return 0
  echo "Fetching Debian's source of GeographicLib"
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if ! apt-get source --print-uris -qq geographiclib >/dev/null 2>&1; then
    local list=/etc/apt/sources.list.d/tarni-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$list" >/dev/null
    else
      list=/etc/apt/sources.list.d/tarni-deb-src.list
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "$list" >/dev/null
    fi
    $sudo apt-get update -qq || return 1
  fi
  local work
  mkdir -p "$root/build" && work="$(mktemp -d "$root/build/deps-XXXXXX")" || return 1
  if ! (cd "$work" && apt-get source -qq geographiclib >"$work/log" 2>&1); then
    tail -20 "$work/log"; rm -rf "$work"; return 1
  fi
  mkdir -p "$deps" && rm -rf "$deps/geographiclib" &&
    mv "$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'geographiclib-*' | head -1)" "$deps/geographiclib"
  local rc=$?
  rm -rf "$work"
  return $rc
}

TARNI_XVFB_PID=""
# Starts Xvfb on the first free display number from 90 and exports DISPLAY.
tarni_start_xvfb() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    TARNI_XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$TARNI_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$TARNI_XVFB_PID" 2>/dev/null
  done
  echo "Could not start Xvfb" >&2
  return 1
}

tarni_stop_xvfb() {
  [ -n "$TARNI_XVFB_PID" ] && kill "$TARNI_XVFB_PID" 2>/dev/null && wait "$TARNI_XVFB_PID" 2>/dev/null
  TARNI_XVFB_PID=""
}

# Ends every process of the given Wine prefix.
tarni_stop_wine() {
  [ -d "$1" ] && WINEPREFIX="$1" wineserver -k >/dev/null 2>&1
  return 0
}

# Extracts the install medium's ISO image through its Joliet names (the names
# Windows shows) into a folder with read-only files, and maps that folder as a
# CD-ROM drive of the Wine prefix: the first free letter from D:, printed.
# The prefix's processes are ended afterwards, so that the next program sees
# the drive's type.
#   tarni_map_disc <wine-run> <prefix> <image> <folder>
tarni_map_disc() {
  local run="$1" prefix="$2" image="$3" folder="$4" letter drive=""
  [ -d "$folder" ] && chmod -R u+w "$folder" && rm -rf "$folder"
  xorriso -osirrox on -rockridge off -joliet on -indev "$image" -extract / "$folder" >/dev/null 2>&1 || return 1
  chmod -R a-w "$folder"
  TARNI_WINEPREFIX="$prefix" "$run" cmd /c exit 0 >/dev/null 2>&1
  for letter in d e f g h i j k l m n o p q r s t u v w x y; do
    [ -e "$prefix/dosdevices/$letter:" ] || [ -L "$prefix/dosdevices/$letter:" ] || { drive="$letter"; break; }
  done
  [ -n "$drive" ] || return 1
  ln -s "$folder" "$prefix/dosdevices/$drive:"
  TARNI_WINEPREFIX="$prefix" "$run" reg add 'HKLM\Software\Wine\Drives' /v "$drive:" /d cdrom /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w >/dev/null 2>&1
  echo "${drive^^}:"
}

# Wine links the profile's Desktop to the Unix home folder; on Windows it is
# a folder of its own (the setup saves no shortcut through a link, and the
# uninstaller leaves alone one it reaches only through a link).
#   tarni_own_desktop <prefix>
tarni_own_desktop() {
  local desktop="$1/drive_c/users/${USER:-$(id -un)}/Desktop"
  if [ -L "$desktop" ]; then rm "$desktop" && mkdir "$desktop"; fi
}
