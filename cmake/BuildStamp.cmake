# The build's own stamp, taken when the build is configured:
#   TARNWICK_BUILD_HASH   the checkout's commit, 7 hex digits; empty without git,
#                         without a commit, or when the sources are not the top
#                         of a checkout (a copy unpacked inside some other one)
#   TARNWICK_BUILD_DIRTY  true when tracked files differ from that commit
#   TARNWICK_BUILD_TIME   YYYYMMDDhhmmss in UTC: now, or SOURCE_DATE_EPOCH when
#                         it is set (reproducible builds)
# tarnwick_write_build_stamp puts them into one small generated source that
# is rewritten only when they change, so a new configure recompiles that one
# file and nothing else.
#
# As a script it writes that source:
#   cmake -DSOURCE_DIR=<checkout> -DOUTPUT=<file.cpp> -P BuildStamp.cmake

function(tarnwick_build_stamp source_dir)
  set(hash "")
  set(dirty false)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${source_dir}" rev-parse --show-toplevel
      RESULT_VARIABLE failed OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${source_dir}" source)
    endif()
    if(NOT failed AND top STREQUAL source)
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${source_dir}" rev-parse --short=7 --verify -q HEAD
        RESULT_VARIABLE failed OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed AND commit MATCHES "^[0-9a-f]+$")
        set(hash "${commit}")
        # Only looks: no lock is taken and the index is left as it is.
        execute_process(
          COMMAND "${CMAKE_COMMAND}" -E env GIT_OPTIONAL_LOCKS=0
                  "${GIT_EXECUTABLE}" -C "${source_dir}" status --porcelain --untracked-files=no
          RESULT_VARIABLE failed OUTPUT_VARIABLE changes ERROR_QUIET)
        if(NOT failed AND NOT changes STREQUAL "")
          set(dirty true)
        endif()
      endif()
    endif()
  endif()

  # string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself.
  string(TIMESTAMP time "%Y%m%d%H%M%S" UTC)

  set(TARNWICK_BUILD_HASH "${hash}" PARENT_SCOPE)
  set(TARNWICK_BUILD_DIRTY ${dirty} PARENT_SCOPE)
  set(TARNWICK_BUILD_TIME ${time} PARENT_SCOPE)
endfunction()

function(tarnwick_write_build_stamp output hash dirty time)
  file(CONFIGURE OUTPUT "${output}" @ONLY CONTENT [[
// Written when the build was configured (cmake/BuildStamp.cmake); do not edit.
#include "plugin/BuildOrigin.h"

namespace reverb
{
const BuildOrigin buildOrigin { "@hash@", @dirty@, @time@ };
} // namespace reverb
]])
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tarnwick_build_stamp("${SOURCE_DIR}")
  tarnwick_write_build_stamp("${OUTPUT}" "${TARNWICK_BUILD_HASH}" ${TARNWICK_BUILD_DIRTY} ${TARNWICK_BUILD_TIME})
endif()
