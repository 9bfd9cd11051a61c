target_sources(hefeng_core PRIVATE
  import_events.cpp
  list_export.cpp
  market_lists.cpp
  result_list.cpp
  watch_lists.cpp)
target_sources(hefeng-cli PRIVATE query_cli.cpp)
if(HEFENG_GUI)
  target_sources(hefeng_gui PRIVATE
    query_screen.cpp
    register_query_screens.cpp)
endif()
