// Sound effects and music made by the generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Effect {
    const char* file;  // under the game folder, UTF-8
    std::vector<uint8_t> wav;
};
// The 31 effects in sound-number order: 22050 Hz, 8-bit unsigned, mono.
std::vector<Effect> MakeEffects();

struct Tune {
    std::string file;
    std::vector<uint8_t> smf;
    double seconds;  // length of one loop
};
std::vector<Tune> MakeTunes();

constexpr int kSampleRate = 22050;

} // namespace assets
