# Writes one ctest test per GoogleTest suite of a test program (run after each link).
# A suite runs in one process: the program starts once for all its tests, not once per test.
# A suite whose name holds RunsAlone runs with no other test beside it.
# The software OpenGL draws in the calling thread and keeps no shader cache: the leak check at
# exit stops every thread of the process, and a driver thread caught starting or ending there
# has crashed it.
# In: EXE (the test program), WORKDIR (where its tests run), OUT (the file to write).
execute_process(COMMAND ${EXE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKDIR}
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed: ${status}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start at the margin and end with '.', maybe followed by a type comment.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND script
           "add_test([=[${suite}]=] [==[${EXE}]==] [=[--gtest_filter=${suite}.*]=])\n"
           "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]\n"
           "  ENVIRONMENT [=[LP_NUM_THREADS=0;MESA_SHADER_CACHE_DISABLE=true]=])\n")
    # A suite named ...RunsAlone... needs the machine's memory to itself.
    if(suite MATCHES "RunsAlone")
      string(APPEND script "set_tests_properties([=[${suite}]=] PROPERTIES RUN_SERIAL TRUE)\n")
    endif()
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL script)
  file(WRITE ${OUT} "${script}")
endif()
