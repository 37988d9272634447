# ktv_add_test(NAME name SOURCES ... LIBS ... [DB])
# A DB test is registered twice: once on SQLite and once on PostgreSQL
# (KTV_TEST_ENGINE tells the fixture which one to use).
function(ktv_add_test)
  cmake_parse_arguments(T "DB;GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ktvtestsupport Qt6::Test)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KTV_BIN_DIR}/tests)
  set(env "QT_QPA_PLATFORM=offscreen;KTV_BIN_DIR=${KTV_BIN_DIR};KTV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_DB)
    add_test(NAME ${T_NAME}_sqlite COMMAND ${T_NAME})
    set_tests_properties(${T_NAME}_sqlite PROPERTIES ENVIRONMENT "${env};KTV_TEST_ENGINE=sqlite" TIMEOUT 600)
    add_test(NAME ${T_NAME}_pg COMMAND ${T_NAME})
    set_tests_properties(${T_NAME}_pg PROPERTIES ENVIRONMENT "${env};KTV_TEST_ENGINE=postgres" TIMEOUT 600)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  endif()
endfunction()

# ktv_loaded_library(target)
# A shared library that hosts load from the program folder and release after
# each call: only its exports are visible, the static libraries it links stay
# its own, and nothing keeps it in memory once released.
function(ktv_loaded_library name)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${name} PRIVATE -fno-gnu-unique)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
