# The zoomable web page's viewer, OpenSeadragon, and the browser test's driver, puppeteer-core:
# npm installs both from web/package-lock.json into build/web at build time, and the viewer's
# script and button pictures are copied to build/viewer (from there into every exported page, and
# installed as share/tessarik/viewer). Nothing is downloaded besides the npm packages: puppeteer
# drives Debian's chromium and fetches no browser of its own.
set(TESSARIK_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(TESSARIK_VIEWER_DIR ${CMAKE_BINARY_DIR}/viewer)
find_program(NPM npm)
if(NOT NPM)
  message(WARNING "npm was not found: the web page viewer is not built (scripts/install-deps.sh installs npm)")
  return()
endif()

file(MAKE_DIRECTORY ${TESSARIK_WEB_DIR})
set(osd_build ${TESSARIK_WEB_DIR}/node_modules/openseadragon/build/openseadragon)
add_custom_command(
  OUTPUT ${TESSARIK_WEB_DIR}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
          ${TESSARIK_WEB_DIR}/
  COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1 ${NPM} ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${TESSARIK_WEB_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/package.json ${CMAKE_SOURCE_DIR}/web/package-lock.json
  COMMENT "Installing the web page viewer and the browser test's driver with npm"
  VERBATIM)
add_custom_command(
  OUTPUT ${TESSARIK_VIEWER_DIR}/openseadragon.min.js
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESSARIK_VIEWER_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSARIK_VIEWER_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${osd_build}/images ${TESSARIK_VIEWER_DIR}/images
  COMMAND ${CMAKE_COMMAND} -E copy ${TESSARIK_WEB_DIR}/node_modules/openseadragon/LICENSE.txt
          ${TESSARIK_VIEWER_DIR}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${osd_build}/openseadragon.min.js ${TESSARIK_VIEWER_DIR}/openseadragon.min.js
  DEPENDS ${TESSARIK_WEB_DIR}/node_modules/.package-lock.json
  VERBATIM)
add_custom_target(web-viewer ALL DEPENDS ${TESSARIK_VIEWER_DIR}/openseadragon.min.js)
install(DIRECTORY ${TESSARIK_VIEWER_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tessarik/viewer)
