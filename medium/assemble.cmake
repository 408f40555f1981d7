# Assembles the install medium: run by the target `medium` as
#   cmake -DSETTINGS=<build>/medium/medium-settings.cmake -P assemble.cmake
# OUT, ISO, PARTS, SIGN_CERT, SIGN_KEY and SIGN_PASSWORD_FILE given on the
# command line take the place of the settings' own (the medium's tests use
# this).
# ISO empty: the folder only.
cmake_minimum_required(VERSION 3.25)

set(overridable OUT ISO PARTS SIGN_CERT SIGN_KEY SIGN_PASSWORD_FILE)
foreach(v IN LISTS overridable)
  if(DEFINED ${v})
    set(given_${v} "${${v}}")
  endif()
endforeach()
include("${SETTINGS}")
foreach(v IN LISTS overridable)
  if(DEFINED given_${v})
    set(${v} "${given_${v}}")
  endif()
endforeach()

function(require_file path what)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "medium: ${what} is missing: ${path}")
  endif()
endfunction()

# Copies one of our programs onto the medium, signed when a certificate and
# key are given.
function(put_program from to)
  require_file("${from}" "the program")
  if(SIGN_CERT AND SIGN_KEY)
    if(NOT OSSLSIGNCODE)
      message(FATAL_ERROR "medium: osslsigncode is needed to sign ${to}")
    endif()
    get_filename_component(name "${to}" NAME)
    set(password)
    if(SIGN_PASSWORD_FILE)
      set(password -readpass "${SIGN_PASSWORD_FILE}")
    endif()
    execute_process(
      COMMAND "${OSSLSIGNCODE}" sign -certs "${SIGN_CERT}" -key "${SIGN_KEY}" ${password}
              -h sha256 -n "TarniGPS" -in "${from}" -out "${to}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "medium: signing ${name} failed:\n${output}")
    endif()
    message(STATUS "medium: ${name} signed with ${SIGN_CERT}")
  else()
    file(COPY_FILE "${from}" "${to}")
  endif()
endfunction()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/data" "${OUT}/ZERIrededez")

# Our programs and files. The installer is signed once its payload list is
# in it (below).
require_file("${INSTALLER}" "the program")
file(COPY_FILE "${INSTALLER}" "${OUT}/Installer.exe")
put_program("${LOKAMIR}" "${OUT}/ZERIrededez/Lokamir.exe")
put_program("${UNINSTALLER}" "${OUT}/ZERIrededez/Uninstall.exe")
if(NOT (SIGN_CERT AND SIGN_KEY))
  message(WARNING "medium: Installer.exe, Lokamir.exe and Uninstall.exe are NOT signed "
                  "(give TARNI_SIGN_CERT and TARNI_SIGN_KEY to sign them)")
endif()
require_file("${HANDOFF}" "Tarni.bin")
file(COPY_FILE "${HANDOFF}" "${OUT}/ZERIrededez/Tarni.bin")
file(COPY_FILE "${PICTURE}" "${OUT}/ZERIrededez/point_f.png")
file(COPY_FILE "${AUTORUN}" "${OUT}/autorun.inf")

# The publisher's parts, or the stand-ins.
if(PARTS)
  foreach(part 2GISShell-3.0.2.msi Markolin.dgxpi Markolin.dll)
    require_file("${PARTS}/${part}" "the publisher's ${part}")
  endforeach()
  set(shell_package "${PARTS}/2GISShell-3.0.2.msi")
  file(GLOB city_packages "${PARTS}/2GISData_*.msi")
  set(plugin "${PARTS}/Markolin.dll")
  set(descriptor "${PARTS}/Markolin.dgxpi")
  list(LENGTH city_packages count)
  message(STATUS "medium: the publisher's parts from ${PARTS} (${count} city packages)")
else()
  set(shell_package "${STANDIN_SHELL_PACKAGE}")
  set(city_packages "${STANDIN_CITY_PACKAGES}")
  set(plugin "${STANDIN_PLUGIN}")
  set(descriptor "${STANDIN_DESCRIPTOR}")
  message(WARNING "medium: no TARNI_PUBLISHER_PARTS given: the shell package, the city packages and the "
                  "plug-in on this medium are STAND-INS of the tests, not the publisher's")
  file(WRITE "${OUT}/STAND-IN.TXT"
    "This TarniGPS install medium was built without the publisher's parts.\r\n"
    "The map shell package (data\\2GISShell-3.0.2.msi), the city packages (2GISData_*.msi)\r\n"
    "and the map plug-in (ZERIrededez\\Markolin.dgxpi, ZERIrededez\\Markolin.dll) are\r\n"
    "stand-ins made for the tests: they install a stand-in shell, not 2GIS.\r\n")
endif()
require_file("${shell_package}" "the shell package")
file(COPY_FILE "${shell_package}" "${OUT}/data/2GISShell-3.0.2.msi")
foreach(package IN LISTS city_packages)
  require_file("${package}" "a city package")
  get_filename_component(name "${package}" NAME)
  file(COPY_FILE "${package}" "${OUT}/${name}")
endforeach()
require_file("${plugin}" "Markolin.dll")
file(COPY_FILE "${plugin}" "${OUT}/ZERIrededez/Markolin.dll")
require_file("${descriptor}" "Markolin.dgxpi")
file(COPY_FILE "${descriptor}" "${OUT}/ZERIrededez/Markolin.dgxpi")

# The payload list into Installer.exe (scripts/medium --seal runs the same
# tool), then its signature over it.
if(NOT EXISTS "${SEAL_TOOL}")
  message(FATAL_ERROR "medium: the sealing tool is missing: ${SEAL_TOOL}")
endif()
execute_process(COMMAND "${SEAL_TOOL}" "${OUT}" RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "medium: sealing Installer.exe failed:\n${output}")
endif()
message(STATUS "medium: the payload list is in Installer.exe")
file(RENAME "${OUT}/Installer.exe" "${OUT}.Installer.exe")
put_program("${OUT}.Installer.exe" "${OUT}/Installer.exe")
file(REMOVE "${OUT}.Installer.exe")

# The image: ISO 9660 with Joliet names (what Windows shows) and Rock Ridge.
if(ISO)
  if(NOT XORRISO)
    message(FATAL_ERROR "medium: xorriso is needed for the image")
  endif()
  file(REMOVE "${ISO}")
  execute_process(
    COMMAND "${XORRISO}" -as mkisofs -quiet -V "${VOLUME}" -J -joliet-long -r -o "${ISO}" "${OUT}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "medium: xorriso failed:\n${output}")
  endif()
  message(STATUS "medium: folder ${OUT}")
  message(STATUS "medium: image ${ISO}")
endif()
