#include "platform/sound/midi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/audio/sequencer.h"
#include "host/core/headless.h"
#include "host/core/host.h"
#include "host/core/winconst.h"
#include "tests/host/audio/midi_fixture.h"

namespace {

// Records every sequencer command as a line of a table.
class FakeSequencer : public host::audio::Sequencer {
public:
    std::vector<std::string> calls;
    std::vector<std::string> missing; // files that cannot be opened
    int64_t lastCookie = 0;
    uint32_t next = 1;

    uint32_t Open(std::string_view path) override {
        calls.push_back("open " + std::string(path));
        for (const auto& m : missing)
            if (m == path) return 0;
        return next++;
    }
    bool Play(uint32_t id, bool from, uint32_t fromMs, bool notify, int64_t cookie) override {
        calls.push_back("play " + std::to_string(id) + (from ? " from " + std::to_string(fromMs) : "") +
                        (notify ? " notify" : ""));
        lastCookie = cookie;
        return true;
    }
    bool Stop(uint32_t id) override {
        calls.push_back("stop " + std::to_string(id));
        return true;
    }
    bool Close(uint32_t id) override {
        if (id) calls.push_back("close " + std::to_string(id));
        return true;
    }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

// Start-up as the game does it: enable, one slot, no track.
void StartMusic() {
    MidiEnable(&g_Midi);
    ASSERT_TRUE(ResizeSound(&g_Midi, 1));
    g_Midi.nTrackId = -1;
}

void EndMusic() {
    MidiRelease(&g_Midi);
    MidiDisable(&g_Midi);
    g_Midi = MidiPlayer{0, nullptr, -1, 0, -1};
}

class MidiFake : public ::testing::Test {
protected:
    void SetUp() override {
        MidiSetSequencer(&seq);
        StartMusic();
    }
    void TearDown() override {
        EndMusic();
        MidiSetSequencer(nullptr);
    }
    FakeSequencer seq;
};

} // namespace

TEST_F(MidiFake, PlayMidiReopensOnlyForANewTrackOrWhenForced) {
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 0, "midi\\Title.mid", 0, 0), 1);
    EXPECT_EQ(seq.Take(), (Calls{"open midi\\Title.mid", "play 1 from 0 notify"}));
    EXPECT_EQ(g_Midi.nTrackId, 0);
    EXPECT_EQ(g_Midi.nCurrent, 0);

    // Title to select: the same id keeps playing.
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 0, "midi\\Title.mid", 0, 0), 1);
    EXPECT_TRUE(seq.Take().empty());

    // The editor's track replaces it.
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 1, "midi\\Edit.mid", 0, 0), 1);
    EXPECT_EQ(seq.Take(), (Calls{"stop 1", "close 1", "open midi\\Edit.mid", "play 2 from 0 notify"}));

    // Every stage start restarts its music, the same file or not.
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, "stage.mid", 0, 1), 1);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, "stage.mid", 0, 1), 1);
    EXPECT_EQ(seq.Take(), (Calls{"stop 2", "close 2", "open stage.mid", "play 3 from 0 notify", "stop 3", "close 3",
                                 "open stage.mid", "play 4 from 0 notify"}));

    // A missing stage file: silence, no track; the title then opens again.
    seq.missing = {"gone.mid"};
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, "gone.mid", 0, 1), 0);
    EXPECT_EQ(g_Midi.nTrackId, -1);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 0, "midi\\Title.mid", 0, 0), 1);
    EXPECT_EQ(seq.Take(), (Calls{"stop 4", "close 4", "open gone.mid", "open midi\\Title.mid", "play 5 from 0 notify"}));

    MidiRelease(&g_Midi);
    EXPECT_EQ(seq.Take(), (Calls{"close 5"}));
    EXPECT_EQ(g_Midi.lpSlots, nullptr);
    EXPECT_EQ(g_Midi.nSlots, 0);
    EXPECT_EQ(g_Midi.nCurrent, -1);
}

TEST_F(MidiFake, TheNoticeRestartsOnlyTheTrackThatEnded) {
    PlayMidi(&g_Midi, 0, 1, "midi\\Edit.mid", 0, 0);
    seq.Take();
    int64_t cookie = seq.lastCookie;

    // Another notice code, or a notice of an older play, does nothing.
    EXPECT_EQ(OnMidiNotify(2, cookie), 0);
    EXPECT_EQ(OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, cookie - 1), 0);
    EXPECT_TRUE(seq.Take().empty());

    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, cookie);
    EXPECT_EQ(seq.Take(), (Calls{"stop 1", "play 1 from 0 notify"}));
    EXPECT_NE(seq.lastCookie, cookie);

    // The old notice, delivered late, is stale now.
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, cookie);
    EXPECT_TRUE(seq.Take().empty());

    // A notice that was on its way when the track was stopped or replaced.
    cookie = seq.lastCookie;
    MidiStop(&g_Midi);
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, cookie);
    EXPECT_EQ(seq.Take(), (Calls{"stop 1"}));

    // A track id outside the table does nothing.
    MidiPlay(nullptr, &g_Midi, 0, 1, 0, 0);
    seq.Take();
    g_Midi.nTrackId = -1;
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, seq.lastCookie);
    g_Midi.nTrackId = 7;
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, seq.lastCookie);
    EXPECT_TRUE(seq.Take().empty());
}

