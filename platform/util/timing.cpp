#include "platform/util/timing.h"

#include <cstdio>

#include "host/core/host.h"

namespace {

// Elapsed time from `since` to `now` on the wrapping 32-bit clock.
inline uint32_t Since(uint32_t now, uint32_t since) { return now - since; }

struct Gate {
    bool started = false;
    uint32_t dwNext = 0;
    uint32_t dwLast = 0;
} g_gate;

struct Pacer {
    bool started = false;
    uint32_t dwTime_OneSec = 0;
    uint32_t nFrameCt_OneSec = 0;
    uint32_t nRunFps = 0;  // the rate the current run is scheduled for
    uint32_t ringA[16] = {}, ringB[16] = {};
    int idxA = 0, idxB = 0;
    uint32_t aveA = 0, aveB = 0;
    int bOverlay = 1;
} g_pacer;

struct Fps {
    bool started = false;
    uint32_t dwStart = 0;
    uint32_t nCount = 0;
    uint32_t nLast = 0;
    uint32_t dwLastCall = 0;
} g_fps;

uint32_t g_nCountFrames = 0;
uint32_t g_dwElapsedMark = 0;
uint32_t g_dwElapsed = 1;

bool g_bD3DActive = false;
FrameWaitTextHook g_textHook = nullptr;

} // namespace

bool TickGate(uint32_t n) {
    if (n == 0) return true;
    uint32_t now = host::timeGetTime();
    if (!g_gate.started) {
        g_gate.started = true;
        g_gate.dwNext = now;
    }
    g_gate.dwLast = now;
    // "now before the opening time", safe across the clock's wrap.
    if (static_cast<int32_t>(now - g_gate.dwNext) < 0) return false;
    g_gate.dwNext = now + 1000 / n;
    return true;
}

bool FrameWait(uint32_t fps, int bStats, void* fontSD) {
    if (!g_bD3DActive || fps == 0) return true;
    Pacer& p = g_pacer;
    if (bStats && fontSD && p.bOverlay == 1) {
        p.bOverlay = 0;
        p.ringA[p.idxA++] = GetElapsedTime(0);
        p.ringB[p.idxB++] = GetFPS(0);
        if (p.idxA == 16) {
            p.idxA = 0;
            uint32_t s = 0;
            for (uint32_t v : p.ringA) s += v;
            p.aveA = s >> 4;
        }
        if (p.idxB == 16) {
            p.idxB = 0;
            uint32_t s = 0;
            for (uint32_t v : p.ringB) s += v;
            p.aveB = s >> 4;
        }
    }
    uint32_t now = host::timeGetTime();
    // A new rate starts a new run at once: the count of a run at another
    // rate says nothing about this one's schedule.
    if (!p.started || fps != p.nRunFps) {
        p.started = true;
        p.nRunFps = fps;
        p.nFrameCt_OneSec = 0;
        p.dwTime_OneSec = now;
    }
    double period = 1000.0 / fps;
    double due = p.nFrameCt_OneSec * period;
    double elapsed = static_cast<double>(Since(now, p.dwTime_OneSec));
    if (elapsed < due) return false;
    // The run ends after fps frames, or when this frame comes after the
    // whole run's time (a stall): the frames it missed are not made up.
    ++p.nFrameCt_OneSec;
    if (p.nFrameCt_OneSec >= fps || elapsed >= fps * period) {
        p.nFrameCt_OneSec = 0;
        p.dwTime_OneSec = now;
    }
    if (bStats && fontSD) {
        char text[128];
        std::snprintf(text, sizeof text, "FPS-Ave %u(%u)\ndwTime_OneSec %u\nnFrameCt_OneSec %u", p.aveB, p.aveA,
                      p.dwTime_OneSec, p.nFrameCt_OneSec);
        if (g_textHook) g_textHook(fontSD, 0, 16, text);
        p.bOverlay = 1;
    }
    return true;
}

uint32_t GetFPS(int bCount) {
    uint32_t now = host::timeGetTime();
    if (!g_fps.started) {
        g_fps.started = true;
        g_fps.dwStart = now;
    }
    g_fps.dwLastCall = now;
    if (!bCount) return g_fps.nLast;
    if (Since(now, g_fps.dwStart) < 1000) {
        ++g_fps.nCount;
        return g_fps.nLast;
    }
    g_fps.nLast = g_fps.nCount;
    g_fps.nCount = 0;
    g_fps.dwStart = now;
    return g_fps.nLast;
}

void RestartFPSCount() {
    g_fps.started = true;
    g_fps.dwStart = host::timeGetTime();
    g_fps.nCount = 0;
}

bool CountFrames(int mode, uint32_t n) {
    if (mode == 0) {
        g_nCountFrames = 0;
        return false;
    }
    if (mode == 2) return g_nCountFrames == 0;
    if (++g_nCountFrames == n) {
        g_nCountFrames = 0;
        return true;
    }
    return false;
}

uint32_t GetElapsedTime(int bMeasure) {
    if (bMeasure) g_dwElapsed = host::timeGetTime() - g_dwElapsedMark;
    return g_dwElapsed;
}

void SetFrameWaitD3DActive(bool active) { g_bD3DActive = active; }
void SetFrameWaitTextHook(FrameWaitTextHook hook) { g_textHook = hook; }

void ResetFrameTiming() {
    g_gate = Gate{};
    g_pacer = Pacer{};
    g_fps = Fps{};
    g_nCountFrames = 0;
    g_dwElapsedMark = 0;
    g_dwElapsed = 1;
}
