# The window program in the browser: build-*/web/ holds the whole page
# (index.html, its scripts and style, orventa-web.js/.wasm, the guide),
# to be served as static files.
set(ORVENTA_WEB_DIR ${CMAKE_BINARY_DIR}/web)
file(GLOB ORVENTA_WEB_GUI_SOURCES CONFIGURE_DEPENDS src/gui_web/*.cpp)
add_executable(orventa-setup ${ORVENTA_WEB_GUI_SOURCES})
target_link_libraries(orventa-setup PRIVATE orventa_core orventa_warnings)
set_target_properties(orventa-setup PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVENTA_WEB_DIR}
                      OUTPUT_NAME orventa-web)
# The calls on which the program waits for the browser (Asyncify suspends
# it there): the user, the clock and the serial port.
set(ORVENTA_WEB_WAITS orv_web_sleep_until_ms orv_web_serial_open orv_web_serial_set_signals
    orv_web_serial_get_signals orv_ui_next_command orv_ui_repaint orv_ui_yield
    orv_ui_message_box orv_ui_choose_file orv_ui_choose_save_file)
list(JOIN ORVENTA_WEB_WAITS "," ORVENTA_WEB_WAITS_LIST)
target_link_options(orventa-setup PRIVATE
  -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_IMPORTS=[${ORVENTA_WEB_WAITS_LIST}]
  -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,addRunDependency,removeRunDependency]
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/gui_web/web_window_library.js")
set_property(TARGET orventa-setup APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/src/gui_web/web_window_library.js
             ${ORVENTA_WEB_PLATFORM_LIBRARIES})

# The page's own files beside the program.
file(GLOB ORVENTA_WEB_PAGE_FILES CONFIGURE_DEPENDS src/gui_web/page/*)
foreach(page_file ${ORVENTA_WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/src/resources/pc-setup.htm)
  get_filename_component(name ${page_file} NAME)
  configure_file(${page_file} ${ORVENTA_WEB_DIR}/${name} COPYONLY)
endforeach()