TEST(MidiDisabled, NoCommandIsEverSent) {
    FakeSequencer seq;
    MidiSetSequencer(&seq);
    EXPECT_TRUE(ResizeSound(&g_Midi, 1));
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 0, "midi\\Title.mid", 0, 0), 1);
    EXPECT_TRUE(MidiOpen(&g_Midi, 0, "sequencer", "x.mid"));
    MidiPlay(nullptr, &g_Midi, 0, 1, 0, 0);
    MidiStop(&g_Midi);
    OnMidiNotify(MCI_NOTIFY_SUCCESSFUL, seq.lastCookie);
    MidiRelease(&g_Midi);
    EXPECT_TRUE(seq.calls.empty());
    EXPECT_EQ(g_Midi.lpSlots, nullptr);
    MidiSetSequencer(nullptr);
}

// The synthesizer's sequencer in the headless mix, with the notices going
// through the main window's queue as the window procedure sees them.
class MidiMix : public ::testing::Test {
protected:
    void SetUp() override {
        host::Install(host::headless::CreateHeadless(host::headless::Script{}));
        ::setenv("GAME_SOUNDFONT", "/nonexistent.sf2", 1); // silent: timing only
        dir_ = std::filesystem::path(::testing::TempDir()) / ("h5_midi_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "one.mid").string();
        auto f = midi_fixture::OneSecond();
        std::ofstream(file_, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
        host::Message m;
        while (host::PeekMessage(m)) {}
        ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
        StartMusic();
    }
    void TearDown() override {
        DS_Release();
        EndMusic();
        std::filesystem::remove_all(dir_);
        ::unsetenv("GAME_SOUNDFONT");
        host::Uninstall();
    }
    // Renders in 10 ms steps, dispatching the notices between steps;
    // answers how many arrived.
    int Run(int ms) {
        int notices = 0;
        std::vector<int16_t> out(441 * DSMixChannels());
        for (int t = 0; t < ms; t += 10) {
            DSRenderMix(out.data(), 441);
            host::Message m;
            while (host::PeekMessage(m)) {
                if (m.msg != MM_MCINOTIFY) continue;
                ++notices;
                OnMidiNotify(m.wParam, m.lParam);
            }
        }
        return notices;
    }
    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(MidiMix, AOneSecondPieceLoopsThroughTheNotice) {
    ASSERT_EQ(PlayMidi(&g_Midi, 0, 0, file_.c_str(), 0, 0), 1);
    EXPECT_EQ(Run(2500), 2);
}

TEST_F(MidiMix, StoppedOrReplacedTracksSendNoNotice) {
    ASSERT_EQ(PlayMidi(&g_Midi, 0, 0, file_.c_str(), 0, 0), 1);
    EXPECT_EQ(Run(500), 0);
    MidiStop(&g_Midi);
    EXPECT_EQ(Run(1500), 0);

    // Replaced at 0.9 s: only the new one ends, 1 s after it started.
    PlayMidi(&g_Midi, 0, 0, file_.c_str(), 0, 1);
    EXPECT_EQ(Run(900), 0);
    PlayMidi(&g_Midi, 0, 1, file_.c_str(), 0, 0);
    EXPECT_EQ(Run(500), 0);
    MidiRelease(&g_Midi);
    EXPECT_EQ(Run(1000), 0);
}

TEST_F(MidiMix, OnlyARegularFileIsOpened) {
    std::string fifo = (dir_ / "fifo.mid").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, fifo.c_str(), 0, 1), 0);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, dir_.c_str(), 0, 1), 0);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 2, (dir_ / "missing.mid").c_str(), 0, 1), 0);
    EXPECT_EQ(g_Midi.nTrackId, -1);
    EXPECT_EQ(Run(1500), 0);
    EXPECT_EQ(PlayMidi(&g_Midi, 0, 0, file_.c_str(), 0, 0), 1);
    EXPECT_EQ(g_Midi.nTrackId, 0);
}

#include "host/core/headless.h"

// The headless frame loop: the mix follows the virtual clock, so the music
// ends and loops in virtual time, and the sounds are kept for the test.
TEST_F(MidiMix, HeadlessTickFollowsTheVirtualClock) {
    DS_Release();
    EndMusic();
    host::Install(std::make_unique<host::headless::HeadlessHost>(host::headless::Script{}));
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    StartMusic();
    ASSERT_EQ(PlayMidi(&g_Midi, 0, 0, file_.c_str(), 0, 0), 1);
    int notices = 0;
    for (int frame = 0; frame < 150; ++frame) { // 2.5 s at 60 frames a second
        host::Sleep(frame % 3 == 2 ? 16 : 17);
        DSHeadlessTick();
        host::Message m;
        while (host::PeekMessage(m))
            if (m.msg == MM_MCINOTIFY) {
                ++notices;
                OnMidiNotify(m.wParam, m.lParam);
            }
    }
    EXPECT_EQ(notices, 2);
    std::vector<int16_t> kept;
    DSTakeMix(kept);
    EXPECT_EQ(kept.size(), static_cast<size_t>(DSMixRate()) * 2500 / 1000 * DSMixChannels());
    DS_Release();
    host::Uninstall();
}

#include "host/audio/synth.h"

// Without an audio device (the headless host) the SoundFont is not loaded,
// though there is one: the music runs silently on the clock, as tested above.
TEST(MidiNoDevice, TheSoundFontIsNotLoaded) {
    if (host::audio::FindSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
    host::Install(std::make_unique<host::headless::HeadlessHost>(host::headless::Script{}));
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    EXPECT_FALSE(DSHasDevice());
    StartMusic();
    EXPECT_FALSE(MidiWaitForSoundFont());
    EndMusic();
    DS_Release();
    host::Uninstall();
}
