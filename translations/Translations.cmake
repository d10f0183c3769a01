# UI translations: translations/oratelle_<lang>.ts (Qt Linguist) compiled by lrelease and
# embedded into the core library under :/i18n/ (every program that shows a text links it).
# Included from src/CMakeLists.txt once every area is declared.
#
#   cmake --build build --target update_translations   # lupdate: new texts into every .ts file
#
# The ctest check `translations_complete` fails while a .ts file lacks a finished translation
# of a text in the code.
set(ORATELLE_TS_FILES
  "${CMAKE_SOURCE_DIR}/translations/oratelle_zh_CN.ts"
  "${CMAKE_SOURCE_DIR}/translations/oratelle_zh_TW.ts"
  "${CMAKE_SOURCE_DIR}/translations/oratelle_ja.ts"
  CACHE INTERNAL "")
file(GLOB ORATELLE_HOST_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/host/*.cpp" "${CMAKE_SOURCE_DIR}/host/*.h")
get_property(ORATELLE_AREA_SOURCES GLOBAL PROPERTY ORATELLE_SOURCES)
set(ORATELLE_TRANSLATED_SOURCES ${ORATELLE_AREA_SOURCES} ${ORATELLE_HOST_SOURCES})
list(SORT ORATELLE_TRANSLATED_SOURCES)
# No line numbers in the .ts files: they would change with every edit of a source.
set(ORATELLE_LUPDATE_OPTIONS -locations none -no-obsolete CACHE INTERNAL "")

qt_add_translations(core
  TS_FILES ${ORATELLE_TS_FILES}
  SOURCES ${ORATELLE_TRANSLATED_SOURCES}
  INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/src"
  LUPDATE_OPTIONS ${ORATELLE_LUPDATE_OPTIONS}
  RESOURCE_PREFIX "/i18n")

# The same sources for the check, one per line, as lupdate reads a list file.
list(JOIN ORATELLE_TRANSLATED_SOURCES "\n" _oratelle_source_lines)
file(WRITE "${CMAKE_BINARY_DIR}/translations/sources.lst" "-I${CMAKE_SOURCE_DIR}/src\n${_oratelle_source_lines}\n")
set(ORATELLE_TRANSLATION_SOURCES_LIST "${CMAKE_BINARY_DIR}/translations/sources.lst" CACHE INTERNAL "")
