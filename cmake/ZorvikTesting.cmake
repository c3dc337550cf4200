# zorvik_add_gtest(<name> SOURCES ... LIBS ... LABELS ... [UMOCKDEV] [GUI]
#                  [ASAN_OPTIONS <options>] [PROCESSORS <n>]
#                  [WHOLE_SUITES <suite>...])
# One GoogleTest binary whose cases are registered one by one with ctest.
#  UMOCKDEV: every case runs under umockdev-wrapper (label umockdev).
#  GUI: cases run with QT_QPA_PLATFORM=offscreen (label gui).
#  ASAN_OPTIONS: further AddressSanitizer options (a:b:c) for these cases.
#  PROCESSORS: how many busy processes a case runs at once (its own and the
#    product's), so that `ctest -j` runs fewer tests beside it (default 1).
#  WHOLE_SUITES: these suites are one ctest test each, all their cases in one
#    process, so that what their SetUpTestSuite makes (a package built by
#    cpack) is made once rather than once per case. A skipped case shows in
#    the output; the ctest test passes when no case failed, and fails when
#    the suite has no case.
# Discovery happens at test time, so sanitizer builds under the wrapper work.
#
# gtest_discover_tests loses the separators of list-valued properties, so the
# environment travels through `env` as the test launcher, and the labels are
# set on the test folder (one kind of test binary per folder).
include(GoogleTest)
find_package(GTest REQUIRED)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper)
find_program(ENV_PROGRAM env REQUIRED)

function(zorvik_add_gtest name)
  cmake_parse_arguments(T "UMOCKDEV;GUI" "ASAN_OPTIONS;PROCESSORS" "SOURCES;LIBS;LABELS;WHOLE_SUITES" ${ARGN})
  if(NOT TARGET zorvik_private_run_lock)
    # Compiled once and linked as an object, so its static initialiser runs
    # in every test binary.
    add_library(zorvik_private_run_lock OBJECT ${PROJECT_SOURCE_DIR}/tests/support/private_run_lock.cpp)
  endif()
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:zorvik_private_run_lock>)
  # A test binary's files compile together: GoogleTest's headers (and Qt's)
  # are parsed once per binary instead of once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  # Test code needs no more than -O1 (enough for _FORTIFY_SOURCE): a quarter
  # less compile time than -O2, and the code under test keeps its own flags.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/xdg-runtime)
  file(CHMOD ${PROJECT_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(asan_options "verify_asan_link_order=0:detect_leaks=1")
  if(T_ASAN_OPTIONS)
    string(APPEND asan_options ":${T_ASAN_OPTIONS}")
  endif()
  # The runner's language never reaches a test: each starts in C.UTF-8 (a
  # UTF-8 codeset, no translation), and a test that wants a language sets it.
  set(launcher ${ENV_PROGRAM}
      -u LANGUAGE -u LC_ALL -u LC_MESSAGES "LANG=C.UTF-8"
      "ASAN_OPTIONS=${asan_options}"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp"
      "XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime")
  set(labels ${T_LABELS})
  if(T_GUI)
    list(APPEND launcher "QT_QPA_PLATFORM=offscreen")
    list(APPEND labels gui)
  endif()
  if(T_UMOCKDEV)
    if(NOT UMOCKDEV_WRAPPER)
      message(FATAL_ERROR "umockdev-wrapper not found: install the umockdev package")
    endif()
    list(APPEND launcher ${UMOCKDEV_WRAPPER})
    list(APPEND labels umockdev)
  endif()
  if(NOT labels)
    set(labels unit)
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  set_property(DIRECTORY APPEND PROPERTY LABELS ${labels})
  if(NOT T_PROCESSORS)
    set(T_PROCESSORS 1)
  endif()
  set(whole_filter "")
  foreach(suite IN LISTS T_WHOLE_SUITES)
    add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
    # A renamed suite would otherwise run nothing and pass.
    set_tests_properties(${suite} PROPERTIES TIMEOUT 300 PROCESSORS ${T_PROCESSORS}
      FAIL_REGULAR_EXPRESSION "Running 0 tests from")
    list(APPEND whole_filter "${suite}.*")
  endforeach()
  set(discover_filter "")
  if(whole_filter)
    list(JOIN whole_filter ":" whole_filter)
    set(discover_filter TEST_FILTER "-${whole_filter}")
  endif()
  gtest_discover_tests(${name}
    ${discover_filter}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 PROCESSORS ${T_PROCESSORS})
endfunction()
