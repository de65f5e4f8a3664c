# Installation and the Debian package. Everything the program finds beside its executable
# (Rapor/, Ayarlar/, firebird/) is installed into the prefix as it stands in build/bin, with the
# marker file that makes an installed copy keep its user's settings in ~/.config/pelvora
# (Settings::defaultFolder). The menu entry, icon and AppStream file go to <prefix>/share, or to
# /usr/share for a prefix under /opt, where menus would not find them.

set(PELVORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
install(TARGETS pelvora pelvora-cli pelvora-xls RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Rapor ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/firebird
        DESTINATION .)
install(FILES ${PELVORA_PACKAGING_DIR}/Db_Ayar.ini DESTINATION Ayarlar)
install(FILES ${PELVORA_PACKAGING_DIR}/pelvora.kurulum DESTINATION .)
install(CODE "set(PELVORA_PACKAGING_DIR \"${PELVORA_PACKAGING_DIR}\")
              set(PELVORA_STAGING_DIR \"${CMAKE_BINARY_DIR}/pelvora-install\")")
install(CODE [[
    if(CMAKE_INSTALL_PREFIX MATCHES "^/opt/")
        set(share /usr/share)
    else()
        set(share "${CMAKE_INSTALL_PREFIX}/share")
    endif()
    set(PELVORA_PROGRAM "${CMAKE_INSTALL_PREFIX}/pelvora")
    set(desktop "${PELVORA_STAGING_DIR}/org.pelvora.Pelvora.desktop")
    configure_file("${PELVORA_PACKAGING_DIR}/org.pelvora.Pelvora.desktop.in" "${desktop}" @ONLY)
    file(INSTALL "${desktop}" DESTINATION "${share}/applications")
    file(INSTALL "${PELVORA_PACKAGING_DIR}/org.pelvora.Pelvora.svg"
         DESTINATION "${share}/icons/hicolor/scalable/apps")
    file(INSTALL "${PELVORA_PACKAGING_DIR}/org.pelvora.Pelvora.metainfo.xml"
         DESTINATION "${share}/metainfo")
    if(share STREQUAL "/usr/share")
        file(INSTALL "${PELVORA_PACKAGING_DIR}/copyright" DESTINATION "/usr/share/doc/pelvora")
        # Debian wants the changelog compressed, without a time stamp in the archive.
        set(changelog "${PELVORA_STAGING_DIR}/changelog")
        file(COPY_FILE "${PELVORA_PACKAGING_DIR}/changelog" "${changelog}")
        execute_process(COMMAND gzip -9nf "${changelog}" COMMAND_ERROR_IS_FATAL ANY)
        file(INSTALL "${changelog}.gz" DESTINATION "/usr/share/doc/pelvora")
        file(INSTALL "${PELVORA_PACKAGING_DIR}/lintian-overrides"
             DESTINATION "/usr/share/lintian/overrides" RENAME pelvora)
    endif()
]])

set(CPACK_PACKAGE_NAME pelvora)
set(CPACK_PACKAGE_VENDOR Pelvora)
set(CPACK_PACKAGE_CONTACT "Pelvora <destek@pelvora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "credit card tracking on Firebird")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Keeps a company's credit cards, spendings, instalments and payments in\nFirebird databases, with statements, reports and backups.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/pelvora)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The embedded engine and its message and character set files come from the Firebird packages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-server-core, firebird3.0-common, libfbclient2, fonts-liberation2, libqt6svg6")
include(CPack)
