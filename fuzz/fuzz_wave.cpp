// Wave loader: any file is refused or read into PCM data that is a run of
// the file's own bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/sound/sound.h"

namespace {

// The loader reads a path; each run rewrites one file of this process.
const std::string& InputPath() {
    static const std::string path = "/tmp/fuzz_wave_" + std::to_string(::getpid()) + ".wav";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    WaveData w;
    if (LoadWave(path.c_str(), &w)) {
        if (!w.lpData || w.dwSize > size || w.wfx.wFormatTag != WAVE_FORMAT_PCM) std::abort();
        // The samples are a run of the file's own bytes.
        const std::boyer_moore_horspool_searcher find(w.lpData, w.lpData + w.dwSize);
        if (std::search(data, data + size, find) == data + size && w.dwSize) std::abort();
        FreeWave(&w);
        if (w.lpData) std::abort();
    } else if (w.lpData) {
        std::abort();
    }
    ::unlink(path.c_str());
    return 0;
}
