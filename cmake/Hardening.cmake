# The distribution's hardening for everything we build: position-independent
# executables, full RELRO with immediate binding, strong stack protector,
# fortified libc calls, stack clash protection and control-flow protection.
#
# A packager's own flags (CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS, which CMake
# puts in CMAKE_<LANG>_FLAGS and CMAKE_EXE_LINKER_FLAGS) win: a flag of the
# same family found there, in either sense, is not added again here.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(VIDRANA_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT VIDRANA_HARDENING)
  return()
endif()

string(TOUPPER "${CMAKE_BUILD_TYPE}" _build_type)
set(_given_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
string(APPEND _given_flags " ${CMAKE_C_FLAGS_${_build_type}} ${CMAKE_CXX_FLAGS_${_build_type}}")
set(_given_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_build_type}}")

check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(vidrana_hardening_flag family flag)
  if(_given_flags MATCHES "${family}")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "VIDRANA_HAS${flag}" _result)
  check_cxx_compiler_flag("${flag}" ${_result})
  if(${_result})
    add_compile_options("${flag}")
  endif()
endfunction()

vidrana_hardening_flag("-f(no-)?stack-protector" -fstack-protector-strong)
vidrana_hardening_flag("-f(no-)?stack-clash-protection" -fstack-clash-protection)
vidrana_hardening_flag("-fcf-protection" -fcf-protection)

# Fortified calls need an optimised build (glibc warns without one), and the
# sanitizers bring interceptors of their own.
set(_optimised FALSE)
if(_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$" OR _given_flags MATCHES "-O[1-9sz]")
  set(_optimised TRUE)
endif()
if(NOT _given_flags MATCHES "_FORTIFY_SOURCE" AND _optimised AND VIDRANA_SANITIZE STREQUAL "")
  add_compile_definitions(_FORTIFY_SOURCE=2)
endif()

if(NOT _given_link_flags MATCHES "-z,?(no)?relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT _given_link_flags MATCHES "-z,?(now|lazy)")
  add_link_options(LINKER:-z,now)
endif()
