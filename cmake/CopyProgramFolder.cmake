# Fills a program folder for the test programs (or the benchmarks) from the
# program folder the build made:
#   cmake -DFROM=<build>/bin -DTO=<folder> -P CopyProgramFolder.cmake
# Everything the program runs with is copied (the run-time libraries, OGRE's
# configuration, the media, the demo library, the service and its catalogue),
# so that a test finds it beside itself as the program does, and what a test
# writes into its program folder never reaches the user's. The program itself
# is not copied, nor the settings the user may have changed there
# (serInfo.ini, settings.cfg, ogre.cfg): the build writes the folder's own.
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "CopyProgramFolder.cmake needs -DFROM=<program folder> -DTO=<folder>")
endif()
file(MAKE_DIRECTORY "${TO}")
file(GLOB _entries RELATIVE "${FROM}" "${FROM}/*")
foreach(_name ${_entries})
  set(_from "${FROM}/${_name}")
  if(_name STREQUAL "Tirnavel")
    continue()
  endif()
  if(_name MATCHES "^(serInfo\\.ini|settings\\.cfg|ogre\\.cfg)$")
    continue()
  endif()
  if(IS_DIRECTORY "${_from}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_directory "${_from}" "${TO}/${_name}"
                    RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "cannot copy ${_from} to ${TO}")
    endif()
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${_from}" "${TO}/${_name}"
                    RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "cannot copy ${_from} to ${TO}")
    endif()
  endif()
endforeach()
