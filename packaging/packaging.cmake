# Packaging: bundle icons (drawn by a dev tool, committed under native/shell/icons), the
# macOS Info.plist, and the Linux desktop integration (.desktop file and hicolor icons).
set(PARLEYBIRD_ICON_DIR ${PROJECT_SOURCE_DIR}/native/shell/icons)
set(PARLEYBIRD_BUNDLE_EXECUTABLE "parleybird" CACHE STRING "Executable name inside the macOS bundle")
set(PARLEYBIRD_INFO_PLIST ${CMAKE_CURRENT_BINARY_DIR}/packaging/Info.plist)
configure_file(${PROJECT_SOURCE_DIR}/packaging/macos/Info.plist.in ${PARLEYBIRD_INFO_PLIST} @ONLY)

# `cmake --build BUILD --target icons` redraws the committed icons.
add_executable(pb_draw_icons EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/packaging/icon-tool/draw_icons.cpp)
target_link_libraries(pb_draw_icons PRIVATE Qt6::Gui)
add_custom_target(icons
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:pb_draw_icons> ${PARLEYBIRD_ICON_DIR}
  DEPENDS pb_draw_icons
  COMMENT "Drawing the bundle icons into ${PARLEYBIRD_ICON_DIR}")

# Once every folder is configured: turn the app target (made in native/shell) into a
# bundle on macOS and give it its install rule. Built alone, without the shell, there is
# no app target and nothing to do.
function(pb_package_app)
  if(NOT TARGET parleybird)
    return()
  endif()
  if(APPLE)
    set(icns ${PARLEYBIRD_ICON_DIR}/icon.icns)
    target_sources(parleybird PRIVATE ${icns})
    set_source_files_properties(${icns} TARGET_DIRECTORY parleybird PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
    set_target_properties(parleybird PROPERTIES
      MACOSX_BUNDLE TRUE
      OUTPUT_NAME ${PARLEYBIRD_BUNDLE_EXECUTABLE}
      MACOSX_BUNDLE_INFO_PLIST ${PARLEYBIRD_INFO_PLIST})
    install(TARGETS parleybird BUNDLE DESTINATION . COMPONENT app)
  else()
    install(TARGETS parleybird RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
    if(TARGET parleybird-service)
      install(TARGETS parleybird-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT service)
    endif()
  endif()
endfunction()
include(GNUInstallDirs)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL pb_package_app)

if(UNIX AND NOT APPLE)
  set(PARLEYBIRD_PACKAGE_BINDIR ${PARLEYBIRD_PACKAGE_PREFIX}/${CMAKE_INSTALL_BINDIR})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/parleybird-service.service.in
                 ${CMAKE_CURRENT_BINARY_DIR}/packaging/parleybird-service.service @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/parleybird-service.service
          DESTINATION lib/systemd/user COMPONENT service)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/parleybird.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ai.parleybird.app.desktop
          COMPONENT desktop_integration)
  foreach(icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
    list(GET icon 0 file)
    list(GET icon 1 size)
    install(FILES ${PARLEYBIRD_ICON_DIR}/${file}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps RENAME parleybird.png
            COMPONENT desktop_integration)
  endforeach()
endif()

if(PARLEYBIRD_BUILD_TESTS)
  add_executable(pb_icons_tests ${PROJECT_SOURCE_DIR}/packaging/tests/icons_test.cpp)
  target_link_libraries(pb_icons_tests PRIVATE Qt6::Gui GTest::gtest GTest::gtest_main)
  target_compile_definitions(pb_icons_tests PRIVATE PARLEYBIRD_ICON_DIR="${PARLEYBIRD_ICON_DIR}")
  gtest_discover_tests(pb_icons_tests)
  add_test(NAME release_make_update COMMAND ${PROJECT_SOURCE_DIR}/tools/release/tests/make_update_test.sh)
  if(UNIX AND NOT APPLE)
    # Installs the real .deb into this machine's system and removes it again; root only,
    # skipped (77) otherwise or when a parleybird is already installed.
    add_test(NAME packaging_deb_install
      COMMAND ${PROJECT_SOURCE_DIR}/packaging/tests/deb_install_test.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(packaging_deb_install PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 900)
    add_test(NAME packaging_linux_install
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DDESKTOP_FILE=${PROJECT_SOURCE_DIR}/packaging/linux/parleybird.desktop
              -P ${PROJECT_SOURCE_DIR}/packaging/tests/check_linux_install.cmake)
  endif()
endif()
