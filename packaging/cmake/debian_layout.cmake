# Run by CPack on the staged tree of the package, before the .deb is made from
# it, for what Debian wants beyond the install rules: the program among the
# games and without the compiler's notes, the manual page compressed, and a
# copyright and a changelog in the package's doc folder.

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT EXISTS ${root}/games/tarnwick)
  message(FATAL_ERROR
    "The package needs the program in ${CPACK_PACKAGING_INSTALL_PREFIX}/games: "
    "configure its build with -DCMAKE_INSTALL_BINDIR=games, as `make package` does.")
endif()

# CPack has stripped the symbols; Debian's packages lose these sections too.
execute_process(COMMAND ${CPACK_TARNWICK_STRIP} --remove-section=.comment --remove-section=.note
  ${root}/games/tarnwick RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "stripping ${root}/games/tarnwick failed: ${status}")
endif()

# gzip -n: no name or time stamp in the header, so that the same page always
# gives the same bytes.
function(gzip_into source target)
  execute_process(COMMAND gzip -9n -c ${source}
    OUTPUT_FILE ${target} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed: ${status}")
  endif()
  file(CHMOD ${target} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(page ${root}/share/man/man6/tarnwick.6)
gzip_into(${page} ${page}.gz)
file(REMOVE ${page})

set(doc ${root}/share/doc/tarnwick)
file(MAKE_DIRECTORY ${doc})
file(CHMOD ${root}/share/doc ${doc} PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
gzip_into(${CPACK_TARNWICK_PACKAGING_DIR}/changelog ${doc}/changelog.gz)
file(COPY_FILE ${CPACK_TARNWICK_PACKAGING_DIR}/copyright ${doc}/copyright)
file(CHMOD ${doc}/copyright PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
