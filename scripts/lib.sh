# Shared by scripts/test and scripts/run: prerequisites, Xvfb, Wine clean-up.

# x11-utils (xwininfo) and imagemagick (import) serve the run command's
# screenshot; mingw-w64-tools (widl) and libwine-dev (Wine's IDL files) build
# the stand-in shell's proxy/stub library; the rest builds and tests.
TARNI_PACKAGES=(cmake ninja-build g++ g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
                wine wine64 xvfb wixl googletest imagemagick x11-utils
                mingw-w64-tools libwine-dev)

tarni_install_prerequisites() {
  local missing=()
  for p in "${TARNI_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" \
    >/tmp/tarni-apt.log 2>&1 || { tail -20 /tmp/tarni-apt.log; return 1; }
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
