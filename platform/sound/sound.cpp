/*
 * Loads PCM wave files into mixer buffers and plays them as groups, each holding several buffers
 * of one sound so that plays can overlap. LoadWave reads a file, DSCreateBufferFromFile turns it
 * into a buffer, and DSPlay takes a group's buffers in turn. DS_Init comes first: without the
 * output, creating buffers or groups answers true and does nothing, and playing answers 0. Without
 * an audio device, DSHeadlessTick renders the mix by the host's clock and DSTakeMix hands it over.
 * DS_Release frees the groups before it lets go of the output.
 */
#include "platform/sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "host/codec/bytes.h"
#include "host/core/host.h"
#include "host/fs/path.h"
#include "platform/sound/sound_internal.h"

SoundGroup g_SoundGroup[SOUND_GROUP_COUNT];

// The module's device: the audio output, null until DS_Init.
static std::shared_ptr<host::audio::AudioSystem> g_lpDS;

// The headless mix: host time at DS_Init, frames rendered since, and the
// last minute of it kept for DSTakeMix.
static uint64_t g_mixStartMs = 0;
static uint64_t g_mixFrames = 0;
static std::vector<int16_t> g_mixKept;

namespace sound_internal {
// Hands out shared ownership: the music keeps its own reference, so the output can outlive
// DS_Release until MidiDisable drops it.
std::shared_ptr<host::audio::AudioSystem> Output() { return g_lpDS; }
} // namespace sound_internal

using sound_internal::DebugLine;

// --- LoadWave ----------------------------------------------------------------------

namespace {

// Sample data larger than this is refused before it is allocated.
constexpr uint32_t kMaxWaveData = 256u << 20;

struct ChunkHeader {
    char id[4];
    uint32_t size;
    long data; // file offset of the chunk's data
};

// On success the file position is at the chunk's data, which LoadWave relies on to read the form
// type without another seek.
bool ReadHeader(std::FILE* f, long at, ChunkHeader& h) {
    uint8_t b[8];
    if (std::fseek(f, at, SEEK_SET) != 0 || std::fread(b, 1, 8, f) != 8) return false;
    std::memcpy(h.id, b, 4);
    h.size = host::codec::GetLe32(b + 4);
    h.data = at + 8;
    return true;
}

// Finds the chunk `id` among the chunks from `at` to `end` (chunks are
// word-aligned), as a descent into the parent chunk does.
bool FindChunk(std::FILE* f, long at, long end, const char* id, ChunkHeader& out) {
    while (at + 8 <= end) {
        if (!ReadHeader(f, at, out)) return false;
        if (std::memcmp(out.id, id, 4) == 0) return true;
        // An odd size is followed by one pad byte: data at 20 with size 5 puts the next header at
        // 26.
        long next = out.data + static_cast<long>(out.size) + (out.size & 1);
        // Each step must move forward or the loop might not end. Where long has 32 bits, a size of
        // 0xFFFFFFF8 becomes -8 and leads back to the same header.
        if (next <= at) return false;
        at = next;
    }
    return false;
}

} // namespace

