# Desktop integration: the menu entry and the icon where freedesktop desktops look.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mp3player.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME mp3player.png)
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME mp3player.svg)
