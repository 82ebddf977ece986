# What a distribution installs besides the programs, and the Debian package (cpack -G DEB).

install(FILES resources/icons/app.albrisa.Albrisa.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/icons/app.albrisa.Albrisa-symbolic.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
install(FILES resources/metainfo/app.albrisa.Albrisa.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Manual pages, compressed as Debian installs them.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
foreach(page albrisa albrisa-alarmd albrisactl)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/man/${page}.1
    OUTPUT_FILE ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS resources/man/${page}.1)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# Debian's documentation folder: the copyright and the changelog, compressed reproducibly.
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/debian/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS resources/debian/changelog)
install(FILES resources/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/albrisa)
# The service starts with every graphical session of every user.
install(CODE "
  set(wants \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/user/graphical-session.target.wants\")
  file(MAKE_DIRECTORY \"\${wants}\")
  file(CREATE_LINK ../albrisa-alarmd.service \"\${wants}/albrisa-alarmd.service\" SYMBOLIC)
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME albrisa)
set(CPACK_PACKAGE_VENDOR "Albrisa")
set(CPACK_PACKAGE_CONTACT "Albrisa developers <maintainers@albrisa.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "alarm clock that only stops after a mental-arithmetic challenge")
set(CPACK_PACKAGE_DESCRIPTION
  "Albrisa is an alarm clock for people who oversleep. Its alarm cannot be\n\
snoozed and cannot be switched off from the ringing alarm: the wake ends only\n\
when the user opens the app and completes a timed mental-arithmetic challenge.\n\
Alarms live in a separate alarm service, so they ring with the app closed,\n\
after a restart and from suspend. The interface is in Spanish.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://albrisa.app/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the window loads at run time, which the libraries' dependencies do not name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtquick-shapes, qt6-qpa-plugins, fonts-inter, \
fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcap2-bin, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/resources/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