// On success the caller owns lpData and gives it back with FreeWave. On failure wave is left as it
// was.
bool LoadWave(const char* file, WaveData* wave) {
    if (!file || !wave) return false;
    std::FILE* f = host::fs::OpenRegularFileForRead(file);
    if (!f) return false;
    bool ok = false;
    // Runs once; a break from any failed step leads to the single fclose below.
    do {
        if (std::fseek(f, 0, SEEK_END) != 0) break;
        long fileSize = std::ftell(f);
        // 12 bytes are the smallest start of a wave file: an 8-byte chunk header and the 4-byte
        // form type.
        if (fileSize < 12) break;

        // The RIFF chunk of form "WAVE", among the file's top-level chunks.
        long at = 0;
        ChunkHeader riff;
        bool found = false;
        while (at + 12 <= fileSize && ReadHeader(f, at, riff)) {
            char form[4];
            if (std::memcmp(riff.id, "RIFF", 4) == 0 && std::fread(form, 1, 4, f) == 4 &&
                std::memcmp(form, "WAVE", 4) == 0) {
                found = true;
                break;
            }
            long next = riff.data + static_cast<long>(riff.size) + (riff.size & 1);
            if (next <= at) break;
            at = next;
        }
        if (!found) break;
        // This end comes from the header and may lie past the real end of the file; reads there
        // fail and end the search.
        long riffEnd = riff.data + static_cast<long>(riff.size);

        ChunkHeader fmt;
        // The 4 bytes skipped are the form type, which stands before the first inner chunk.
        if (!FindChunk(f, riff.data + 4, riffEnd, "fmt ", fmt)) break;
        // The limit also keeps the read below within the 18 bytes of b.
        if (fmt.size > 18) break; // larger formats (the extensible one) are refused
        uint8_t b[18] = {};
        if (std::fseek(f, fmt.data, SEEK_SET) != 0 || std::fread(b, 1, fmt.size, f) != fmt.size) break;
        // A shorter format chunk leaves the fields past it zero.
        host::codec::ByteReader in(b, sizeof b);
        WaveFormat wfx;
        wfx.wFormatTag = in.U16();
        wfx.nChannels = in.U16();
        wfx.nSamplesPerSec = in.U32();
        wfx.nAvgBytesPerSec = in.U32();
        wfx.nBlockAlign = in.U16();
        wfx.wBitsPerSample = in.U16();
        wfx.cbSize = in.U16();
        if (wfx.wFormatTag != WAVE_FORMAT_PCM) break;

        // After "fmt ": the "data" chunk.
        ChunkHeader data;
        // The search starts behind the format chunk, so a data chunk placed before it is not
        // found.
        long afterFmt = fmt.data + static_cast<long>(fmt.size) + (fmt.size & 1);
        if (!FindChunk(f, afterFmt, riffEnd, "data", data)) break;
        // The size is checked against the file before anything is allocated.
        if (data.size > kMaxWaveData || data.size > static_cast<unsigned long>(fileSize - data.data)) break;
        // At least one byte is asked for, because malloc(0) may return null, which would look like
        // a lack of memory.
        uint8_t* p = static_cast<uint8_t*>(std::malloc(data.size ? data.size : 1));
        if (!p) break;
        if (std::fseek(f, data.data, SEEK_SET) != 0 || std::fread(p, 1, data.size, f) != data.size) {
            std::free(p);
            break;
        }
        wave->wfx = wfx;
        wave->lpData = p;
        wave->dwSize = data.size;
        ok = true;
    } while (false);
    std::fclose(f);
    return ok;
}

void FreeWave(WaveData* wave) {
    if (!wave) return;
    // Free accepts null and the pointer is cleared after it, so a second call does nothing. The
    // format and size keep their values.
    std::free(wave->lpData);
    wave->lpData = nullptr;
}

// --- the device ------------------------------------------------------------------------

bool DS_Init(SoundWindow, int rate, int bits, int channels) {
    // A second call keeps the running output and its buffers.
    if (g_lpDS) return true;
    // Without an audio device (the headless host) the mix is rendered on demand.
    bool real = host::Installed() && host::Get().HasAudioDevice();
    try {
        g_lpDS = host::audio::AudioSystem::Create(real);
    } catch (const std::bad_alloc&) {
        DebugLine("DIRECTSOUNDCREATE_ERR!");
        return false;
    }
    host::audio::AudioSystem& a = *g_lpDS;
    g_mixStartMs = host::Installed() ? host::Get().NowMs() : 0;
    g_mixFrames = 0;
    g_mixKept.clear();
    // The format asked for is the primary buffer's; its result was never
    // looked at. The mix runs at the device's own rate.
    (void)rate;
    (void)bits;
    (void)channels;
    // A missing device is not a failure: it is reported only where the host claimed to have one,
    // and the answer is still true.
    if (real && !a.HasDevice())
        sound_internal::ReportLine("Sound : no audio device (%s), the game runs silent", a.DeviceError().c_str());
    return true;
}

void DS_Release() {
    if (!g_lpDS) return;
    // The groups go first, because their buffers can be given back only while the mixer is
    // reachable through g_lpDS.
    for (SoundGroup& g : g_SoundGroup) DSReleaseBufferGroup(&g);
    g_lpDS.reset();
    g_mixKept.clear();
    g_mixKept.shrink_to_fit();
}

uint32_t DSMixRate() { return g_lpDS ? g_lpDS->GetMixer().Rate() : 0; }
int DSMixChannels() { return g_lpDS ? g_lpDS->GetMixer().Channels() : 0; }
bool DSHasDevice() { return g_lpDS && g_lpDS->HasDevice(); }

void DSRenderMix(int16_t* out, size_t frames) {
    // Without an output the caller's buffer is left untouched.
    if (g_lpDS) g_lpDS->Render(out, frames);
}

