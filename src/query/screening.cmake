target_sources(hefeng-cli PRIVATE screening_cli.cpp)
if(HEFENG_GUI)
  target_sources(hefeng_gui PRIVATE register_screening_screens.cpp)
endif()
target_sources(hefeng_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/formula_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/condition_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screening_run.cpp)
