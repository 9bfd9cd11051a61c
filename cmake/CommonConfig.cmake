# One interface target carries the language level, warnings and Qt defines for every target.
add_library(hefeng_common INTERFACE)
target_compile_features(hefeng_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(hefeng_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(hefeng_common INTERFACE -Wno-restrict)
endif()
if(HEFENG_WERROR)
  target_compile_options(hefeng_common INTERFACE -Werror)
endif()
target_compile_definitions(hefeng_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER)

# Sanitized builds (scripts/sanitize.sh): every finding stops the program with a report.
if(HEFENG_SANITIZE)
  target_compile_options(hefeng_common INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(hefeng_common INTERFACE -fsanitize=address,undefined)
endif()
# Coverage for libFuzzer in every library; only the targets under fuzz/ link the fuzzer itself.
if(HEFENG_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HEFENG_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(hefeng_common INTERFACE -fsanitize=fuzzer-no-link)
endif()
