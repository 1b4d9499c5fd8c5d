# The bash completion, installed with the program, and the Debian package
# that `make package` builds with CPack from the same install rules.

install(FILES packaging/completion/tarnwick.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME tarnwick)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarnwick developers <tarnwick@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "battle calculator for the referee of a fantasy campaign")
set(CPACK_PACKAGE_DESCRIPTION [=[
Tarnwick settles a fight between two large bodies of troops for the referee
of a fantasy campaign. Each side is described once (its troops, cavalry,
infantry or wagons, close or open order, shields and armour), then the battle
is fought exchange by exchange, missile fire or melee: a few single-key
questions about the situation give each side's strength, percentage,
casualties and remaining troops on a full-screen terminal display. Every
battle can be logged one line per exchange to a file, a printer or a print
command, and a battle fought with a fixed seed time can be replayed figure
for figure when a result is disputed.]=])

# What Debian wants beyond the install rules: see debian_layout.cmake.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake)
set(CPACK_TARNWICK_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(CPACK_TARNWICK_STRIP ${CMAKE_STRIP})

include(CPack)
