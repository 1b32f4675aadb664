# The browser build (Emscripten): what every program of it needs.
#
# C++ exceptions are off by default there, and a throw would abort: they
# are turned on at compile and link time (as JavaScript exceptions: the
# page's Asyncify pass cannot take WebAssembly's own).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The platform's imports (web_*.cpp) are written in JavaScript.
set(ORVENTA_WEB_PLATFORM_LIBRARIES ${CMAKE_SOURCE_DIR}/src/platform/web_clock_library.js
    ${CMAKE_SOURCE_DIR}/src/platform/web_serial_library.js)

# Emscripten's linker runs its JavaScript optimizer under node, which needs
# Debian's node-acorn; a node that is not Debian's own does not look there.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
