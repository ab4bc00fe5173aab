# The shell's platform layer: clipboard, page bridge object, global shortcut, activation
# policy, returning free memory. One implementation file per OS for the last three.
find_package(Qt6 REQUIRED COMPONENTS Gui)

add_library(pb_platform_shell STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/clipboard.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/web_channel_bridge.cpp
)
target_include_directories(pb_platform_shell PUBLIC ${PROJECT_SOURCE_DIR}/native)
target_link_libraries(pb_platform_shell PUBLIC Qt6::Core Qt6::Gui)

if(APPLE)
  enable_language(OBJCXX)
  target_sources(pb_platform_shell PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/global_shortcut_mac.mm
    ${CMAKE_CURRENT_SOURCE_DIR}/activation_policy_mac.mm
    ${CMAKE_CURRENT_SOURCE_DIR}/free_memory_mac.cpp
  )
  target_link_libraries(pb_platform_shell PRIVATE "-framework Carbon" "-framework AppKit")
else()
  find_package(X11 REQUIRED)
  target_sources(pb_platform_shell PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/global_shortcut_x11.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/activation_policy_other.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/free_memory_glibc.cpp
  )
  target_link_libraries(pb_platform_shell PRIVATE X11::X11 X11::xcb)
endif()

if(PARLEYBIRD_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(pb_platform_shell_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/web_channel_bridge_test.cpp)
  target_link_libraries(pb_platform_shell_tests PRIVATE pb_platform_shell Qt6::Test GTest::gtest_main)
  gtest_discover_tests(pb_platform_shell_tests)
endif()
