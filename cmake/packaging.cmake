# The Debian package: what `cmake --install` lays out (the program, the
# dictionaries, the manual page), under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "source code formatter for Turbo Pascal 7 programs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Rebuilds the layout of Turbo Pascal sources: one statement a line, uniform\nindentation and spacing, reserved words and identifiers respelled. Formats\none file into another, whole trees in place, or standard input to standard\noutput, and can check that files are formatted. Its texts are in Italian.")
set(CPACK_PACKAGE_CONTACT "${QUORLIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORLIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the program links, as the system's tool finds them; the
# plain list where that tool is missing.
find_program(QUORLIN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORLIN_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(QUORLIN_STATIC_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()
# The window face opens SDL2 when asked for; the rest needs it not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsdl2-2.0-0")
include(CPack)
