# MinGW-w64 programs need GCC's runtime DLLs beside them: the C++ library, the
# unwinder and the posix threads layer. They are copied into the folder where
# every program lands, so the programs start from there (under Windows or Wine)
# and an installation carries them along.
if(NOT (WIN32 AND MINGW))
  return()
endif()

set(talver_mingw_runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "MinGW runtime ${dll} not found (the compiler answered '${dll_path}')")
  endif()
  file(REAL_PATH "${dll_path}" dll_path)
  file(COPY "${dll_path}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  list(APPEND talver_mingw_runtime_dlls "${dll_path}")
endforeach()
# Beside the programs in the Windows package (packaging/windows/WindowsPackage.cmake).
install(FILES ${talver_mingw_runtime_dlls} DESTINATION .)
