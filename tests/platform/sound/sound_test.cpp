/*
 * Builds wave files byte by byte, loads and plays them through the sound layer, and compares the
 * rendered samples, return values and log lines. Chunk, Fmt and Riff assemble the files; the
 * SoundTest fixture gives each test its own folder, collects the log in g_log and renders the mix
 * on demand. DS_Init has to come before loading for anything to sound, and TearDown releases the
 * layer after each test. Some tests fill the global g_SoundGroup table, and those that copy a
 * local group into it empty the slot again. The replaced allocation operators serve one test but
 * act on the whole program.
 */
#include "platform/sound/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/text/cp932.h"

// Counts the allocations of this test program, to show that triggers make
// none. Every plain form is replaced, so each pair matches.
static std::atomic<long> g_allocations{0};
static void* CountedAlloc(std::size_t n) noexcept {
    // Failed requests are counted too. A size of 0 is raised to 1, because malloc(0) may return
    // null while operator new must not do so on success.
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    // CountedAlloc answers null when memory runs out; this form turns that into an exception,
    // while the nothrow forms below pass the null on.
    throw std::bad_alloc();
}
// Goes through the plain form, so an array is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// All forms use free because every block here comes from malloc. Frees are not counted, so a block
// that is allocated and released again still shows in the counter.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF files store numbers. With Put32, 22050 (0x5622) becomes 22 56 00 00.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The default of declared means the true body size. Another value writes a header that disagrees
// with the bytes that follow.
void Chunk(Bytes& b, const char* id, const Bytes& body, uint32_t declared = 0xFFFFFFFF) {
    b.insert(b.end(), id, id + 4);
    Put32(b, declared == 0xFFFFFFFF ? static_cast<uint32_t>(body.size()) : declared);
    b.insert(b.end(), body.begin(), body.end());
    // Chunks start on even offsets. The pad byte is not part of the size: a body of 3 bytes
    // declares 3 and takes 4.
    if (body.size() & 1) b.push_back(0);
}
Bytes Fmt(uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits, size_t size) {
    Bytes f;
    Put16(f, tag);
    Put16(f, ch);
    Put32(f, rate);
    // Bytes per second, then below it bytes per frame: 16-bit mono at 44100 Hz gives 88200 and 2.
    Put32(f, rate * ch * bits / 8);
    Put16(f, static_cast<uint16_t>(ch * bits / 8));
    Put16(f, bits);
    while (f.size() < size) f.push_back(0);
    // The fields above fill 16 bytes. Sizes 18 and 40 only add zeros, which is enough to test how
    // the reader treats the length of the chunk.
    f.resize(size);
    return f;
}
Bytes Riff(const Bytes& inner) {
    // The WAVE mark belongs to the body, so the RIFF size includes its 4 bytes.
    Bytes body = {'W', 'A', 'V', 'E'};
    body.insert(body.end(), inner.begin(), inner.end());
    Bytes out;
    Chunk(out, "RIFF", body);
    return out;
}
Bytes Samples16(const std::vector<int16_t>& s) {
    Bytes b;
    for (int16_t v : s) Put16(b, static_cast<uint16_t>(v));
    return b;
}
// A 44100 Hz 16-bit mono wave (the mix rate, so it mixes sample for sample).
Bytes Wave16(const std::vector<int16_t>& s, size_t fmtSize = 16) {
    Bytes inner;
    Chunk(inner, "fmt ", Fmt(1, 1, 44100, 16, fmtSize));
    Chunk(inner, "data", Samples16(s));
    return Riff(inner);
}

