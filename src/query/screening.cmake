target_sources(hefeng-cli PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screening_cli.cpp)
target_sources(hefeng_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/formula_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/condition_eval.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screening_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signal_formula.cpp)
if(HEFENG_GUI)
  target_sources(hefeng_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/register_screening_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screening_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/search_notice_screen.cpp)
endif()