void DSHeadlessTick() {
    if (!g_lpDS || g_lpDS->HasDevice() || !host::Installed()) return;
    const uint64_t rate = g_lpDS->GetMixer().Rate();
    const size_t channels = static_cast<size_t>(g_lpDS->GetMixer().Channels());
    uint64_t now = host::Get().NowMs();
    // Counted from the start, not from the last tick, so rounding does not add up: at a rate of
    // 44100, 500 ms make 22050 frames due.
    uint64_t due = now > g_mixStartMs ? (now - g_mixStartMs) * rate / 1000 : 0;
    if (due <= g_mixFrames) return;
    // A long jump of the virtual clock renders its last ten seconds only.
    uint64_t todo = due - g_mixFrames;
    // At a rate of 44100, a jump of 60 seconds renders 441000 frames instead of 2646000.
    if (todo > rate * 10) todo = rate * 10;
    // Set to the frames due, not to those rendered, so what a long jump skipped is not made up on
    // the next tick.
    g_mixFrames = due;
    // Counted in samples, not frames: a minute of stereo at 44100 is 5292000 values. The oldest
    // are erased past that.
    const size_t keep = static_cast<size_t>(rate * 60) * channels;
    size_t at = g_mixKept.size();
    g_mixKept.resize(at + static_cast<size_t>(todo) * channels);
    g_lpDS->Render(g_mixKept.data() + at, static_cast<size_t>(todo));
    if (g_mixKept.size() > keep)
        g_mixKept.erase(g_mixKept.begin(), g_mixKept.begin() + static_cast<std::ptrdiff_t>(g_mixKept.size() - keep));
}

void DSTakeMix(std::vector<int16_t>& out) {
    // The caller's old content is replaced. The frame count stays, so the next tick continues
    // where this mix ended.
    out = std::move(g_mixKept);
    g_mixKept.clear();
}

// --- groups ----------------------------------------------------------------------------

bool DSCreateBufferGroup(SoundGroup* groups, const WaveTableEntry* table) {
    if (!g_lpDS) return true;
    for (int i = 0; i < SOUND_GROUP_COUNT; ++i) {
        // A group that already has its array is skipped, so a repeated call does not load it again
        // or lose its pointer.
        if (groups[i].lpBuffer) continue;
        if (!DSCreateBufferGropeFromFile(&groups[i], table[i].szFile, table[i].nCount, table[i].nVolume)) {
            DebugLine("DSCreateBufferGropeFromFile" "\x8E\xB8\x94\x73\x81\x49"); // 失敗！
            return false;
        }
    }
    return true;
}

bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* file, int count, int volume) {
    if (!g_lpDS) return true;
    // Clears the pointer without freeing it, so a group passed in must not hold buffers.
    std::memset(group, 0, sizeof *group);
    if (count < 1) count = 1;
    group->lpBuffer = new (std::nothrow) SoundBuffer[count]();
    if (!group->lpBuffer) {
        DebugLine("%s" "\x82\xCC\x83\x81\x83\x82\x83\x8A\x8A\x6D\x95\xDB\x8E\xB8\x94\x73\x81\x49", file); // のメモリ確保失敗！
        return false;
    }
    if (!DSCreateBufferFromFile(&group->lpBuffer[0], file)) return false;
    // Only buffer 0 is loaded from the file; the others are duplicates of it.
    for (int j = 1; j < count; ++j) {
        if (!DSDuplicateBuffer(&group->lpBuffer[j], group->lpBuffer[0])) {
            // のメモリ共用バッファの生成失敗！
            DebugLine("%s" "\x82\xCC\x83\x81\x83\x82\x83\x8A\x8B\xA4\x97\x70\x83\x6F\x83\x62\x83\x74\x83\x40\x82\xCC"
                      "\x90\xB6\x90\xAC\x8E\xB8\x94\x73\x81\x49", file);
            return false;
        }
    }
    // Set only when all buffers exist, since DSPlay and DSSetVolume refuse a group with count 0.
    // It must also come before the volume loop, whose index is checked against it.
    group->nCount = count;
    std::snprintf(group->szName, sizeof group->szName, "%s", file);
    if (volume != 0)
        for (int j = 0; j < count; ++j) DSSetVolume(group, j, volume, 0);
    return true;
}

void DSReleaseBufferGroup(SoundGroup* group) {
    if (!group || !group->lpBuffer) return;
    if (g_lpDS) {
        host::audio::Mixer& m = g_lpDS->GetMixer();
        // The duplicates go before buffer 0, which they were made from.
        for (int j = 1; j < group->nCount; ++j) m.ReleaseBuffer(group->lpBuffer[j]);
        m.ReleaseBuffer(group->lpBuffer[0]);
    }
    delete[] group->lpBuffer;
    group->lpBuffer = nullptr;
    group->nCount = 0;
    group->nNext = 0;
}

