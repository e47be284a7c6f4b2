# Writes the debug symbols of one program into a file of their own, named by the
# program's build id as gdb looks for it (DIR/.build-id/xx/rest.debug under a
# debug-file-directory). The package holds the stripped program, which keeps
# the same build id, so gdb pairs the two.
# STAMP records the file written, so that the one of the previous build goes.
#   cmake -DPROGRAM=... -DDIR=... -DSTAMP=... -DREADELF=... -DOBJCOPY=... -P DebugSymbols.cmake
if(EXISTS ${STAMP})
  file(READ ${STAMP} previous)
  file(REMOVE ${previous})
endif()
execute_process(COMMAND ${READELF} --notes ${PROGRAM} OUTPUT_VARIABLE notes RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${PROGRAM} has no build id")
endif()
set(target ${DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
get_filename_component(folder ${target} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${OBJCOPY} --only-keep-debug --compress-debug-sections ${PROGRAM} ${target}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objcopy could not write ${target}")
endif()
file(WRITE ${STAMP} ${target})
