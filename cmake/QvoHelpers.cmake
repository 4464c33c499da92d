# qvo_add_library(NAME DEPS...): one static library per source folder, built from the
# folder's .cc files. Layering is enforced by linking only the folders named in DEPS.
function(qvo_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QVO_WARNINGS})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# qvo_add_test(NAME DEPS...): one GoogleTest binary from the current test folder's
# *_test.cc files, registered test by test with CTest.
function(qvo_add_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${QVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock qvo_testsupport)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# qvo_add_program(NAME OUTPUT_NAME SOURCES... LIBS ...): a program of an installation, built
# into build/bin under its installed name (the CGI programs keep their ".exe" names).
function(qvo_add_program name output_name)
  cmake_parse_arguments(PROGRAM "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${PROGRAM_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output_name} SUFFIX ""
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${QVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${PROGRAM_LIBS})
  add_dependencies(programs ${name})
  # One process per request: the C++ runtime linked in saves resolving its symbols at
  # every start. The sanitizers need the shared runtime.
  if(NOT QVO_SANITIZE)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
