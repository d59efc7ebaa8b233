# Writes the header that names this build: the project's version and the
# commit the sources come from. Run at every build; the header is rewritten
# only when its text changes, so nothing is rebuilt needlessly.
if(BUILD_ID STREQUAL "")
  execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=10
                  OUTPUT_VARIABLE BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR BUILD_ID STREQUAL "")
    set(BUILD_ID "unknown")
  endif()
endif()
set(text "#pragma once\n#define QUORLIN_VERSION \"${VERSION}\"\n#define QUORLIN_BUILD_ID \"${BUILD_ID}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
