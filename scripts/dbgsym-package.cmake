# Run by CPack after it has made the packages, before it copies them out: the debug-symbols
# package mended (mend-dbgsym).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "-dbgsym_[^/]*\\.ddeb$")
    execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/mend-dbgsym" "${package}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "mend-dbgsym could not mend ${package}")
    endif()
  endif()
endforeach()
