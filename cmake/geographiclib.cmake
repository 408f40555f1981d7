# GeographicLib, for the distance and bearing between two positions
# (core/src/movement.cpp). Natively: Debian's libgeographiclib-dev. For
# Windows: Debian's source package of the same library (fetched with
# `apt-get source` by scripts/lib.sh into build/deps/geographiclib),
# cross-built here from the three sources that geodesics need. The target
# `tarni_geographiclib` is the same either way.
if(WIN32)
  set(TARNI_GEOGRAPHICLIB_SOURCE "${CMAKE_SOURCE_DIR}/build/deps/geographiclib" CACHE PATH
      "GeographicLib's source tree (Debian's source package), cross-built for the Windows programs")
  set(src ${TARNI_GEOGRAPHICLIB_SOURCE})
  if(NOT EXISTS ${src}/src/Geodesic.cpp OR NOT EXISTS ${src}/include/GeographicLib/Config.h.in)
    message(FATAL_ERROR "GeographicLib's source is not in ${src}: scripts/test, scripts/run and scripts/medium "
                        "fetch it (Debian's source package geographiclib); or set TARNI_GEOGRAPHICLIB_SOURCE")
  endif()
  file(STRINGS ${src}/VERSION version LIMIT_COUNT 1)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.?([0-9]*)" version "${version}")
  set(PROJECT_VERSION ${version})
  set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
  set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
  set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
  if(PROJECT_VERSION_PATCH STREQUAL "")
    set(PROJECT_VERSION_PATCH 0)
  endif()
  # Doubles, a static library, no data files (geodesics read none).
  set(GEOGRAPHICLIB_DATA "")
  set(GEOGRAPHICLIB_HAVE_LONG_DOUBLE 1)
  set(GEOGRAPHICLIB_WORDS_BIGENDIAN 0)
  set(GEOGRAPHICLIB_PRECISION 2)
  set(GEOGRAPHICLIB_LIB_TYPE_VAL 0)
  set(config_dir ${CMAKE_BINARY_DIR}/geographiclib-config)
  configure_file(${src}/include/GeographicLib/Config.h.in ${config_dir}/GeographicLib/Config.h)
  add_library(tarni_geographiclib STATIC ${src}/src/Geodesic.cpp ${src}/src/GeodesicLine.cpp ${src}/src/Math.cpp)
  target_include_directories(tarni_geographiclib SYSTEM PUBLIC ${config_dir} ${src}/include)
else()
  list(APPEND CMAKE_MODULE_PATH /usr/share/cmake/geographiclib)
  find_package(GeographicLib REQUIRED)
  add_library(tarni_geographiclib INTERFACE)
  target_include_directories(tarni_geographiclib SYSTEM INTERFACE ${GeographicLib_INCLUDE_DIRS})
  target_link_libraries(tarni_geographiclib INTERFACE ${GeographicLib_LIBRARIES})
endif()
