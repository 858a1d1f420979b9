# Build speed. A clean build used to be mostly the same work done over and over: every source
# parses the JSON library and the registry (about 1.5 s of a component's 4.7 s, 2.5 s of a
# test's 9.4 s with GoogleTest) and then compiles their inline code again (the field readers
# and writers each registration instantiates). What each choice here gained, measured as a
# clean build of the game, its tests and benchmarks on two cores (taskset -c 2,3, -j2):
#
# - RelWithDebInfo keeps -O2 but emits line tables and function names (-g1) rather than full
#   variable information: backtraces, profiles and sanitizer reports read the same, the
#   compile costs about a quarter less. Set CMAKE_CXX_FLAGS_RELWITHDEBINFO for more.
# - The tests' own code is compiled at -O1 (resolute_test_flags): the game and engine code
#   they exercise is the same -O2 library the game links. With -g1: 1257 -> 902 CPU s.
# - Batches of up to eight files of one folder compiled as one unit (resolute_batches): the
#   shared headers and their inline code once per batch. 540 -> 240 s wall, 965 -> 443 CPU s.
# - Tried and dropped: precompiled headers (GoogleTest, JSON, the standard library) gained
#   nothing with g++, whose 120 MB header image costs about what it saves; batches take their
#   share already. lld instead of ld: all the links of a clean build take about 7 s together.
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

# Compiles a target's sources in batches: up to `size` files of one folder at a time, as one
# translation unit, so the headers they share (the JSON library, the registry, GoogleTest) are
# parsed and their inline code compiled once per batch rather than once per file. A batch
# never mixes folders, so only files of one module must keep their file-local names apart.
# Sources whose path matches the regular expression after ALONE are compiled on their own.
# -DRESOLUTE_UNITY=OFF compiles every file on its own (as the fuzz build does in CI, which
# keeps each library source compiling by itself).
option(RESOLUTE_UNITY "Compile the libraries and tests in batches of files of one folder" ON)
function(resolute_batches target size)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ALONE" "")
  if(NOT RESOLUTE_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR (arg_ALONE AND source MATCHES "${arg_ALONE}"))
      continue()
    endif()
    get_filename_component(folder "${source}" ABSOLUTE)
    get_filename_component(folder "${folder}" DIRECTORY)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED files_in_${key})
      set(files_in_${key} 0)
    endif()
    math(EXPR batch "${files_in_${key}} / ${size}")
    math(EXPR files_in_${key} "${files_in_${key}} + 1")
    set_property(SOURCE "${source}" TARGET_DIRECTORY ${target}
                 PROPERTY UNITY_GROUP "${target}_${key}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # g++ takes the files a batch includes for headers, and a file-local type in a header would
  # be a fault there (one type per includer); in a batch each is compiled exactly once.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
