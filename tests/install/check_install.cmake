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

# A fresh account: no device, no registry. The installed program makes its device with the
# help page, and opens the page through the opener.
set(home "${base}/home")
set(record "${base}/opened.txt")
file(MAKE_DIRECTORY "${home}")
file(WRITE "${base}/open.sh" "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${record}.part\"\nmv \"${record}.part\" \"${record}\"\n")
file(CHMOD "${base}/open.sh" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(fresh ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME
    --unset=XDG_CACHE_HOME --unset=XDG_RUNTIME_DIR --unset=MARROWTUNE_ROOT
    --unset=MARROWTUNE_REGISTRY --unset=MARROWTUNE_CARD "HOME=${home}"
    "MARROWTUNE_OPEN=${base}/open.sh")
execute_process(COMMAND ${fresh} "${prefix}/bin/marrowtune-cli" help RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(device "${home}/.local/share/marrowtune/device")
set(page "${device}/Program Files/Marrowtune/Help/marrowtune.htm")
if(NOT result EQUAL 0)
  string(APPEND problems "marrowtune-cli help on a fresh account failed: ${result} ${out} ${err}\n")
endif()
foreach(folder "My Documents" "Windows")
  if(NOT IS_DIRECTORY "${device}/${folder}")
    string(APPEND problems "the first start made no \\${folder} in ${device}\n")
  endif()
endforeach()
file(READ "${CMAKE_CURRENT_LIST_DIR}/../../docs/Marrowtune.htm" expected_page HEX)
if(EXISTS "${page}")
  file(READ "${page}" made_page HEX)
else()
  set(made_page "")
endif()
if(NOT made_page STREQUAL expected_page)
  string(APPEND problems "the first start did not make the help page at ${page}\n")
endif()
# The opener runs on its own: its record is waited for (a second at most).
foreach(attempt RANGE 100)
  if(EXISTS "${record}")
    break()
  endif()
  execute_process(COMMAND sleep 0.01)
endforeach()
if(EXISTS "${record}")
  file(READ "${record}" opened)
else()
  set(opened "(nothing)")
endif()
if(NOT opened STREQUAL "${page}\n")
  string(APPEND problems "Help opened ${opened} instead of ${page}\n")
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
