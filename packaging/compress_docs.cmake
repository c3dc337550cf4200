# Puts the documents for /usr/share/doc/<package> into one folder the way
# Debian's tools leave them there: a file over 4 kB gzipped (-9n), a smaller
# one as it is. The variant a file no longer has is removed, so a document
# that shrinks or grows across builds is never installed twice.
#
#   cmake -DDOCS=<file>[;<file>...] -DOUT=<dir> -DGZIP=<gzip> -P compress_docs.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var DOCS OUT GZIP)
  if(NOT ${var})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE}: -D${var}=... missing")
  endif()
endforeach()

file(MAKE_DIRECTORY "${OUT}")
foreach(doc IN LISTS DOCS)
  cmake_path(GET doc FILENAME name)
  file(SIZE "${doc}" size)
  if(size GREATER 4096)
    # -n: no name or time stamp, so the package does not change with file times.
    execute_process(COMMAND "${GZIP}" -9 -n -c "${doc}" OUTPUT_FILE "${OUT}/${name}.gz"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${GZIP} failed on ${doc}")
    endif()
    file(REMOVE "${OUT}/${name}")
  else()
    file(COPY_FILE "${doc}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
    file(REMOVE "${OUT}/${name}.gz")
  endif()
endforeach()
