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
  # Each suite runs in a process of its own: a position-dependent executable starts in half the
  # time (no relative relocations to apply), which adds up over the whole test set.
  target_link_options(${name} PRIVATE -no-pie)
  # One ctest test per suite, written after each link and read by ctest.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -D OUT=${suites} -P ${PROJECT_SOURCE_DIR}/cmake/QuelvarisSuites.cmake
    BYPRODUCTS ${suites} VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
       "else()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
