# Compiler options of every target: strict warnings, warnings as errors with
# TALVER_WERROR, and the sanitizers with TALVER_SANITIZE.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion)
# GCC 12 reports std::string concatenation at -O3 as overlapping memcpy (GCC bug
# 105329, fixed in 13): a false positive in libstdc++'s own code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(TALVER_WERROR)
  add_compile_options(-Werror)
endif()
if(TALVER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
