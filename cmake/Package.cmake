# The Debian package: `cmake --build --preset game --target package` makes
# build/game/paddle_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
# The package's Maintainer field, the same whoever builds it.
set(CPACK_PACKAGE_CONTACT "Seed cc5f7f5c maintainers <maintainers@users.noreply.c-seed-cc5f7f5c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ball-and-paddle game for the text console, you against the computer")
# Lines of at most 80 characters, as the control file wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "A one-player ball-and-paddle game for the terminal. You move a pad up and down"
       "the left edge of the court, the computer's pad follows the ball on the right"
       "and never misses, and a cheat mode, on from the start, can move your pad for"
       "you. Runs in any terminal of 80x24 cells or more.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read from the binary itself: the C and C++ runtime, nothing else.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships manual pages and changelogs gzip-compressed, and programs stripped of their notes
# too; `cmake --install` keeps the files as they are. The script strips with the build's strip.
set(CPACK_PADDLE_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/DebianTree.cmake")
include(CPack)
