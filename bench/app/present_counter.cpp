// Preloaded into the game by startup_bench: counts, into a shared file,
// the game's presented frames (each asks for the renderer's output size
// once) and the screen updates (the renderer's presents; a frame that
// shows the same picture again is not one), so the benchmark can take the
// CPU time per frame without a hook in the game. The file (named by
// STARTUP_BENCH_PRESENTS) holds the frame count, the update count, then
// the CLOCK_MONOTONIC times in nanoseconds of the first kTimes updates.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

struct SDL_Renderer;

namespace {

constexpr int kTimes = 64;

struct Shared {
    std::atomic<uint64_t> frames;
    std::atomic<uint64_t> updates;
    uint64_t times[kTimes];
};

Shared* Map() {
    const char* path = std::getenv("STARTUP_BENCH_PRESENTS");
    if (!path) return nullptr;
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    void* p = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<Shared*>(p);
}

Shared* Get() {
    static Shared* const shared = Map();
    return shared;
}

} // namespace

extern "C" int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    using Fn = int (*)(SDL_Renderer*, int*, int*);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "SDL_GetRendererOutputSize"));
    if (Shared* shared = Get()) shared->frames.fetch_add(1);
    return real ? real(renderer, w, h) : -1;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using Fn = void (*)(SDL_Renderer*);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (real) real(renderer);
    Shared* shared = Get();
    if (!shared) return;
    uint64_t n = shared->updates.fetch_add(1);
    if (n < kTimes) {
        timespec ts;
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        shared->times[n] = static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
    }
}
