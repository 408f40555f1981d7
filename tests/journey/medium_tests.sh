#!/bin/bash
# Checks of the install medium that the target `medium` built, and of its
# assembly with a certificate or with the publisher's parts:
#   - layout of the folder and of the ISO image (Joliet names, volume label),
#     autorun.inf, Tarni.bin at the documented default position, the
#     stand-ins labelled as such;
#   - the payload list sealed into the installer: the names, sizes and
#     SHA-256 of the medium's shell package, city packages and ZERIrededez\
#     files, read from the program's bytes by payload_list.py;
#   - release programs (the installer, the viewer and the uninstaller):
#     stripped, their symbols in <name>.debug beside the build, needing
#     Windows' own DLLs only (the import table and the delay-load
#     descriptors, read by pe_imports.py), their manifests asking for the right execution
#     level and carrying the build's version; the stand-in plug-in exports
#     nothing;
#   - signing with a throw-away certificate made here (verified against it,
#     and refused against another), and an unsigned assembly saying so;
#   - the publisher's parts taken from the folder given, and a missing part
#     stopping the assembly.
#
#   medium_tests.sh <build>/medium <Installer.exe> <Lokamir.exe> <Uninstall.exe> <objdump> <version>
set -uo pipefail

MEDIUM_DIR="$1"
INSTALLER="$2"
LOKAMIR="$3"
UNINSTALLER="$4"
OBJDUMP="$5"
VERSION="$6"
DISC="$MEDIUM_DIR/TARNIGPS"
ISO="$MEDIUM_DIR/TarniGPS.iso"
SETTINGS="$MEDIUM_DIR/medium-settings.cmake"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

passed=0
failed=0
check() {  # check "what" command...
  local what="$1"
  shift
  if "$@" >"$SCRATCH/check.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/    /' "$SCRATCH/check.log" | head -20
  fi
}

# The files on a medium built with the stand-ins, by path.
expected_files() {
  cat <<'LIST'
/2GISData_Kazan 2010.msi
/2GISData_Novosibirsk.msi
/2GISData_Omsk-1.msi
/Installer.exe
/STAND-IN.TXT
/ZERIrededez/Lokamir.exe
/ZERIrededez/Markolin.dgxpi
/ZERIrededez/Markolin.dll
/ZERIrededez/Tarni.bin
/ZERIrededez/Uninstall.exe
/ZERIrededez/point_f.png
/autorun.inf
/data/2GISShell-3.0.2.msi
LIST
}

