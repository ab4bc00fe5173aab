# The facilities the pages call besides the commands: link opener, clipboard handlers,
# settings store, credentials, allow-listed HTTP fetch, process control, updater, app
# information and window operations; and the values fixed at build time.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Network)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)

set(PARLEYBIRD_PRODUCT_NAME "parleybird")
set(PARLEYBIRD_IDENTIFIER "ai.parleybird.app")
set(PARLEYBIRD_SERVICE_ORIGIN "http://127.0.0.1:8787" CACHE STRING
    "Origin of the drafting service: the pages' default baseUrl and the first HTTP allow-list entry")
set(PARLEYBIRD_UPDATE_ENDPOINT "" CACHE STRING
    "Update manifest URL (empty: the service origin + /updates/latest.json for an https origin, else no update channel)")
set(PARLEYBIRD_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNTZGN0JFQzI2Q0JBMkUyQgpSV1FyTHJwc3dyNzNWbmlJS0gyaUlCeEZ4Y2Q0Q0FldnBiMWErdWtsdUZWWlByU2szU2V4SzM4Rgo="
    CACHE STRING "minisign public key that update packages must be signed with (base64 of the .pub file)")
string(REGEX REPLACE "/+$" "" PARLEYBIRD_SERVICE_ORIGIN "${PARLEYBIRD_SERVICE_ORIGIN}")
# The local loopback service serves no manifest: a build for it has no update channel.
if(PARLEYBIRD_UPDATE_ENDPOINT STREQUAL "" AND PARLEYBIRD_SERVICE_ORIGIN MATCHES "^https://")
  set(PARLEYBIRD_UPDATE_ENDPOINT "${PARLEYBIRD_SERVICE_ORIGIN}/updates/latest.json")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/build_config.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/build_config.h @ONLY)

add_library(pb_facilities STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/allow_list.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/atomic_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/built_in_config.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/credential_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/facilities.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/facility_args.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/http_fetch.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/minisign.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/process_control.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/reason_phrase.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/semantic_version.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/settings_store.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/store_operations.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/update_installer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/update_manifest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/updater.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_operations.cpp
)
if(APPLE)
  target_sources(pb_facilities PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/durable_sync_mac.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/install_target_mac.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/path_exchange_mac.cpp
  )
else()
  target_sources(pb_facilities PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/durable_sync_posix.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/install_target_posix.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/path_exchange_linux.cpp
  )
endif()
target_include_directories(pb_facilities
  PUBLIC ${PROJECT_SOURCE_DIR}/native
  PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated
)
target_link_libraries(pb_facilities
  PUBLIC Qt6::Core Qt6::Gui Qt6::Network
  PRIVATE pb_platform_shell Qt6Keychain::Qt6Keychain PkgConfig::SODIUM PkgConfig::LIBARCHIVE
)

include(${CMAKE_CURRENT_SOURCE_DIR}/../../packaging/packaging.cmake OPTIONAL)

if(PARLEYBIRD_BUILD_TESTS)
  include(${CMAKE_CURRENT_SOURCE_DIR}/tests/facilities_tests.cmake)
endif()
