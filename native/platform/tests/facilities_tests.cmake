# Facility tests: real loopback HTTP servers (cpp-httplib), real minisign keys made at run
# time, real files, and a real gnome-keyring on a private D-Bus session for credentials.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
set(facility_tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)

add_library(pb_facilities_test_support STATIC ${facility_tests_dir}/test_support.cpp)
target_link_libraries(pb_facilities_test_support PUBLIC pb_facilities GTest::gtest PkgConfig::LIBARCHIVE PkgConfig::HTTPLIB)

add_executable(pb_facilities_tests
  ${facility_tests_dir}/test_main.cpp
  ${facility_tests_dir}/allow_list_test.cpp
  ${facility_tests_dir}/facilities_test.cpp
  ${facility_tests_dir}/http_fetch_test.cpp
  ${facility_tests_dir}/install_interrupted_test.cpp
  ${facility_tests_dir}/minisign_test.cpp
  ${facility_tests_dir}/process_control_test.cpp
  ${facility_tests_dir}/settings_store_test.cpp
  ${facility_tests_dir}/update_manifest_test.cpp
  ${facility_tests_dir}/updater_test.cpp
)
target_link_libraries(pb_facilities_tests PRIVATE pb_facilities_test_support)
add_executable(pb_relaunch_helper ${facility_tests_dir}/relaunch_helper.cpp)
target_link_libraries(pb_relaunch_helper PRIVATE pb_facilities)
add_executable(pb_install_kill_helper ${facility_tests_dir}/install_kill_helper.cpp)
target_link_libraries(pb_install_kill_helper PRIVATE pb_facilities)
add_dependencies(pb_facilities_tests pb_relaunch_helper pb_install_kill_helper)
target_compile_definitions(pb_facilities_tests PRIVATE PB_RELAUNCH_HELPER="$<TARGET_FILE:pb_relaunch_helper>"
                                                       PB_INSTALL_KILL_HELPER="$<TARGET_FILE:pb_install_kill_helper>")
gtest_discover_tests(pb_facilities_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

add_executable(pb_credentials_tests ${facility_tests_dir}/test_main.cpp ${facility_tests_dir}/credential_store_test.cpp)
target_link_libraries(pb_credentials_tests PRIVATE pb_facilities_test_support)
add_test(NAME credentials_with_keyring
  COMMAND ${facility_tests_dir}/with_keyring.sh $<TARGET_FILE:pb_credentials_tests> --gtest_filter=CredentialsWithKeyring.*)
add_test(NAME credentials_without_keyring
  COMMAND $<TARGET_FILE:pb_credentials_tests> --gtest_filter=CredentialsWithoutKeyring.*)
set_tests_properties(credentials_with_keyring PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
set_tests_properties(credentials_without_keyring PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

if(PARLEYBIRD_BUILD_SERVICE)
  add_test(NAME run_sh_keeps_the_service_across_a_relaunch
    COMMAND ${PROJECT_SOURCE_DIR}/tools/tests/run_relaunch_test.sh $<TARGET_FILE:pb_relaunch_helper> $<TARGET_FILE:parleybird-service>)
  set_tests_properties(run_sh_keeps_the_service_across_a_relaunch PROPERTIES SKIP_RETURN_CODE 77)
endif()