bool DSCreateBufferFromFile(SoundBuffer* ppBuffer, const char* file) {
    if (!g_lpDS) return true;
    WaveData wave;
    if (!LoadWave(file, &wave)) {
        DebugLine("%s" "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49", file); // 読み込み失敗！
        return false;
    }
    // The buffer takes the file's own format; one it cannot play (or no
    // whole frame of data) is refused as the device would.
    const WaveFormat& w = wave.wfx;
    host::audio::PcmFormat pf;
    pf.rate = w.nSamplesPerSec;
    pf.bits = w.wBitsPerSample;
    pf.channels = w.nChannels;
    int id = 0;
    // The block size must match the format: 16-bit stereo needs 2 * (16 / 8) = 4 bytes. Otherwise
    // id stays 0 and the file is refused.
    if (host::audio::IsPlayableFormat(pf) && w.nBlockAlign == w.nChannels * (w.wBitsPerSample / 8))
        id = g_lpDS->GetMixer().CreateBuffer(pf, wave.lpData, wave.dwSize);
    // Freed before id is tested, so both outcomes release the file's data.
    FreeWave(&wave);
    if (!id) {
        DebugLine("%s" "\x90\xB6\x90\xAC\x8E\xB8\x94\x73\x81\x49", file); // 生成失敗！
        return false;
    }
    *ppBuffer = id;
    return true;
}

bool DSDuplicateBuffer(SoundBuffer* ppOut, SoundBuffer source) {
    if (!g_lpDS) return true;
    int id = g_lpDS->GetMixer().DuplicateBuffer(source);
    if (!id) return false;
    *ppOut = id;
    return true;
}

// --- playing ---------------------------------------------------------------------------

int DSPlay(SoundGroup* group, uint32_t flags) {
    if (!g_lpDS || !group || !group->lpBuffer || group->nCount <= 0) return 0;
    // An index outside the group starts again at 0, so the access below stays in range.
    if (group->nNext < 0 || group->nNext >= group->nCount) group->nNext = 0;
    host::audio::Mixer& m = g_lpDS->GetMixer();
    SoundBuffer b = group->lpBuffer[group->nNext];
    // The buffer may still be sounding from an earlier turn, so it is stopped and rewound. With
    // three buffers, the fourth play restarts the first.
    m.Stop(b);
    m.SetPosition(b, 0);
    m.Play(b, (flags & DSBPLAY_LOOPING) != 0);
    group->nNext = (group->nNext + 1) % group->nCount;
    return 1;
}

int DSSetVolume(SoundGroup* group, int index, int volume, int bRelative) {
    if (!g_lpDS || !group || !group->lpBuffer || index < 0 || index >= group->nCount) return 0;
    host::audio::Mixer& m = g_lpDS->GetMixer();
    SoundBuffer b = group->lpBuffer[index];
    // Held in 64 bits so that adding the current volume cannot overflow before the clamp.
    int64_t v = volume;
    if (bRelative == 1) {
        int32_t now = 0;
        m.GetVolume(b, now);
        v += now;
    }
    // The answer is the volume after clamping, which may differ from the one asked for.
    int set = static_cast<int>(std::clamp<int64_t>(v, host::audio::kVolumeMin, host::audio::kVolumeMax));
    m.SetVolume(b, set);
    return set;
}

int DSGetVolume(SoundGroup* group, int index) {
    // A bad group or index also answers 0, which a caller cannot tell from a real volume of 0.
    if (!g_lpDS || !group || !group->lpBuffer || index < 0 || index >= group->nCount) return 0;
    int32_t v = 0;
    g_lpDS->GetMixer().GetVolume(group->lpBuffer[index], v);
    return v;
}

void DSPlayCursorSoundDir(uint16_t wDir, int flags, int soundNo) {
    if (soundNo < 0 || soundNo >= SOUND_GROUP_COUNT) return;
    // Flag 1 listens to left and right, flag 2 to up and down. A diagonal such as wDir 5 with
    // flags 3 passes both tests and plays twice, taking two turns of the group.
    if ((flags & 1) && (wDir & (1 | 2))) DSPlay(&g_SoundGroup[soundNo], 0);
    if ((flags & 2) && (wDir & (4 | 8))) DSPlay(&g_SoundGroup[soundNo], 0);
}
