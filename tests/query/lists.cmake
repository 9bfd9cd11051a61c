# Tests of the lists, the result list and the query screen (hefeng_add_test).
hefeng_add_test(lists_tests SOURCES lists_test.cpp lists_cli_test.cpp beijing_lists_test.cpp ${CMAKE_SOURCE_DIR}/tests/chart/store_builder.cpp)
if(HEFENG_GUI)
  hefeng_add_test(query_screen_tests GUI SOURCES query_screen_test.cpp ${CMAKE_SOURCE_DIR}/tests/chart/store_builder.cpp)
endif()
