# qv_library(name [DIRS d1 d2 ...] [FILES f1 ...] [EXCLUDE sub1 ...] DEPS lib...)
# A subsystem library made from every .cpp in the listed folders and the listed files (relative
# to the current source dir), less those below the EXCLUDE folders or named as EXCLUDE files
# (libraries of their own).
function(qv_library name)
  cmake_parse_arguments(QV "" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${QV_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  foreach(x ${QV_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${x}(/|$)")
  endforeach()
  foreach(f ${QV_FILES})
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${QV_DEPS})
endfunction()

# qv_test_suite(name DIR dir DEPS lib...)
# One GoogleTest program per test folder.
function(qv_test_suite name)
  cmake_parse_arguments(QV "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${QV_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/fixtures/LsanSuppressions.cpp)
  target_link_libraries(${name} PRIVATE ${QV_DEPS} qv_testsupport GTest::gtest_main GTest::gmock)
  # Every test runs in a process of its own: a position-dependent executable starts in half the
  # time (no relative relocations to apply), which adds up over the whole test set.
  target_link_options(${name} PRIVATE -no-pie)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
