# The test suites. Each is a GoogleTest program whose cases ctest knows one by
# one (gtest_discover_tests), so that a failure names its case and -R picks cases.
#
#   talver_add_test_suite(NAME <target>
#     SOURCES <files>...
#     [LIBRARIES <libraries>...]
#     [DEFINITIONS <NAME=value>...] compile definitions of the suite's sources
#     [DEPENDS <targets>...]       programs the cases start, built first
#     [PREFIX <prefix>]            ctest names are <prefix><Suite>.<Case>, e.g. "res."
#     [LABEL <label>]              ctest -L picks the suite by it; one label, since
#                                  gtest_discover_tests passes no list-valued property
#     [TIMEOUT <seconds>]          per case
#     [DISCOVERY_MODE POST_BUILD|PRE_TEST]
#     [QT]                         a Qt suite: the shared Qt main, on the offscreen
#                                  platform unless X11
#     [X11]                        every case on an X server of its own (Xvfb),
#                                  one at a time; not built for Windows
#     [XVFB_ARGS <options>...]     xvfb-run's options for X11 (default: -a); only -s
#                                  "server arguments" does anything (cmake/run-under-xvfb.sh)
#     [PROGRAMS <names>...]        programs the cases start (xdotool...), required
#                                  where the suite is built
#     [NO_PRETTY_VALUES])          parameters as bytes, never printed into names
#
# Every suite links talver_test_support; a suite without QT gets GoogleTest's
# own main. A cross build lists the cases when ctest runs, through the
# toolchain's emulator (Wine), since the build cannot run the programs.
include_guard(GLOBAL)
include(GoogleTest)
find_package(GTest REQUIRED)

if(CMAKE_CROSSCOMPILING)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

set(TALVER_XVFB_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-under-xvfb.sh)

function(talver_add_test_suite)
  cmake_parse_arguments(PARSE_ARGV 0 suite "QT;X11;NO_PRETTY_VALUES" "NAME;PREFIX;LABEL;TIMEOUT;DISCOVERY_MODE"
                        "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;XVFB_ARGS;PROGRAMS")
  if(suite_UNPARSED_ARGUMENTS OR NOT suite_NAME OR NOT suite_SOURCES)
    message(FATAL_ERROR "talver_add_test_suite: NAME and SOURCES are needed; not understood: ${suite_UNPARSED_ARGUMENTS}")
  endif()
  if(suite_X11)
    if(WIN32)
      message(STATUS "${suite_NAME} needs an X server: not built for Windows")
      return()
    endif()
    find_program(TALVER_XVFB Xvfb REQUIRED)
  endif()
  foreach(program IN LISTS suite_PROGRAMS)
    string(MAKE_C_IDENTIFIER "TALVER_PROGRAM_${program}" variable)
    find_program(${variable} ${program} REQUIRED)
  endforeach()

  add_executable(${suite_NAME} ${suite_SOURCES})
  target_link_libraries(${suite_NAME} PRIVATE ${suite_LIBRARIES} talver_test_support)
  if(suite_DEFINITIONS)
    target_compile_definitions(${suite_NAME} PRIVATE ${suite_DEFINITIONS})
  endif()
  if(suite_DEPENDS)
    add_dependencies(${suite_NAME} ${suite_DEPENDS})
  endif()
  set(properties)
  if(suite_QT)
    target_link_libraries(${suite_NAME} PRIVATE talver_qt_test_support)
    # Under Wine, Qt programs started side by side now and then fail to start:
    # the cases of Qt suites run one at a time there.
    if(WIN32)
      list(APPEND properties RESOURCE_LOCK windows_gui)
    endif()
    if(suite_X11)
      list(APPEND properties ENVIRONMENT QT_QPA_PLATFORM=xcb)
    else()
      list(APPEND properties ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
  else()
    target_link_libraries(${suite_NAME} PRIVATE GTest::gtest_main)
  endif()
  if(suite_LABEL)
    list(APPEND properties LABELS ${suite_LABEL})
  endif()
  if(suite_TIMEOUT)
    list(APPEND properties TIMEOUT ${suite_TIMEOUT})
  endif()
  if(suite_X11)
    # One X11 case at a time: each runs editors on a server of its own, the
    # heaviest cases of the suite, written to run alone.
    list(APPEND properties RESOURCE_LOCK xvfb)
    if(NOT suite_XVFB_ARGS)
      set(suite_XVFB_ARGS -a)
    endif()
    # gtest_discover_tests starts the program through the target's emulator, both
    # to list its cases and to run each one; the runner lists them without a server.
    set_target_properties(${suite_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR "${TALVER_XVFB_RUNNER};${TALVER_XVFB};${suite_XVFB_ARGS};--")
  endif()

  # Listing runs the program: under Wine on a busy machine its start alone can
  # take most of a minute.
  if(CMAKE_CROSSCOMPILING)
    set(discovery DISCOVERY_TIMEOUT 180)
  else()
    set(discovery DISCOVERY_TIMEOUT 60)
  endif()
  if(suite_PREFIX)
    list(APPEND discovery TEST_PREFIX ${suite_PREFIX})
  endif()
  if(suite_DISCOVERY_MODE)
    list(APPEND discovery DISCOVERY_MODE ${suite_DISCOVERY_MODE})
  endif()
  if(suite_NO_PRETTY_VALUES)
    list(APPEND discovery NO_PRETTY_VALUES)
  endif()
  if(properties)
    list(APPEND discovery PROPERTIES ${properties})
  endif()
  gtest_discover_tests(${suite_NAME} ${discovery})
endfunction()
