# The emoji picker's table: gen_emoji_table.py turns Unicode's emoji list (Debian's unicode-data) into a
# C++ source; without the list a small built-in one is used.
set(ZARN_EMOJI_SOURCE "/usr/share/unicode/emoji/emoji-test.txt" CACHE FILEPATH "Unicode emoji-test.txt")
set(ZARN_EMOJI_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/core/widgets/emoji/gen_emoji_table.py)
set(ZARN_EMOJI_OUT ${CMAKE_BINARY_DIR}/generated/emoji/emoji_table_gen.cpp)
set(ZARN_EMOJI_DEPENDS ${ZARN_EMOJI_GENERATOR})
if(EXISTS ${ZARN_EMOJI_SOURCE})
  list(APPEND ZARN_EMOJI_DEPENDS ${ZARN_EMOJI_SOURCE})
else()
  message(STATUS "No ${ZARN_EMOJI_SOURCE}: the emoji picker uses its small built-in list")
endif()
add_custom_command(
  OUTPUT ${ZARN_EMOJI_OUT}
  COMMAND ${Python3_EXECUTABLE} ${ZARN_EMOJI_GENERATOR} ${ZARN_EMOJI_SOURCE} ${ZARN_EMOJI_OUT}
  DEPENDS ${ZARN_EMOJI_DEPENDS}
  COMMENT "Generating the emoji table"
  VERBATIM)
set_source_files_properties(${ZARN_EMOJI_OUT} PROPERTIES SKIP_AUTOGEN ON)
target_sources(zarn_core PRIVATE ${ZARN_EMOJI_OUT})
