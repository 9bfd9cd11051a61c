# Install rules and the Debian package (scripts/package.sh builds it with CPack).
# Everything goes under the install prefix: /usr/bin, /usr/share/applications,
# /usr/share/icons/hicolor and /usr/share/doc/hefeng.
include(GNUInstallDirs)

install(TARGETS hefeng-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(HEFENG_GUI)
  install(TARGETS hefeng RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/hefeng.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hefeng.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hefeng-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME hefeng.png)
  endforeach()
endif()
file(GLOB hefeng_docs ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${hefeng_docs} ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog and the manual pages (made by help2man from each program's Chinese --help and
# --version, with the NAME line and the references of packaging/PROGRAM.h2m), compressed as
# Debian wants them: gzip -9n, no name or time stamp inside.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(hefeng_packaged ${CMAKE_BINARY_DIR}/packaged)
add_custom_command(OUTPUT ${hefeng_packaged}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hefeng_packaged}
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${hefeng_packaged}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
set(hefeng_packaged_files ${hefeng_packaged}/changelog.gz)
install(FILES ${hefeng_packaged}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(hefeng_manuals hefeng-cli)
if(HEFENG_GUI)
  list(APPEND hefeng_manuals hefeng)
endif()
if(HELP2MAN)
  foreach(program ${hefeng_manuals})
    set(page ${hefeng_packaged}/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${hefeng_packaged}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1
              --include=${PROJECT_SOURCE_DIR}/packaging/${program}.h2m
              --output=${hefeng_packaged}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${GZIP} -9nf ${hefeng_packaged}/${program}.1
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/packaging/${program}.h2m VERBATIM)
    list(APPEND hefeng_packaged_files ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
add_custom_target(packaged_docs ALL DEPENDS ${hefeng_packaged_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hefeng)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The one maintainer address of the package (control file and changelog): the project's
# commit identity. An owner who publishes the package puts their real address here and in
# packaging/changelog.
set(CPACK_PACKAGE_CONTACT "禾丰 maintainers <maintainers@users.noreply.c-seed-4d757548.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "禾丰股市分析 - after-hours stock analysis with an investment ledger")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "《禾丰》股市盘后技术分析系统: after each trading day, bring in the\nday's data of the Shanghai and Shenzhen markets, page through market\nlists and candle charts, screen the market with your own formulas and\nkeep trades, cash and holdings in a ledger.\n\nContains the desktop program hefeng and the command line hefeng-cli.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Libraries come from dpkg-shlibdeps; what is loaded at run time without being linked is named:
# the Chinese fonts the screens are drawn with and Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-ukai, fonts-arphic-uming")
if(HEFENG_GUI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
  # The Song face with a real bold weight and Qt's Chinese dialog texts: the screens work
  # without them (regular-only substitute, English dialog buttons), so they are recommended.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
endif()
include(CPack)