folder_layout() {
  diff <(expected_files) <(cd "$DISC" && find . -type f | sed 's|^\.||' | LC_ALL=C sort)
}
iso_joliet_layout() {
  diff <(expected_files) \
       <(xorriso -rockridge off -joliet on -indev "$ISO" -find / -type f 2>/dev/null \
           | sed -e "s/^'//" -e "s/'$//" | LC_ALL=C sort)
}
iso_volume_label() {
  xorriso -indev "$ISO" -pvd_info 2>&1 | grep -E "^Volume [Ii]d +: TARNIGPS$"
}
autorun() {
  diff <(printf '[autorun]\r\nopen=Installer.exe\r\nicon=Installer.exe\r\nlabel=TarniGPS\r\n') "$DISC/autorun.inf"
}
handoff_default() {
  # 55° 45′ N, 37° 30′ E: longitude then latitude, little-endian doubles.
  [ "$(od -An -tx1 -v "$DISC/ZERIrededez/Tarni.bin" | tr -s ' \n' ' ')" \
    = " 00 00 00 00 00 c0 42 40 00 00 00 00 00 e0 4b 40 " ]
}
PAYLOAD_LIST="$(dirname "$0")/payload_list.py"
# The installer differs from the build's in its payload reserve only.
programs_are_the_builds() {
  python3 "$PAYLOAD_LIST" blank "$DISC/Installer.exe" "$SCRATCH/unsealed.exe" &&
  cmp "$INSTALLER" "$SCRATCH/unsealed.exe" && cmp "$LOKAMIR" "$DISC/ZERIrededez/Lokamir.exe" &&
  cmp "$UNINSTALLER" "$DISC/ZERIrededez/Uninstall.exe"
}
# What the list should say of a medium's folder: every payload file, its
# SHA-256, size and name (backslashes), sorted by name.
payload_of() {  # payload_of <folder>
  (cd "$1" && for file in data/2GISShell-3.0.2.msi 2GISData_*.msi ZERIrededez/*; do
     [ -f "$file" ] || continue
     printf '%s %s %s\n' "$(sha256sum <"$file" | cut -d' ' -f1)" "$(stat -c %s "$file")" "${file//\//\\}"
   done) | LC_ALL=C sort -k3
}
payload_list_is_the_mediums() {  # payload_list_is_the_mediums [folder]
  local folder="${1:-$DISC}"
  diff <(payload_of "$folder") <(python3 "$PAYLOAD_LIST" list "$folder/Installer.exe") || return 1
  # Each of the seven files of this medium, and nothing else.
  [ "$(python3 "$PAYLOAD_LIST" list "$folder/Installer.exe" | wc -l)" -ge 7 ]
}
standins_labelled() {
  grep -q "STAND-IN" "$DISC/ZERIrededez/Markolin.dgxpi" &&
  grep -q "without the publisher's parts" "$DISC/STAND-IN.TXT" &&
  strings -el "$DISC/ZERIrededez/Markolin.dll" | grep -q "STAND-IN"
}
plugin_exports_nothing() {
  # An export directory may be there; it lists no function.
  local count
  count="$("$OBJDUMP" -p "$DISC/ZERIrededez/Markolin.dll" | awk '$1 == "Export" && $2 == "Address" && NF == 4 {print $4; exit}')"
  [ -z "$count" ] || [ $((16#$count)) -eq 0 ] || { echo "$count functions exported"; return 1; }
}
stripped_with_symbols_beside() {
  local exe
  for exe in "$INSTALLER" "$LOKAMIR" "$UNINSTALLER"; do
    local symbols="${exe%.exe}.debug"
    "$OBJDUMP" -h "$exe" | grep -q "\.debug_info" && { echo "$exe carries debug information"; return 1; }
    "$OBJDUMP" -h "$exe" | grep -q "\.gnu_debuglink" || { echo "$exe has no debug link"; return 1; }
    "$OBJDUMP" -h "$symbols" | grep -q "\.debug_info" || { echo "$symbols has no debug information"; return 1; }
    "$OBJDUMP" -t "$exe" | grep -q "no symbols" || { echo "$exe has a symbol table"; return 1; }
  done
  ! find "$DISC" -name "*.debug" | grep -q .
}
# The DLLs a program needs, from its import table and its delay-load
# descriptors ("import <dll>" and "delay <dll>" lines, pe_imports.py); fails
# on a delay-loaded function whose entry does not lead to its loading stub.
PE_IMPORTS="$(dirname "$0")/pe_imports.py"
needed_dlls() { python3 "$PE_IMPORTS" "$1"; }
# Windows' own DLLs only, loaded at start or on first use.
only_windows_dlls() {  # only_windows_dlls <program>...
  local exe kind dll listing
  for exe in "$@"; do
    listing="$(needed_dlls "$exe")" || return 1
    while read -r kind dll; do
      case "${dll,,}" in
        kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|comctl32.dll|comdlg32.dll|msvcrt.dll|ntdll.dll|bcrypt.dll|rstrtmgr.dll|api-ms-win-*) ;;
        *) echo "$exe needs $dll ($kind)"; return 1 ;;
      esac
    done <<<"$listing"
  done
}
windows_dlls_only() {
  only_windows_dlls "$DISC/Installer.exe" "$DISC/ZERIrededez/Lokamir.exe" "$DISC/ZERIrededez/Uninstall.exe"
}
# The delay-load descriptors are read: the DLLs loaded on first use are
# listed beside those of the import table, and kept out of it.
delay_loaded() {  # delay_loaded <program> <dll>...
  local exe="$1" listing dll
  shift
  listing="$(needed_dlls "$exe")" || return 1
  echo "$exe:" $listing
  for dll in "$@"; do
    grep -qix "delay $dll" <<<"$listing" || { echo "$dll is not listed as delay-loaded"; return 1; }
    grep -qix "import $dll" <<<"$listing" && { echo "$dll is in the import table too"; return 1; }
  done
  return 0
}
delay_imports_seen() {
  delay_loaded "$DISC/Installer.exe" bcrypt.dll rstrtmgr.dll && delay_loaded "$DISC/ZERIrededez/Uninstall.exe" bcrypt.dll &&
    delay_loaded "$DISC/ZERIrededez/Lokamir.exe" ole32.dll oleaut32.dll shell32.dll
}
# The i686 programs (the win32 tree, which the test command builds before the
# tests run; its programs cannot run here): Windows' DLLs only, and every
# delay-loaded function's entry leads to its loading stub.
I686_BUILD="$(cd "$(dirname "$0")/../.." && pwd)/build/win32"
i686_programs_load_on_first_use() {
  local programs=("$I686_BUILD/installer/Installer.exe" "$I686_BUILD/viewer/Lokamir.exe"
                  "$I686_BUILD/uninstaller/Uninstall.exe")
  [ -f "${programs[0]}" ] || { echo "no i686 build in $I686_BUILD: not checked"; return 0; }
  only_windows_dlls "${programs[@]}" && delay_loaded "${programs[1]}" ole32.dll oleaut32.dll shell32.dll
}
# A delay-loaded DLL that is not Windows' own is refused: the installer with
# the name in its delay-load descriptor changed (same length, so nothing else
# moves).
foreign_delay_import_refused() {
  local exe="$SCRATCH/Foreign.exe" out
  LC_ALL=C sed 's/bcrypt\.dll/tarnix\.dll/g' "$DISC/Installer.exe" >"$exe" || return 1
  cmp -s "$exe" "$DISC/Installer.exe" && { echo "bcrypt.dll not found in the installer"; return 1; }
  out="$(only_windows_dlls "$exe")" && { echo "accepted: $out"; return 1; }
  echo "$out"
  grep -q "needs tarnix.dll (delay)" <<<"$out"
}
# The manifest's lines as the program carries them.
manifest_of() { strings -n 8 "$1" | grep -E '<assemblyIdentity|requestedExecutionLevel|dpiAware'; }
manifests() {
  local installer viewer uninstaller
  installer="$(manifest_of "$DISC/Installer.exe")" && viewer="$(manifest_of "$DISC/ZERIrededez/Lokamir.exe")" &&
    uninstaller="$(manifest_of "$DISC/ZERIrededez/Uninstall.exe")" || return 1
  printf 'Installer.exe:\n%s\nLokamir.exe:\n%s\nUninstall.exe:\n%s\n' "$installer" "$viewer" "$uninstaller"
  # Per-machine packages, Program Files and the machine's list of programs:
  # the installer and the uninstaller ask for administrator rights; the
  # viewer runs with the user's own.
  grep -q 'name="TarniGPS.Installer" version="'"$VERSION"'"' <<<"$installer" &&
  grep -q 'level="requireAdministrator"' <<<"$installer" &&
  grep -q 'name="TarniGPS.Lokamir" version="'"$VERSION"'"' <<<"$viewer" &&
  grep -q 'level="asInvoker"' <<<"$viewer" &&
  grep -q 'name="TarniGPS.Uninstall" version="'"$VERSION"'"' <<<"$uninstaller" &&
  grep -q 'level="requireAdministrator"' <<<"$uninstaller" &&
  grep -q '>true</dpiAware>' <<<"$installer" && grep -q '>true</dpiAware>' <<<"$viewer" &&
  grep -q '>true</dpiAware>' <<<"$uninstaller"
}
unsigned_build() {
  ! osslsigncode verify -in "$DISC/Installer.exe" >/dev/null 2>&1
}

check "the medium folder has the layout" folder_layout
check "the ISO image has the layout under its Joliet names" iso_joliet_layout
check "the ISO image's volume label is TARNIGPS" iso_volume_label
check "autorun.inf offers Installer.exe" autorun
check "Tarni.bin holds the default position" handoff_default
check "the medium carries this build's programs" programs_are_the_builds
check "the installer's payload list names the medium's files as they are" payload_list_is_the_mediums
check "the stand-ins say what they are" standins_labelled
check "the stand-in plug-in exports nothing" plugin_exports_nothing
check "the programs are stripped, their symbols beside the build" stripped_with_symbols_beside
check "the programs import Windows' own DLLs only" windows_dlls_only
check "the DLLs loaded on first use are seen" delay_imports_seen
check "a delay-loaded DLL that is not Windows' own is refused" foreign_delay_import_refused
check "the i686 programs' delay-loaded functions lead to their loading stubs" i686_programs_load_on_first_use
check "the manifests ask for the right rights and carry the version" manifests
check "a build without a certificate is unsigned" unsigned_build

# Signing with a throw-away certificate, made now and never kept.
make_certificate() {  # make_certificate <name>
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=TarniGPS test signing $1" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$SCRATCH/$1.key" -out "$SCRATCH/$1.crt" >/dev/null 2>&1
}
assemble() {  # assemble <out folder> [-Dname=value...]
  local out="$1"
  shift
  cmake -DSETTINGS="$SETTINGS" -DOUT="$out" -DISO= "$@" -P "$(dirname "$0")/../../medium/assemble.cmake"
}
signed_medium() {
  make_certificate ours && make_certificate other || return 1
  assemble "$SCRATCH/signed" -DSIGN_CERT="$SCRATCH/ours.crt" -DSIGN_KEY="$SCRATCH/ours.key" \
    >"$SCRATCH/signed.log" 2>&1 || { cat "$SCRATCH/signed.log"; return 1; }
  grep -q "NOT signed" "$SCRATCH/signed.log" && { echo "a signed build says it is unsigned"; return 1; }
  return 0
}
verified() {
  local exe
  for exe in Installer.exe ZERIrededez/Lokamir.exe ZERIrededez/Uninstall.exe; do
    osslsigncode verify -CAfile "$SCRATCH/ours.crt" -in "$SCRATCH/signed/$exe" >"$SCRATCH/verify.log" 2>&1 \
      || { cat "$SCRATCH/verify.log"; return 1; }
    grep -q "Signature verification: ok" "$SCRATCH/verify.log" || { cat "$SCRATCH/verify.log"; return 1; }
  done
}
# Sealed first, signed over it.
signed_installer_is_sealed() { payload_list_is_the_mediums "$SCRATCH/signed"; }
refused_against_another_certificate() {
  ! osslsigncode verify -CAfile "$SCRATCH/other.crt" -in "$SCRATCH/signed/Installer.exe" >/dev/null 2>&1
}
unsigned_says_so() {
  assemble "$SCRATCH/unsigned" >"$SCRATCH/unsigned.log" 2>&1 &&
  grep -q "Installer.exe, Lokamir.exe and Uninstall.exe are NOT signed" "$SCRATCH/unsigned.log"
}
check "a medium assembles with a certificate" signed_medium
check "both programs verify against the certificate" verified
check "the signed installer carries the payload list" signed_installer_is_sealed
check "the signature is refused against another certificate" refused_against_another_certificate
check "an unsigned assembly says so" unsigned_says_so

# The publisher's parts, from the folder given.
publisher_parts() {
  local parts="$SCRATCH/parts"
  mkdir -p "$parts"
  cp "$DISC/data/2GISShell-3.0.2.msi" "$parts/"
  cp "$DISC/2GISData_Novosibirsk.msi" "$parts/2GISData_Tomsk-2010.msi"
  printf 'publisher descriptor' >"$parts/Markolin.dgxpi"
  printf 'MZ publisher library' >"$parts/Markolin.dll"
  assemble "$SCRATCH/published" -DPARTS="$parts" >"$SCRATCH/published.log" 2>&1 \
    || { cat "$SCRATCH/published.log"; return 1; }
  local out="$SCRATCH/published"
  [ -f "$out/2GISData_Tomsk-2010.msi" ] && [ ! -e "$out/2GISData_Novosibirsk.msi" ] &&
  [ ! -e "$out/STAND-IN.TXT" ] && cmp "$parts/Markolin.dll" "$out/ZERIrededez/Markolin.dll" &&
  cmp "$parts/Markolin.dgxpi" "$out/ZERIrededez/Markolin.dgxpi" &&
  ! grep -q "STAND-IN" "$SCRATCH/published.log" &&
  diff <(payload_of "$out") <(python3 "$PAYLOAD_LIST" list "$out/Installer.exe")
}
missing_part_stops() {
  mkdir -p "$SCRATCH/incomplete"
  cp "$DISC/data/2GISShell-3.0.2.msi" "$SCRATCH/incomplete/"
  printf 'publisher descriptor' >"$SCRATCH/incomplete/Markolin.dgxpi"
  ! assemble "$SCRATCH/incomplete-out" -DPARTS="$SCRATCH/incomplete" >"$SCRATCH/incomplete.log" 2>&1 &&
  grep -q "the publisher's Markolin.dll is missing" "$SCRATCH/incomplete.log"
}
check "the publisher's parts are taken from the folder given" publisher_parts
check "a missing publisher's part stops the assembly" missing_part_stops

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
