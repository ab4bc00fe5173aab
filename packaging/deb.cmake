# `cpack` in a build tree makes parleybird_VERSION_ARCH.deb: the app, parleybird-service
# with a systemd user unit, the desktop entry and icons. Library dependencies come from
# dpkg-shlibdeps, so the package installs with Debian's own Qt and libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parleybird)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "parleybird <hello@parleybird.ai>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drafts replies to fans' messages in Infloww")
set(CPACK_PACKAGE_DESCRIPTION "A menu-bar assistant for chatters, with parleybird-service, the local drafting service.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${PARLEYBIRD_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see it: the X11 platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The credential store for the account's key (Secret Service).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/linux/postinst ${PROJECT_SOURCE_DIR}/packaging/linux/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
