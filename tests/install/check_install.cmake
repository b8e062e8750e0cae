# cmake --install of the build into a new prefix (with a space in its name): every file in its
# place, the command line runs from there, and the desktop entry passes desktop-file-validate
# when that is installed.
#   cmake -DBUILD_DIR=<build> -DWINDOW_PROGRAM=<0|1> -P check_install.cmake

string(RANDOM LENGTH 12 suffix)
set(base "${BUILD_DIR}/install-test-${suffix}")
set(prefix "${base}/my prefix")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    bin/marrowtune-cli
    share/doc/marrowtune/Marrowtune.htm
    share/applications/marrowtune.desktop
    share/icons/hicolor/scalable/apps/marrowtune.svg)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/marrowtune.png)
endforeach()
if(WINDOW_PROGRAM)
  list(APPEND expected bin/marrowtune)
endif()

set(problems "")
foreach(file ${expected})
  if(NOT EXISTS "${prefix}/${file}")
    string(APPEND problems "missing: ${file}\n")
  endif()
endforeach()

execute_process(COMMAND "${prefix}/bin/marrowtune-cli" --help RESULT_VARIABLE result
                OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT result EQUAL 0 OR NOT help MATCHES "usage: marrowtune-cli")
  string(APPEND problems "the installed marrowtune-cli does not run: ${result} ${help}\n")
endif()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${prefix}/share/applications/marrowtune.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    string(APPEND problems "desktop-file-validate: ${out}\n")
  endif()
else()
  message(STATUS "desktop-file-validate not installed: the desktop entry is not validated")
endif()

file(REMOVE_RECURSE "${base}")
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${problems}")
endif()