std::vector<std::string> g_log;
void Sink(const char* line) { g_log.emplace_back(line); }

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's folders.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("h5_sound_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        g_log.clear();
        DSSetLogSink(&Sink);
    }
    void TearDown() override {
        // Released while the sink is still set, so that anything logged on the way out has
        // somewhere to go.
        DS_Release();
        DSSetLogSink(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::string Write(const std::string& name, const Bytes& b) {
        std::string p = (dir_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
        return p;
    }
    // Each call moves the mix on, so a second Render continues where the first stopped. The output
    // is interleaved and only the first channel is kept: with two channels that is samples 0, 2, 4
    // and so on.
    std::vector<int16_t> Render(size_t frames) {
        std::vector<int16_t> out(frames * DSMixChannels());
        DSRenderMix(out.data(), frames);
        std::vector<int16_t> left(frames);
        for (size_t i = 0; i < frames; ++i) left[i] = out[i * DSMixChannels()];
        return left;
    }
    std::filesystem::path dir_;
};

// Neighbouring samples differ, so a play that starts at the wrong place shows. Ramp(300, 10) runs
// from 100 to 3090 and Ramp(300, -7) from 100 to -1993, which leaves sums far from the 16-bit
// limits.
std::vector<int16_t> Ramp(size_t n, int16_t step) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(100 + step * static_cast<int>(i));
    return s;
}

} // namespace

TEST_F(SoundTest, LoadWaveTakesSixteenAndEighteenByteFormats) {
    for (size_t fmtSize : {16u, 18u}) {
        std::string p = Write("ok.wav", Wave16({1, -2, 3}, fmtSize));
        WaveData w;
        ASSERT_TRUE(LoadWave(p.c_str(), &w)) << fmtSize;
        EXPECT_EQ(w.wfx.wFormatTag, 1);
        EXPECT_EQ(w.wfx.nSamplesPerSec, 44100u);
        EXPECT_EQ(w.wfx.wBitsPerSample, 16);
        EXPECT_EQ(w.wfx.nBlockAlign, 2);
        ASSERT_EQ(w.dwSize, 6u);
        // The samples 1, -2, 3 are stored as 01 00 FE FF 03 00, so byte 2 is the low half of -2.
        EXPECT_EQ(w.lpData[2], 0xFE);
        FreeWave(&w);
        EXPECT_EQ(w.lpData, nullptr);
    }
    // Other chunks before "fmt " and between it and "data" are skipped,
    // odd sizes with their pad byte.
    Bytes inner;
    // Three bytes need a pad byte. A reader that skipped only the declared size would look for the
    // next chunk one byte too early.
    Chunk(inner, "LIST", {1, 2, 3});
    Chunk(inner, "fmt ", Fmt(1, 2, 22050, 8, 16));
    Chunk(inner, "fact", {0, 0, 0, 0});
    Chunk(inner, "data", {128, 128, 200, 50});
    WaveData w;
    ASSERT_TRUE(LoadWave(Write("extra.wav", Riff(inner)).c_str(), &w));
    EXPECT_EQ(w.wfx.nChannels, 2);
    EXPECT_EQ(w.dwSize, 4u);
    FreeWave(&w);
}

TEST_F(SoundTest, BadWaveFilesAreRefusedWithTheReadLine) {
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    auto with = [](const Bytes& fmt, bool data) {
        Bytes inner;
        Chunk(inner, "fmt ", fmt);
        if (data) Chunk(inner, "data", {1, 2, 3, 4});
        return Riff(inner);
    };
    Bytes truncated = Wave16({1, 2, 3, 4});
    // The header still declares 8 data bytes, but only 5 are left.
    truncated.resize(truncated.size() - 3);
    Bytes dataFirst;
    Chunk(dataFirst, "data", {1, 2});
    Chunk(dataFirst, "fmt ", Fmt(1, 1, 44100, 16, 16));
    Bytes notWave = Wave16({1});
    // Byte 8 follows the RIFF mark and its size, so this spoils the first letter of WAVE.
    notWave[8] = 'A';
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"fmt40.wav", with(Fmt(1, 1, 44100, 16, 40), true)},
        {"tag3.wav", with(Fmt(3, 1, 44100, 32, 18), true)},
        {"nodata.wav", with(Fmt(1, 1, 44100, 16, 16), false)},
        {"truncated.wav", truncated},
        {"datafirst.wav", Riff(dataFirst)},
        {"notwave.wav", notWave},
        {"empty.wav", {}},
    };
    for (const Case& c : cases) {
        std::string p = Write(c.name, c.bytes);
        WaveData w;
        EXPECT_FALSE(LoadWave(p.c_str(), &w)) << c.name;
        // Cleared after the direct LoadWave, so the one line expected below comes from loading the
        // group.
        g_log.clear();
        SoundGroup g{};
        EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, p.c_str(), 1, 0)) << c.name;
        ASSERT_EQ(g_log.size(), 1u) << c.name;
        // The log is in CP932 and this source in UTF-8, so the line is converted before comparing.
        EXPECT_EQ(host::text::Cp932ToUtf8(g_log[0]), p + "読み込み失敗！");
        // A group whose load failed must still be accepted for release.
        DSReleaseBufferGroup(&g);
    }
    // With no WaveData to fill, the missing file has to be refused before anything is written
    // through the pointer.
    EXPECT_FALSE(LoadWave((dir_ / "missing.wav").c_str(), nullptr));
    WaveData w;
    EXPECT_FALSE(LoadWave(dir_.c_str(), &w)); // a folder is no file

    // A format the device cannot play reads but is not made.
    g_log.clear();
    SoundGroup g{};
    std::string p = Write("24bit.wav", with(Fmt(1, 1, 44100, 24, 16), true));
    EXPECT_FALSE(DSCreateBufferGropeFromFile(&g, p.c_str(), 1, 0));
    ASSERT_EQ(g_log.size(), 1u);
    // This text says that making the buffer failed, while the one above says that reading failed,
    // so the line tells at which step a file was refused.
    EXPECT_EQ(host::text::Cp932ToUtf8(g_log[0]), p + "生成失敗！");
    DSReleaseBufferGroup(&g);
}

