# Run by CPack on its staging tree before it packs: compresses every manual page there the way
# Debian wants it, at the best ratio and without a name or a time stamp in the header, so that
# the same page always gives the same bytes.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*.[1-9]")
list(FILTER pages INCLUDE REGEX "/man/man[1-9]/[^/]+$")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
