# Build speed. Nearly all of a clean build is the optimiser and the debug information of the
# component registrations (each one instantiates the registry's field readers and writers,
# JSON included) and of the tests; parsing the headers is a small part, so precompiled headers
# were measured to gain nothing here. Two choices make the difference instead:
#
# - RelWithDebInfo keeps -O2 but emits line tables and function names (-g1) rather than full
#   variable information: backtraces, profiles and sanitizer reports read the same, the
#   compile costs about a quarter less. Set CMAKE_CXX_FLAGS_RELWITHDEBINFO for more.
# - The tests' own code is compiled at -O1 (resolute_test_flags): the game and engine code
#   they exercise is the same -O2 library the game links.
#
# Included before project(), so the first configure of a build folder takes these defaults
# (the compiler's own start values would only be appended to); a build folder that has its
# flags already, or -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=..., keeps what it has.
foreach(lang C CXX)
  if(NOT DEFINED CMAKE_${lang}_FLAGS_RELWITHDEBINFO)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING
        "Flags of the RelWithDebInfo build: optimised, with line tables and function names")
  endif()
endforeach()

# Compiles a test program's own sources at -O1 in the optimised configurations.
function(resolute_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()
