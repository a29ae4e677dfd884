# What an installation holds, and the Debian package CPack builds from it:
#   cmake --preset release && cmake --build --preset release && cpack --preset release
# The program (the page is compiled into it), the module its web process loads, its
# application-menu entry, and the icon in the hicolor sizes. Nothing else of the build is
# installed.

include(GNUInstallDirs)

set(BRISVANE_APP_ID com.brisvane.app)

if(TARGET brisvane)
  install(TARGETS brisvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET brisvane_web_memory)
  # Beside bin/ as the program looks for it; a private module, so not in the library path.
  install(TARGETS brisvane_web_memory LIBRARY DESTINATION lib/brisvane/web-extensions)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${BRISVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The sizes the hicolor theme lists; the 1024-pixel image has no folder there.
foreach(size IN ITEMS 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/appicon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BRISVANE_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/icons/appicon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${BRISVANE_APP_ID}.svg)

set(BRISVANE_PACKAGE_MAINTAINER "Brisvane maintainers <maintainers@brisvane.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME brisvane)
set(CPACK_PACKAGE_VENDOR "Brisvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop companion for League of Legends")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Automates champion select beside the League client: queue, ready check,\n"
       "bans and picks with backups and a lock delay. Adds cloud-kept settings,\n"
       "the player's ranked data, a leaderboard of friends and ban suggestions.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY brisvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRISVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The updater installs a newer package through pkexec when not run as root.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brisvane.invalid")

include(CPack)
