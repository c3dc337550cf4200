# zorvik_build_flags: the warnings, hardening and sanitizer options of this
# project's own targets, as an interface target instead of directory-wide
# options, so that a project that adds this one as a subproject keeps its own.
add_library(zorvik_build_flags INTERFACE)

# Off by default, so that a newer compiler's new warnings do not break a
# distribution's build; scripts/test.sh (and so CI) turns it on.
option(ZORVIK_WERROR "Treat compiler warnings as errors" OFF)
target_compile_options(zorvik_build_flags INTERFACE -Wall -Wextra $<$<BOOL:${ZORVIK_WERROR}>:-Werror>)

# The caller's flags for the build type in use, as one string: a packager's
# CFLAGS/CXXFLAGS/LDFLAGS arrive in these.
string(TOUPPER "${CMAKE_BUILD_TYPE}" zorvik_config)
set(zorvik_caller_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${zorvik_config}} ${CMAKE_CXX_FLAGS_${zorvik_config}}")
set(zorvik_caller_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zorvik_config}}")

# Debian's hardening flags (dpkg-buildflags with hardening=+all), so that a
# plain build is hardened the way the distribution builds its own. Each is
# added only where the caller's flags carry none of its kind: a distribution
# that asks for more (_FORTIFY_SOURCE=3, -fstack-clash-protection, its own
# linker flags) keeps exactly what it asked for. Sanitizer and fuzz trees
# instrument the same calls and go without them.
option(ZORVIK_HARDENING "Compile and link with the distribution's hardening flags" ON)
# ZORVIK_HARDENED: 1 where the program gets all of them (a generator expression).
set(ZORVIK_HARDENED 0)
if(ZORVIK_HARDENING AND NOT ZORVIK_SANITIZE AND NOT ZORVIK_BUILD_FUZZ)
  set(ZORVIK_HARDENED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  if(NOT zorvik_caller_flags MATCHES "-fstack-protector|-fno-stack-protector")
    target_compile_options(zorvik_build_flags INTERFACE -fstack-protector-strong)
  endif()
  if(NOT zorvik_caller_flags MATCHES "-Wformat-security")
    target_compile_options(zorvik_build_flags INTERFACE -Wformat -Werror=format-security)
  endif()
  # _FORTIFY_SOURCE needs optimisation: without it glibc warns (an error with
  # ZORVIK_WERROR).
  if(NOT zorvik_caller_flags MATCHES "_FORTIFY_SOURCE")
    target_compile_definitions(zorvik_build_flags INTERFACE "$<${ZORVIK_HARDENED}:_FORTIFY_SOURCE=2>")
  endif()
  if(NOT zorvik_caller_link_flags MATCHES "relro")
    target_link_options(zorvik_build_flags INTERFACE -Wl,-z,relro)
  endif()
  if(NOT zorvik_caller_link_flags MATCHES "-z,now|-z now")
    target_link_options(zorvik_build_flags INTERFACE -Wl,-z,now)
  endif()
  # Position-independent executables: compiled as PIC, linked with -pie.
  include(CheckPIESupported)
  check_pie_supported()
endif()
if(ZORVIK_SANITIZE)
  target_compile_options(zorvik_build_flags INTERFACE
                         -fsanitize=${ZORVIK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(zorvik_build_flags INTERFACE -fsanitize=${ZORVIK_SANITIZE})
endif()

# A fuzz tree instruments all its code for coverage and runs it under ASan and
# UBSan; only the fuzz executables link libFuzzer itself (fuzz/).
if(ZORVIK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZORVIK_BUILD_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  target_compile_options(zorvik_build_flags INTERFACE
                         -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(zorvik_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# Links zorvik_build_flags into every library and executable defined in `dir`
# and the folders below it. Called once, after the last target: one place
# instead of a line beside each of them, so no target can miss it.
function(zorvik_apply_build_flags dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${target} PRIVATE zorvik_build_flags)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    zorvik_apply_build_flags(${folder})
  endforeach()
endfunction()
