# TrueType text over FreeType and fontconfig.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
game_library(host_truetype SOURCES truetype.cpp DEPS PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
