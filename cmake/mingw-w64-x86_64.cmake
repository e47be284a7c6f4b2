# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, posix thread model
# (GCC 12's win32 model lacks std::thread and std::mutex).
# Used for both Qt's own cross build and the project's; library prefixes built
# for Windows (Qt, GoogleTest, nlohmann/json) are passed in CMAKE_PREFIX_PATH
# and CMAKE_FIND_ROOT_PATH by scripts/build-windows.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
# Build tools (moc, rcc, pkg-config...) come from the host; libraries, headers
# and CMake packages only from the Windows prefixes.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the .exe files, and lists the tests in them, through Wine.
# Debian's wine64 package installs the loader outside PATH.
find_program(WINE_EXECUTABLE NAMES wine wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_EXECUTABLE})
endif()
