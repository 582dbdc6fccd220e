# qv_library(name DIRS d1 d2 ... DEPS lib...)
# A subsystem library made from every .cpp in the listed folders (relative to the current source dir).
function(qv_library name)
  cmake_parse_arguments(QV "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${QV_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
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
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${QV_DEPS} qv_testsupport GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BUILD_DIR=${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()
