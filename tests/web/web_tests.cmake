# The browser tests (browser build only): the page in Debian's chromium
# through playwright-core (tests/web/package-lock.json; `npm ci` in
# tests/web installs it, no browser download), against the emulator module
# behind the stand-in navigator.serial, compared with the command line's
# runs by cli_reference under node.
set(ORVENTA_WEB_TOOLS ${CMAKE_BINARY_DIR}/tests/web)

add_executable(orventa_web_emulator web/emulator_module.cpp web/wire_trace.cpp)
target_include_directories(orventa_web_emulator PRIVATE web)
target_link_libraries(orventa_web_emulator PRIVATE orventa_core orventa_warnings)
# One script with the module inside, for a page init script.
target_link_options(orventa_web_emulator PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=OrventaEmulator
                    -sSINGLE_FILE=1 -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=[cwrap]
                    -sALLOW_MEMORY_GROWTH=1)
set_target_properties(orventa_web_emulator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVENTA_WEB_TOOLS})

add_executable(cli_reference web/cli_reference.cpp web/wire_trace.cpp)
target_include_directories(cli_reference PRIVATE web)
target_link_libraries(cli_reference PRIVATE orventa_cli orventa_warnings)
target_compile_options(cli_reference PRIVATE -O0)
target_link_options(cli_reference PRIVATE -O0 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
                    -sEXIT_RUNTIME=1)
set_target_properties(cli_reference PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVENTA_WEB_TOOLS})

find_program(ORVENTA_NODE node REQUIRED)
add_test(NAME web_page COMMAND ${ORVENTA_NODE} --test ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.js
                                 ${CMAKE_CURRENT_SOURCE_DIR}/web/layout_test.js)
set_tests_properties(web_page PROPERTIES
  ENVIRONMENT "ORVENTA_WEB_DIR=${CMAKE_BINARY_DIR}/web;ORVENTA_WEB_TOOLS=${ORVENTA_WEB_TOOLS};ORVENTA_NODE=${ORVENTA_NODE}"
  TIMEOUT 900)
