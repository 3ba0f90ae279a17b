# Installation and the Debian package (cpack -G DEB in the build folder):
# the program (its --headless mode is the LAN hub with no window), the
# desktop entry, the icons, the MIME types of note files and backups (so
# that a file manager opens them with the program), and a systemd user unit
# that runs `fieldleaf --headless`.

include(GNUInstallDirs)
set(paquet_linux ${PROJECT_SOURCE_DIR}/packaging/linux)

install(TARGETS fieldleaf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${paquet_linux}/fr.fieldleaf.pc.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${paquet_linux}/fieldleaf.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${paquet_linux}/fieldleaf-hub.service
    DESTINATION lib/systemd/user)
install(FILES ${FIELDLEAF_ASSETS_DIR}/icons/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME fieldleaf.svg)
foreach(taille 32 192 512)
    install(FILES ${FIELDLEAF_ASSETS_DIR}/icons/icon-${taille}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${taille}x${taille}/apps
        RENAME fieldleaf.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fieldleaf)
set(CPACK_PACKAGE_VENDOR "Fieldleaf")
set(CPACK_PACKAGE_CONTACT "Fieldleaf <support@fieldleaf.fr>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Field notes for building sites and surveys, LAN hub for the phones")
set(CPACK_PACKAGE_DESCRIPTION
    "Notes made of cards (rich text with checklists, photos annotated by drawing, PDFs, IFC models),\n folders and search, note files and backups; the PC is the sync hub of the user's phones on\n the local network.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Library dependencies found from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's web view runs in Qt's helper process, which shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, shared-mime-info, desktop-file-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avahi-daemon, xdg-utils")
set(CPACK_PACKAGE_FILE_NAME "fieldleaf_${PROJECT_VERSION}_amd64")
include(CPack)
