# Fails unless the README's identity section names VERSION as the version.
file(READ "${README}" text)
string(REGEX MATCH "version ([0-9]+\\.[0-9]+\\.[0-9]+)" found "${text}")
if(NOT found)
  message(FATAL_ERROR "${README} names no version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${README} names version ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()
