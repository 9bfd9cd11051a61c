# One interface target carries the language level, warnings and Qt defines for every target.
add_library(hefeng_common INTERFACE)
target_compile_features(hefeng_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(hefeng_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers -Wno-restrict)
if(HEFENG_WERROR)
  target_compile_options(hefeng_common INTERFACE -Werror)
endif()
target_compile_definitions(hefeng_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)
