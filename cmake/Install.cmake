# Install rules and packages. `cmake --install build` lays out
#   <prefix>/bin/resolute                                the game
#   <prefix>/share/resolute/                             every file of content/ (found by the
#                                                        game beside its binary: ../share/resolute)
#   <prefix>/share/applications/org.resolute.Resolute.desktop
#   <prefix>/share/metainfo/org.resolute.Resolute.metainfo.xml
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/org.resolute.Resolute.png
# and `cpack` (in the build folder) makes a .deb and a .tar.gz of the same tree.
include(GNUInstallDirs)

set(RESOLUTE_APP_ID "org.resolute.Resolute")
set(RESOLUTE_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS resolute RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The whole folder, so levels and sounds added later need no edit here.
install(DIRECTORY content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/resolute)
install(FILES packaging/${RESOLUTE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${RESOLUTE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/${RESOLUTE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${RESOLUTE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS RESOLUTE_ICON_SIZES)
  install(FILES content/icons/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${RESOLUTE_APP_ID}.png)
endforeach()

set(CPACK_PACKAGE_NAME "resolute")
set(CPACK_PACKAGE_VENDOR "The Resolute developers")
set(CPACK_PACKAGE_CONTACT "The Resolute developers <resolute@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Puzzle platformer where the pixel scale of the level is the puzzle")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_FILE_NAME "resolute-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
# The shared libraries the binary links (SDL2, Box2D, ...) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
