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
# Included before project(), so the first configure of a build folder takes the defaults.
set(CMAKE_C_FLAGS_RELWITHDEBINFO_INIT "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-O2 -g1 -DNDEBUG")

# Compiles a test program's own sources at -O1 in the optimised configurations.
function(resolute_test_flags target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()
