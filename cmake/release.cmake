# Release programs: optimised by the Release build type, with debug
# information compiled in and then split off. After the link the program is
# stripped, and its symbols stay beside it in the build tree as
# <name>.debug (named in the program by a debug link, so a debugger finds
# them); the install medium takes the stripped program only.
function(tarni_release_program target)
  if(NOT WIN32)
    return()
  endif()
  target_compile_options(${target} PRIVATE -g)
  set(program $<TARGET_FILE:${target}>)
  set(symbols $<TARGET_FILE_BASE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${symbols}
    COMMAND ${CMAKE_STRIP} --strip-all ${program}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${symbols} ${program}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Splitting the symbols of ${target} off into ${symbols}"
    VERBATIM)
endfunction()
