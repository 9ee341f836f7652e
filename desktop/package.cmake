# The Debian package that `script/package` builds with CPack: build/nivra_<version>_amd64.deb.
# Its dependencies come from dpkg-shlibdeps reading the installed program, plus the spell
# checker WebKit loads at run time, a dictionary for it and a colour emoji font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nivra)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Nivra developers")
set(CPACK_PACKAGE_CONTACT "The Nivra developers <developers@nivra.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lightweight Markdown reader and editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Nivra shows Markdown documents rendered, with a contents outline, tables,
footnotes, task lists, math, diagrams and highlighted code, and edits them in a
source editor alone or side by side with the rendered view. JSON and XML files
open in structured views.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Diagrams are measured and drawn in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libenchant-2-2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us, fonts-noto-color-emoji")
include(CPack)
