# Runs one command line with the Windows build (under wine) and the Linux
# build, and fails unless both print the same bytes once the Windows line
# ends (CR LF) are plain LF.
#   cmake -DWINDOWS_COMMAND=cmd;args -DLINUX_COMMAND=cmd;args -DWORK=dir -P same_output.cmake
file(MAKE_DIRECTORY ${WORK}/windows ${WORK}/linux)
execute_process(COMMAND ${WINDOWS_COMMAND} WORKING_DIRECTORY ${WORK}/windows
                OUTPUT_VARIABLE windows_out RESULT_VARIABLE windows_rc)
execute_process(COMMAND ${LINUX_COMMAND} WORKING_DIRECTORY ${WORK}/linux
                OUTPUT_VARIABLE linux_out RESULT_VARIABLE linux_rc)
string(REPLACE "\r\n" "\n" windows_out "${windows_out}")
if(NOT windows_rc STREQUAL linux_rc)
  message(FATAL_ERROR "exit codes differ: Windows ${windows_rc}, Linux ${linux_rc}")
endif()
if(NOT windows_out STREQUAL linux_out)
  file(WRITE ${WORK}/windows.txt "${windows_out}")
  file(WRITE ${WORK}/linux.txt "${linux_out}")
  message(FATAL_ERROR "outputs differ: see ${WORK}/windows.txt and ${WORK}/linux.txt")
endif()
string(LENGTH "${linux_out}" size)
message(STATUS "same ${size} bytes")
