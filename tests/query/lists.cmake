# Tests of the lists, the result list and the query screen (hefeng_add_test).
hefeng_add_test(lists_tests SOURCES lists_test.cpp ${CMAKE_SOURCE_DIR}/tests/chart/store_builder.cpp)
