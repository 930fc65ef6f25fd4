# CP932 <-> UTF-8 through glibc's iconv.
game_library(host_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/cp932.cpp)