TEST_F(SoundTest, WithoutTheDeviceEverythingDoesNothingAndSucceeds) {
    SoundGroup g{};
    // DS_Init was not called. The file does not exist, yet the load reports success and logs
    // nothing, so callers need no special case for a game without sound.
    EXPECT_TRUE(DSCreateBufferGropeFromFile(&g, "nothing.wav", 1, 0));
    EXPECT_EQ(DSPlay(&g, 0), 0);
    EXPECT_EQ(DSSetVolume(&g, 0, -100, 0), 0);
    EXPECT_EQ(DSGetVolume(&g, 0), 0);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SoundTest, PlaysRestartAddAndOverlap) {
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    ASSERT_FALSE(DSHasDevice()); // headless: rendered on demand
    const auto a = Ramp(300, 10), b = Ramp(300, -7);
    SoundGroup ga{}, gb{}, gd{};
    ASSERT_TRUE(DSCreateBufferGropeFromFile(&ga, Write("a.wav", Wave16(a)).c_str(), 1, 0));
    ASSERT_TRUE(DSCreateBufferGropeFromFile(&gb, Write("b.wav", Wave16(b)).c_str(), 1, 0));
    ASSERT_TRUE(DSCreateBufferGropeFromFile(&gd, Write("d.wav", Wave16(a)).c_str(), 2, 0));
    EXPECT_EQ(gd.nCount, 2);

    DSPlay(&ga, 0);
    auto single = Render(400);
    EXPECT_EQ(std::vector<int16_t>(single.begin(), single.begin() + 300), a);
    // The wave has 300 samples, so frame 350 must be silent: a play does not loop.
    EXPECT_EQ(single[350], 0);

    // Two plays of one buffer: the second restarts it.
    DSPlay(&ga, 0);
    Render(100);
    DSPlay(&ga, 0);
    // Equal from the first sample to the silent tail. Had the second play been added to the first,
    // the start would be a sum.
    EXPECT_EQ(Render(400), single);

    // Two groups add.
    DSPlay(&ga, 0);
    DSPlay(&gb, 0);
    auto both = Render(300);
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(both[i], a[i] + b[i]) << i;

    // Two buffers: the second play overlaps the first.
    DSPlay(&gd, 0);
    Render(100);
    DSPlay(&gd, 0);
    auto overlap = Render(300);
    // The first play is 100 samples ahead: frame 0 is a[100] + a[0] = 1100 + 100 = 1200. It ends
    // after 200 more frames, and from there only the second is heard.
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(overlap[i], a[100 + i] + a[i]) << i;
    EXPECT_EQ(overlap[250], a[250]);
    // Two plays on two buffers bring the next index round to 0 again.
    EXPECT_EQ(gd.nNext, 0);

    // Cursor sounds: flag 1 for left/right, flag 2 for up/down; with flags 3
    // a diagonal plays twice, which on two buffers overlaps.
    struct Dir {
        // DSPlayCursorSound takes this local type both by value and by pointer, so it relies only
        // on the wDir member.
        uint16_t wDir;
    };
    DSPlayCursorSound(Dir{4}, 1, -1);
    DSPlayCursorSound(Dir{4}, 1, 0);
    EXPECT_EQ(Render(10)[0], 0);
    // The copy refers to the same buffers as gd. The slot is emptied after the check so that only
    // gd releases them.
    g_SoundGroup[SOUND_CURSOR] = gd;
    Dir diag{1 | 8};
    DSPlayCursorSound(&diag, 3, SOUND_CURSOR);
    // Both plays start on the same frame in different buffers, giving 2 * 100 = 200. On a single
    // buffer the second would restart the first and give 100.
    EXPECT_EQ(Render(1)[0], 2 * a[0]);
    g_SoundGroup[SOUND_CURSOR] = SoundGroup{};

    DSReleaseBufferGroup(&ga);
    DSReleaseBufferGroup(&gb);
    DSReleaseBufferGroup(&gd);
}

