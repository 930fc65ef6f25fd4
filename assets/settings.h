// The settings files the game starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Built-in worlds and single stages the title offers (the stage files
// themselves come with the built-in stages).
constexpr int kBuiltInWorlds = 4;
constexpr int kBuiltInSingles = 8;

std::string SystemIniText();
std::vector<uint8_t> ConstructionBytes();

} // namespace assets
