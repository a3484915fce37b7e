# The string table: gen_strings.py turns strings.tsv into the typed string trees. A fault in the table
# (missing text, duplicated key, wrong number of keys in a section, stray parameter) fails the build.
set(ZARN_STRINGS_TABLE ${CMAKE_CURRENT_SOURCE_DIR}/i18n/strings.tsv)
set(ZARN_STRINGS_GENERATOR ${CMAKE_CURRENT_SOURCE_DIR}/i18n/gen_strings.py)
set(ZARN_STRINGS_OUT ${CMAKE_BINARY_DIR}/generated/i18n)

add_custom_command(
  OUTPUT ${ZARN_STRINGS_OUT}/strings_gen.h ${ZARN_STRINGS_OUT}/strings_gen.cpp
  COMMAND ${Python3_EXECUTABLE} ${ZARN_STRINGS_GENERATOR} ${ZARN_STRINGS_TABLE} ${ZARN_STRINGS_OUT}
  DEPENDS ${ZARN_STRINGS_TABLE} ${ZARN_STRINGS_GENERATOR}
  COMMENT "Generating the string trees from strings.tsv"
  VERBATIM)
set_source_files_properties(${ZARN_STRINGS_OUT}/strings_gen.h ${ZARN_STRINGS_OUT}/strings_gen.cpp
  PROPERTIES SKIP_AUTOGEN ON)
target_sources(zarn_core PRIVATE ${ZARN_STRINGS_OUT}/strings_gen.h ${ZARN_STRINGS_OUT}/strings_gen.cpp)
# "i18n/strings_gen.h" is found under the generated folder.
target_include_directories(zarn_core PUBLIC ${CMAKE_BINARY_DIR}/generated)

# For the string table's tests: a small table in which a language lacks texts, generated into its own
# namespace, and the paths the tests need to run the generator on tables of their own.
if(ZARN_BUILD_TESTS)
  set(ZARN_STRINGS_FIXTURE ${CMAKE_SOURCE_DIR}/tests/i18n/fixtures/fallback_strings.tsv)
  set(ZARN_STRINGS_FIXTURE_OUT ${CMAKE_BINARY_DIR}/generated/i18n_fixture)
  add_custom_command(
    OUTPUT ${ZARN_STRINGS_FIXTURE_OUT}/strings_gen.h ${ZARN_STRINGS_FIXTURE_OUT}/strings_gen.cpp
    COMMAND ${Python3_EXECUTABLE} ${ZARN_STRINGS_GENERATOR} --namespace fixture --allow-missing-texts
            ${ZARN_STRINGS_FIXTURE} ${ZARN_STRINGS_FIXTURE_OUT}
    DEPENDS ${ZARN_STRINGS_FIXTURE} ${ZARN_STRINGS_GENERATOR}
    COMMENT "Generating the string trees of the test table"
    VERBATIM)
  add_library(zarn_strings_fixture STATIC EXCLUDE_FROM_ALL
              ${ZARN_STRINGS_FIXTURE_OUT}/strings_gen.h ${ZARN_STRINGS_FIXTURE_OUT}/strings_gen.cpp)
  set_target_properties(zarn_strings_fixture PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_include_directories(zarn_strings_fixture PUBLIC ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(zarn_strings_fixture PUBLIC Qt6::Core zarn_warnings)
  target_compile_definitions(zarn_strings_fixture INTERFACE
    ZARN_PYTHON="${Python3_EXECUTABLE}"
    ZARN_GEN_STRINGS_SCRIPT="${ZARN_STRINGS_GENERATOR}")

  # The test targets are made later, under tests/: attach the fixture once the whole tree is read.
  function(zarn_strings_attach_fixture)
    if(TARGET i18n_tst_string_table)
      target_link_libraries(i18n_tst_string_table PRIVATE zarn_strings_fixture)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zarn_strings_attach_fixture)
endif()
