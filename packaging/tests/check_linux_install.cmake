# Installs the desktop integration into a scratch prefix and checks what lands there.
set(prefix ${BUILD_DIR}/packaging/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component desktop_integration
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
foreach(file IN ITEMS
    share/applications/ai.parleybird.app.desktop
    share/icons/hicolor/32x32/apps/parleybird.png
    share/icons/hicolor/128x128/apps/parleybird.png
    share/icons/hicolor/256x256/apps/parleybird.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "missing after install: ${file}")
  endif()
endforeach()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${DESKTOP_FILE} RESULT_VARIABLE valid)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refused ${DESKTOP_FILE}")
  endif()
endif()
