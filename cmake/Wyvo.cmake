# wyvo_library(<target> [DEPS <targets...>] [TEST_DEPS <targets...>])
#
# Makes one library from the .cpp files of the calling folder (headers sit beside them) and,
# when tests/<same folder> holds sources, one GoogleTest program from all of them.
# Sources are globbed, so adding a file needs no edit here.
function(wyvo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(WYVO_BUILD_TESTS)
    file(GLOB test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
    if(test_sources)
      string(REPLACE "/" "_" test_name "${rel}")
      set(test_target test_${test_name})
      add_executable(${test_target} ${test_sources})
      target_link_libraries(${test_target} PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock
                            GTest::gtest_main Threads::Threads)
      target_include_directories(${test_target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/${rel})
      target_compile_definitions(${test_target} PRIVATE WYVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                 WYVO_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
      gtest_discover_tests(${test_target} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                           PROPERTIES TIMEOUT 300 LABELS "${rel}")
    endif()
  endif()
endfunction()
