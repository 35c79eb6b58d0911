# SPDX-License-Identifier: GPL-3.0-or-later
# Desktop integration: the menu entries, the software centre's description, the
# manual page and the icon where freedesktop desktops look.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mp3player.desktop
              ${CMAKE_CURRENT_LIST_DIR}/mp3player-folder.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/io.github.mp3player.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mp3player.1.in ${CMAKE_BINARY_DIR}/mp3player.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/mp3player.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME mp3player.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME mp3player.svg)
