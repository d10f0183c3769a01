# Generated data compiled into the App library (included by src/CMakeLists.txt).
include("${CMAKE_SOURCE_DIR}/tools/pinyin-gen/pinyin-table.cmake")