TEST_F(SoundTest, SetVolumeClampsAndAdds) {
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    SoundGroup g{};
    // Volumes are in hundredths of a decibel, from -10000 to 0. The last argument is the starting
    // volume.
    ASSERT_TRUE(DSCreateBufferGropeFromFile(&g, Write("v.wav", Wave16({20000, 20000})).c_str(), 1, -600));
    EXPECT_EQ(DSGetVolume(&g, 0), -600);
    EXPECT_EQ(DSSetVolume(&g, 0, 500, 0), 0);
    EXPECT_EQ(DSSetVolume(&g, 0, -20000, 0), -10000);
    EXPECT_EQ(DSSetVolume(&g, 0, -9900, 0), -9900);
    // A last argument of 1 adds to the present volume: -9900 - 300 = -10200, which is held at
    // -10000.
    EXPECT_EQ(DSSetVolume(&g, 0, -300, 1), -10000);
    EXPECT_EQ(DSGetVolume(&g, 0), -10000);
    DSPlay(&g, 0);
    EXPECT_EQ(Render(1)[0], 0);
    EXPECT_EQ(DSSetVolume(&g, 0, -2000, 0), -2000); // a tenth
    DSPlay(&g, 0);
    // -2000 is -20 dB, a tenth of the amplitude, so 20000 becomes 2000.
    EXPECT_EQ(Render(1)[0], 2000);
    EXPECT_EQ(DSSetVolume(&g, 1, 0, 0), 0); // no such buffer
    DSReleaseBufferGroup(&g);
}

