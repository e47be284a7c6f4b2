# Opening a large template is bound by allocating its items and strings; glibc's
# malloc makes that about twice as slow as jemalloc (see bench/README.md). The
# sanitizers bring allocators of their own, so those builds keep the default, and
# so does the tree benchmark, which counts the heap through glibc's mallinfo2.
# Windows builds keep the C runtime's heap: Debian has no jemalloc for MinGW.
if(NOT TALVER_SANITIZE AND NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET GLOBAL jemalloc)
endif()

# talver_use_jemalloc(<program>...): the programs allocate through jemalloc
# where the build uses it, and through the default allocator elsewhere.
function(talver_use_jemalloc)
  if(NOT TARGET PkgConfig::JEMALLOC)
    return()
  endif()
  foreach(program IN LISTS ARGN)
    # Nothing in the program calls jemalloc by name: without --no-as-needed the
    # linker would drop the library and malloc would stay glibc's.
    target_link_libraries(${program} PRIVATE "-Wl,--push-state,--no-as-needed" PkgConfig::JEMALLOC
                          "-Wl,--pop-state")
  endforeach()
endfunction()
