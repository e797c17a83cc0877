# Installation, the Debian package (CPack) and the macOS application bundle.
include(GNUInstallDirs)

set(SKIMLANE_APP_ID io.github.skimlane.Skimlane)
set(SKIMLANE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# Debian's policy; a restrictive umask on the packaging machine must not leak into the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(APPLE)
    # The fonts and QML are compiled in; macdeployqt adds Qt itself to the bundle.
    set(skimlane_icns ${SKIMLANE_PACKAGING_DIR}/macos/skimlane.icns)
    target_sources(skimlane PRIVATE ${skimlane_icns})
    set_source_files_properties(${skimlane_icns} TARGET_DIRECTORY skimlane
        PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    set_target_properties(skimlane PROPERTIES
        MACOSX_BUNDLE ON
        OUTPUT_NAME Skimlane
        MACOSX_BUNDLE_INFO_PLIST ${SKIMLANE_PACKAGING_DIR}/macos/Info.plist.in
        MACOSX_BUNDLE_GUI_IDENTIFIER ${SKIMLANE_APP_ID}
        MACOSX_BUNDLE_BUNDLE_NAME Skimlane
        MACOSX_BUNDLE_ICON_FILE skimlane.icns
        MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
        MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION})
endif()

install(TARGETS skimlane skimlane-cli
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    BUNDLE DESTINATION .)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

install(FILES ${SKIMLANE_PACKAGING_DIR}/linux/skimlane.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Dolphin's "Send with Skimlane" on selected files (KDE reads its own Type=Service entries here).
install(FILES ${SKIMLANE_PACKAGING_DIR}/linux/skimlane-send.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus)
install(FILES ${SKIMLANE_PACKAGING_DIR}/linux/${SKIMLANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SKIMLANE_PACKAGING_DIR}/icons/skimlane.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${SKIMLANE_PACKAGING_DIR}/icons/hicolor/${size}x${size}/skimlane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(skimlane_docdir ${CMAKE_INSTALL_DATADIR}/doc/skimlane)
install(FILES ${SKIMLANE_PACKAGING_DIR}/debian/copyright DESTINATION ${skimlane_docdir})
install(FILES
        ${PROJECT_SOURCE_DIR}/src/fonts/Inter-copyright.txt
        ${PROJECT_SOURCE_DIR}/src/fonts/MaterialIcons-copyright.txt
        ${PROJECT_SOURCE_DIR}/src/fonts/Noto-copyright.txt
        ${PROJECT_SOURCE_DIR}/src/fonts/Outfit-OFL.txt
    DESTINATION ${skimlane_docdir}/fonts)
# Debian wants these compressed at maximum, without a time stamp (reproducible).
function(skimlane_install_gzipped source destination name)
    set(gzipped ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name}.gz)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging)
    execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${gzipped} COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${gzipped} DESTINATION ${destination})
endfunction()
skimlane_install_gzipped(${SKIMLANE_PACKAGING_DIR}/debian/changelog ${skimlane_docdir}
    changelog.Debian)
foreach(program skimlane skimlane-cli)
    skimlane_install_gzipped(${SKIMLANE_PACKAGING_DIR}/linux/${program}.1
        ${CMAKE_INSTALL_MANDIR}/man1 ${program}.1)
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging_desktop_entry
        COMMAND ${DESKTOP_FILE_VALIDATE} ${SKIMLANE_PACKAGING_DIR}/linux/skimlane.desktop)
    add_test(NAME packaging_file_manager_action
        COMMAND ${DESKTOP_FILE_VALIDATE} ${SKIMLANE_PACKAGING_DIR}/linux/skimlane-send.desktop)
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
    add_test(NAME packaging_metainfo
        COMMAND ${APPSTREAMCLI} validate --no-net
            ${SKIMLANE_PACKAGING_DIR}/linux/${SKIMLANE_APP_ID}.metainfo.xml)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skimlane)
set(CPACK_PACKAGE_VENDOR "The Skimlane maintainers")
set(CPACK_PACKAGE_CONTACT
    "The Skimlane maintainers <maintainers@users.noreply.c-seed-96d72a4f.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The one version: project() in CMakeLists.txt, which skimlane-cli --version prints too.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Kept in step with packaging/debian/changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "send files to nearby devices on the local network
Skimlane moves files between devices that share one local network (Wi-Fi
router or hotspot, USB tethering, Ethernet, mesh VPN), with no internet
service in between. Devices find each other on their own; the receiver
accepts or declines each transfer.
.
The package holds the desktop application (skimlane) and the command-line
tool (skimlane-cli).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# QML modules, the platform plugins and Qt SQL's SQLite driver are loaded at run time, out of
# dpkg-shlibdeps' sight:
# these are the ones the pages load (QT_DEBUG_PLUGINS); a page importing a new module adds it here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, qml6-module-qt-labs-platform, qml6-module-qtquick-shapes")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
