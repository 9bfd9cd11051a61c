target_sources(hefeng-cli PRIVATE screening_cli.cpp)
if(HEFENG_GUI)
  target_sources(hefeng_gui PRIVATE register_screening_screens.cpp)
endif()
