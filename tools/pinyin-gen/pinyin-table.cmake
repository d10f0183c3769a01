# Chinese-to-pinyin table of the language library, generated at build time.
# Data source: Unihan_Readings.txt of Debian's unicode-data package (Unicode, Inc.,
# licence Unicode-DFS-2016); the generator keeps the first reading of each
# character of U+4E00..U+9FFF without tones. The licence notice, marked as
# modified, is written beside the generated table and into the build's asset
# licences folder.
set(PINYIN_PYTHON /usr/bin/python3)
set(PINYIN_SOURCE /usr/share/unicode/Unihan_Readings.txt.bz2)
set(PINYIN_NOTICE "${CMAKE_SOURCE_DIR}/tools/pinyin-gen/notices/Unicode-DFS-2016.txt")
set(PINYIN_GENERATOR "${CMAKE_SOURCE_DIR}/tools/pinyin-gen/gen_pinyin_table.py")
set(PINYIN_OUT_DIR "${CMAKE_BINARY_DIR}/generated/language")
set(PINYIN_TABLE "${PINYIN_OUT_DIR}/PinyinTable.cpp")
set(PINYIN_LICENSE "${PINYIN_OUT_DIR}/PinyinTable-LICENSE.txt")

if(NOT EXISTS "${PINYIN_SOURCE}")
  message(FATAL_ERROR "${PINYIN_SOURCE} is missing: install the unicode-data package (scripts/install-deps.sh)")
endif()

add_custom_command(
  OUTPUT "${PINYIN_TABLE}" "${PINYIN_LICENSE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PINYIN_OUT_DIR}"
  COMMAND ${PINYIN_PYTHON} "${PINYIN_GENERATOR}" "${PINYIN_SOURCE}" "${PINYIN_NOTICE}" "${PINYIN_TABLE}"
          "${PINYIN_LICENSE}"
  COMMAND ${CMAKE_COMMAND} -E copy "${PINYIN_LICENSE}" "${CMAKE_BINARY_DIR}/assets/licenses/unihan-pinyin-LICENSE.txt"
  DEPENDS "${PINYIN_GENERATOR}" "${PINYIN_SOURCE}" "${PINYIN_NOTICE}"
  COMMENT "Generating the pinyin table from Unihan_Readings.txt"
  VERBATIM)
target_sources(language PRIVATE "${PINYIN_TABLE}")
