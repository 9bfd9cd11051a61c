# Tests of formulas, conditions and the screening run (hefeng_add_test).
hefeng_add_test(screening_tests SOURCES
  formula_record_test.cpp
  formula_messages_test.cpp
  condition_eval_test.cpp
  screening_run_test.cpp
  carried_index_test.cpp
  screening_cli_test.cpp)
if(HEFENG_GUI)
  hefeng_add_test(screening_screen_tests SOURCES screening_screen_test.cpp GUI)
endif()
