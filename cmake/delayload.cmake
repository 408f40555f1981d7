# Delay-load import libraries: a Windows DLL that is loaded on first use of
# one of its functions, not when the program starts. The functions come from
# a .def file with the i686 names (argument bytes after '@'); the x86_64
# build drops the argument bytes.
#   tarni_delay_import_library(<variable> <dll> <def file>)
# sets <variable> to the library to link, built by a target of its own.
function(tarni_delay_import_library variable dll def_source)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/delay_${dll}.def)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay.a)
  file(READ ${def_source} text)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    set(kill_at)
  else()
    set(kill_at --kill-at)
  endif()
  file(GENERATE OUTPUT ${def} CONTENT "${text}")
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll ${kill_at} --output-delaylib ${lib}
    DEPENDS ${def} ${def_source}
    COMMENT "Delay-load import library of ${dll}.dll"
    VERBATIM)
  set(${variable} ${lib} PARENT_SCOPE)
endfunction()
