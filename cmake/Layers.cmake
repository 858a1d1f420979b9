# The layers of the code as build targets, shared by the desktop build and the browser build
# (web/CMakeLists.txt). Lowest first:
#
#   resolute_engine   engine/    sees engine/ only
#   resolute_game     Scripts/   sees engine/ and Scripts/ (its own headers by their path
#                                under Scripts/, "Player/Player.h")
#   resolute_app      app/       sees all of the above and app/
#
# The repository's root is on no include path: each layer's folder is shown through an
# include root of its own in the build tree (include/engine/engine -> engine/, ...), so an
# include that runs upward ("app/game.h" from the engine, "app/..." from Scripts/) finds no
# file and the build stops there. `#include "engine/core/object.h"` reads the same as before.
# SDL, Box2D and stb are private to the engine (and SDL to the app): Scripts/ does not get
# their include paths. tools/ci/check_layers.sh checks the rest by text (the engine's modules
# among themselves, and headers the system's include folder shows to everyone).

get_filename_component(RESOLUTE_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Lets `target` include the files of the given top-level folders of the repository by their
# path from the root ("engine/...", "tests/...", "bench/..."), and nothing else of the root.
function(resolute_sees target scope)
  foreach(folder IN LISTS ARGN)
    # Made again at every configure, so a build folder of a moved tree follows the move.
    set(root "${CMAKE_BINARY_DIR}/include/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${RESOLUTE_SOURCE_ROOT}/${folder}" "${root}/${folder}" SYMBOLIC)
    target_include_directories(${target} ${scope} "${root}")
  endforeach()
endfunction()

# Defines resolute_engine, resolute_game and resolute_app from the sources of their folders
# (picked up by glob, so adding a file needs no edit here).
#   resolute_add_layers(STATIC|OBJECT
#     ENGINE_PUBLIC <libraries the engine's headers need>
#     ENGINE_PRIVATE <libraries only the engine's sources use>
#     APP_PRIVATE <libraries only the app's sources use>)
# Object libraries pass on no objects: the browser build links all three itself.
function(resolute_add_layers kind)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "ENGINE_PUBLIC;ENGINE_PRIVATE;APP_PRIVATE")

  file(GLOB_RECURSE engine_sources CONFIGURE_DEPENDS ${RESOLUTE_SOURCE_ROOT}/engine/*.cpp)
  add_library(resolute_engine ${kind} ${engine_sources})
  resolute_sees(resolute_engine PUBLIC engine)
  target_link_libraries(resolute_engine PUBLIC ${LAYER_ENGINE_PUBLIC}
                        PRIVATE ${LAYER_ENGINE_PRIVATE})

  file(GLOB_RECURSE game_sources CONFIGURE_DEPENDS ${RESOLUTE_SOURCE_ROOT}/Scripts/*.cpp)
  add_library(resolute_game ${kind} ${game_sources})
  target_include_directories(resolute_game PUBLIC ${RESOLUTE_SOURCE_ROOT}/Scripts)
  target_link_libraries(resolute_game PUBLIC resolute_engine)

  # The command line, main loop driver, replay and trace; main.cpp is the executable's own.
  file(GLOB app_sources CONFIGURE_DEPENDS ${RESOLUTE_SOURCE_ROOT}/app/*.cpp)
  list(FILTER app_sources EXCLUDE REGEX ".*/main\\.cpp$")
  add_library(resolute_app ${kind} ${app_sources})
  resolute_sees(resolute_app PUBLIC app)
  target_link_libraries(resolute_app PUBLIC resolute_game PRIVATE ${LAYER_APP_PRIVATE})
endfunction()