TEST_F(SoundTest, TheThirtyOneGroupsLoadFromTheWaveFolder) {
    const char* names[SOUND_GROUP_COUNT] = {
        "カーソル移動", "決定", "キャンセル", "エラー", "クリア", "カウント", "ソード", "ジャンプ",
        "悲鳴", "ダメージ", "死", "ショット", "火", "光", "風", "雷", "闇", "透明化", "雄叫び",
        "アップ", "アップ2", "ダウン", "ダウン2", "回復", "ジェム", "ジェム2", "スイッチ",
        "メッセージ", "装備", "装備2", "スクロール"};
    std::filesystem::create_directories(dir_ / "wave");
    for (int i = 0; i < SOUND_GROUP_COUNT; ++i) {
        EXPECT_EQ(host::text::Cp932ToUtf8(g_WaveTable[i].szFile), std::string("wave\\") + names[i] + ".wav");
        EXPECT_EQ(g_WaveTable[i].nCount, 1);
        EXPECT_EQ(g_WaveTable[i].nVolume, 0);
        // Each wave is one sample holding its own index, so the sound heard tells which file was
        // loaded. Names are written here in UTF-8 with a slash, while the table holds CP932 with a
        // backslash, so the loader has to convert both. File 20 is left out on purpose.
        if (i != 20) Write(std::string("wave/") + names[i] + ".wav", Wave16({static_cast<int16_t>(i)}));
    }
    auto old = std::filesystem::current_path();
    // The table's paths are relative, so the test folder must be the current one while loading.
    // The old one is put back at the end, before TearDown deletes the folder.
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    // The first missing file stops the loading; the groups made are kept.
    EXPECT_FALSE(DSCreateBufferGroup(g_SoundGroup, g_WaveTable));
    // One line names the file that could not be read, the second reports that the whole load
    // stopped.
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(host::text::Cp932ToUtf8(g_log[1]), "DSCreateBufferGropeFromFile失敗！");
    EXPECT_NE(g_SoundGroup[19].lpBuffer, nullptr);
    EXPECT_EQ(g_SoundGroup[19].nCount, 1);
    EXPECT_EQ(g_SoundGroup[21].lpBuffer, nullptr);
    EXPECT_EQ(std::string(g_SoundGroup[6].szName), g_WaveTable[6].szFile);
    Write("wave/アップ2.wav", Wave16({20}));
    DSReleaseBufferGroup(&g_SoundGroup[20]); // the half-made group goes, the others stay
    EXPECT_TRUE(DSCreateBufferGroup(g_SoundGroup, g_WaveTable));
    DSPlay(&g_SoundGroup[SOUND_SWORD], 0); // ソ has a 0x5C trail byte
    // The sword sound is entry 6, hence the sample 6. 0x5C is also the backslash, so changing
    // separators byte by byte would split this name.
    EXPECT_EQ(Render(1)[0], 6);
    std::filesystem::current_path(old);
}

TEST_F(SoundTest, TriggersAllocateNothing) {
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    SoundGroup g{};
    ASSERT_TRUE(DSCreateBufferGropeFromFile(&g, Write("t.wav", Wave16(Ramp(1000, 1))).c_str(), 4, 0));
    // Allocated before the counter is read; the loop renders straight into it, because the Render
    // helper makes vectors of its own.
    std::vector<int16_t> out(256 * DSMixChannels());
    struct Dir {
        uint16_t wDir;
    } dir{15};
    g_SoundGroup[SOUND_CURSOR] = g;
    long before = g_allocations.load();
    for (int i = 0; i < 500; ++i) {
        DSPlay(&g, 0);
        // Goes round the four buffers with steps of 0 to -600. The steps add up, so the volumes
        // sink to the lower limit and clamping is exercised as well.
        DSSetVolume(&g, i % 4, -(i % 7) * 100, 1);
        DSGetVolume(&g, i % 4);
        DSPlayCursorSound(dir, 3, SOUND_CURSOR);
        if (i % 50 == 0) DSRenderMix(out.data(), 256);
    }
    EXPECT_EQ(g_allocations.load(), before);
    // The slot shares its buffers with g, so it is emptied and the release goes through g alone.
    g_SoundGroup[SOUND_CURSOR] = SoundGroup{};
    DSReleaseBufferGroup(&g);
}

#include "host/audio/smf.h"

// The game folder made by the asset generator: every sound group loads and
// every tune reads as a MIDI file with a length.
TEST_F(SoundTest, TheGameFolderSoundsAndTunesLoad) {
    const char* game = std::getenv("GAME_DIR");
    // GAME_DIR takes precedence over the folder built in; set but empty, it counts as not set.
    if (!game || !*game) game = GAME_FOLDER;
    // A missing folder skips the test instead of failing it.
    if (!*game || !std::filesystem::exists(std::filesystem::path(game) / "wave"))
        GTEST_SKIP() << "no generated game folder";
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(game);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    EXPECT_TRUE(DSCreateBufferGroup(g_SoundGroup, g_WaveTable));
    // The message is evaluated only when the check fails, so front is not called on an empty log.
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    for (const auto& e : std::filesystem::directory_iterator("midi")) {
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        host::audio::Smf smf;
        std::string why;
        EXPECT_TRUE(host::audio::ReadSmf(f, smf, &why)) << e.path() << ": " << why;
        std::fclose(f);
        // Times are in microseconds, so every tune must last longer than one second.
        EXPECT_GT(smf.endMicros, 1000000u) << e.path();
    }
    std::filesystem::current_path(old);
}
