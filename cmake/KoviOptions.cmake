# One INTERFACE target carries the language level, warnings and Qt strictness for every target.
add_library(kovi_options INTERFACE)
target_compile_features(kovi_options INTERFACE cxx_std_20)
target_compile_options(kovi_options INTERFACE -Wall -Wextra)
target_compile_definitions(kovi_options INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER
  KOVI_VERSION_STRING="${PROJECT_VERSION}"
  KOVI_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  KOVI_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  KOVI_VERSION_PATCH=${PROJECT_VERSION_PATCH})
# The error log's stack traces name file and line from the program's own line tables: builds
# without debug information keep those (-g1: functions and line numbers, no variables).
target_compile_options(kovi_options INTERFACE $<$<CONFIG:Release,MinSizeRel>:-g1>)
if(KOVI_SANITIZE)
  target_compile_options(kovi_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kovi_options INTERFACE -fsanitize=address,undefined)
endif()
if(KOVI_FUZZ)
  # Coverage for every library the fuzz targets link; the targets add the fuzzer's main.
  target_compile_options(kovi_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kovi_options INTERFACE -fsanitize=address,undefined)
endif()
