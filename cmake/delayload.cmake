# Delay-load import libraries: a Windows DLL that is loaded on first use of
# one of its functions, not when the program starts. The functions come from
# a .def file with the i686 names (argument bytes after '@'); the x86_64
# build drops the argument bytes.
#   tarni_delay_import_library(<variable> <dll> <def file>)
# sets <variable> to the library to link (target tarni_delay_<dll>), whose
# import library is built by a target of its own.
#
# On i686 the linker's garbage collection drops every loading stub that the
# code reaches only through its import address entry (__imp_, as the Windows
# headers declare their functions): nothing but that entry refers to the
# stub, and the linker does not follow references out of import sections. The
# entry is then zero and the first call jumps to address 0. The stubs are
# therefore kept by name (-u); x86_64 keeps them through their unwind entries.
function(tarni_delay_import_library variable dll def_source)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/delay_${dll}.def)
  set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay.a)
  file(READ ${def_source} text)
  set(keep)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    set(kill_at)
  else()
    set(kill_at --kill-at)
    string(REGEX REPLACE "^.*EXPORTS" "" exports "${text}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*@[0-9]+" functions "${exports}")
    foreach(function IN LISTS functions)
      list(APPEND keep "-Wl,--undefined=_${function}")
    endforeach()
  endif()
  file(GENERATE OUTPUT ${def} CONTENT "${text}")
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll ${kill_at} --output-delaylib ${lib}
    DEPENDS ${def} ${def_source}
    COMMENT "Delay-load import library of ${dll}.dll"
    VERBATIM)
  # A program linking the target waits for the import library to be made
  # (an interface library's dependencies are followed in its place).
  set(target tarni_delay_${dll})
  add_custom_target(${target}_library DEPENDS ${lib})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_library)
  target_link_libraries(${target} INTERFACE ${lib})
  target_link_options(${target} INTERFACE ${keep})
  set(${variable} ${target} PARENT_SCOPE)
endfunction()
