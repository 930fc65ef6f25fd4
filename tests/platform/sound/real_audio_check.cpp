// Plays a sound effect and a piece of music through the real host's SDL
// audio device and measures what the device was given. Run with SDL's disk
// driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=<file>): SDL writes the
// device's output to the file, raw 16-bit stereo at the mix rate.
//
// real_audio_check <recording> [wave file] [midi file]
// Without files it makes its own: a 0.3 s tone and a 1 s piece.
// real_audio_check --no-device: with no device to be had, the game runs
// silent and the report says so.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/host.h"
#include "host/text/cp932.h"
#include "host/win/sdl_host.h"
#include "platform/sound/midi.h"
#include "platform/sound/sound.h"
#include "tests/host/audio/midi_fixture.h"

namespace {

void WriteFile(const std::string& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// 0.3 s of a 440 Hz square wave, 22050 Hz 8-bit mono, as the game's sounds are.
std::vector<uint8_t> ToneWave() {
    std::vector<uint8_t> data;
    for (int i = 0; i < 6615; ++i) data.push_back((i / 25) % 2 ? 200 : 56);
    auto le32 = [](std::vector<uint8_t>& o, uint32_t v) {
        for (int k = 0; k < 4; ++k) o.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
    le32(w, 36 + static_cast<uint32_t>(data.size()));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0});
    le32(w, 22050);
    le32(w, 22050);
    w.insert(w.end(), {1, 0, 8, 0, 'd', 'a', 't', 'a'});
    le32(w, static_cast<uint32_t>(data.size()));
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

// Loudness (RMS of both channels, full scale 32768) of [from, to) seconds.
double Rms(const std::vector<int16_t>& s, uint32_t rate, double from, double to) {
    size_t a = static_cast<size_t>(from * rate) * 2, b = static_cast<size_t>(to * rate) * 2;
    if (b > s.size()) b = s.size();
    if (a >= b) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

} // namespace

std::vector<std::string> g_lines;

int NoDevice() {
    DSSetLogSink([](const char* line) { g_lines.emplace_back(line); });
    host::Install(host::win::CreateSdlHost());
    WriteFile("real_audio_check.wav", ToneWave());
    WriteFile("real_audio_check.mid", midi_fixture::OneSecond());
    bool ok = host::Get().Kind() == host::Backend::Real && DS_Init(host::MainWindowHandle(), 22050, 8, 1) &&
              !DSHasDevice();
    SoundGroup g{};
    ok = ok && DSCreateBufferGropeFromFile(&g, "real_audio_check.wav", 1, 0) && DSPlay(&g, 0) == 1;
    MidiEnable(&g_Midi);
    ResizeSound(&g_Midi, 1);
    g_Midi.nTrackId = -1;
    ok = ok && PlayMidi(&g_Midi, 0, 0, "real_audio_check.mid", 0, 0) == 1;
    // Nothing to hear it on: the SoundFont is not loaded.
    ok = ok && !MidiWaitForSoundFont();
    bool reported = false;
    for (const auto& l : g_lines) {
        std::printf("%s\n", l.c_str());
        reported = reported || l.rfind("Sound : no audio device", 0) == 0;
    }
    DSReleaseBufferGroup(&g);
    DS_Release();
    MidiRelease(&g_Midi);
    MidiDisable(&g_Midi);
    host::Uninstall();
    ok = ok && reported;
    std::printf(ok ? "silent ok\n" : "silent FAILED\n");
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--no-device") return NoDevice();
    if (argc < 2) {
        std::fprintf(stderr, "usage: real_audio_check <recording> [wave] [midi]\n");
        return 2;
    }
    std::string recording = argv[1];
    // The game's paths are CP932; the command line is UTF-8.
    std::string wave = argc > 2 ? host::text::Utf8ToCp932(argv[2]) : "real_audio_check.wav";
    std::string midi = argc > 3 ? host::text::Utf8ToCp932(argv[3]) : "real_audio_check.mid";
    const bool ownTone = argc <= 2;
    if (argc <= 2) WriteFile(wave, ToneWave());
    if (argc <= 3) WriteFile(midi, midi_fixture::OneSecond());

    host::Install(host::win::CreateSdlHost());
    if (host::Get().Kind() != host::Backend::Real) return 2;
    if (!DS_Init(host::MainWindowHandle(), 22050, 8, 1)) return 1;
    if (!DSHasDevice()) {
        std::fprintf(stderr, "no audio device\n");
        return 1;
    }
    uint32_t rate = DSMixRate();
    SoundGroup g{};
    if (!DSCreateBufferGropeFromFile(&g, wave.c_str(), 1, 0)) {
        std::fprintf(stderr, "wave not made\n");
        return 1;
    }
    MidiEnable(&g_Midi);
    ResizeSound(&g_Midi, 1);
    g_Midi.nTrackId = -1;
    // The SoundFont loads in the background; the music is checked once it can sound.
    if (!MidiWaitForSoundFont()) std::fprintf(stderr, "no SoundFont: the music is silent\n");

    // 0.0 s: the sound effect; 1.0 s: the music, looping through the notice.
    DSPlay(&g, 0);
    int notices = 0;
    uint32_t start = host::timeGetTime();
    bool musicStarted = false;
    while (host::timeGetTime() - start < 3500) {
        if (!musicStarted && host::timeGetTime() - start >= 1000) {
            if (!PlayMidi(&g_Midi, 0, 0, midi.c_str(), 0, 0)) std::fprintf(stderr, "music not opened\n");
            musicStarted = true;
        }
        host::Message m;
        while (host::PeekMessage(m))
            if (m.msg == MM_MCINOTIFY) {
                ++notices;
                OnMidiNotify(m.wParam, m.lParam);
            }
        host::Sleep(5);
    }
    DSReleaseBufferGroup(&g);
    DS_Release();
    MidiRelease(&g_Midi);
    MidiDisable(&g_Midi); // closes the device: the recording is complete
    host::Uninstall();

    std::ifstream in(recording, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(raw.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    // The recording starts when the device opens; the effect starts the test.
    size_t first = 0;
    while (first < s.size() && std::abs(s[first]) < 1000) ++first;
    double t0 = static_cast<double>(first / 2) / rate;
    // The device may run behind the wall clock when rendering is slow (as
    // under the sanitizers), so the music is found by its loudness: the
    // loudest tenth of a second after the gap.
    double effect = Rms(s, rate, t0, t0 + (ownTone ? 0.28 : 0.1)), gap = Rms(s, rate, t0 + 0.32, t0 + 0.42), music = 0;
    for (double t = t0 + 0.5; t + 0.1 < static_cast<double>(s.size()) / 2 / rate; t += 0.1)
        music = std::max(music, Rms(s, rate, t, t + 0.1));
    std::printf("recorded %.2f s at %u Hz, effect from %.2f s; loudness (of 32768): effect %.0f, "
                "gap %.0f, music %.0f; notices %d\n",
                static_cast<double>(s.size()) / 2 / rate, rate, t0, effect, gap, music, notices);
    // The gap and the loop are known only for the own tone and piece.
    bool ok = effect > (ownTone ? 3000 : 500) && (!ownTone || gap < 100) && music > 300 && (!ownTone || notices >= 1);
    std::printf(ok ? "audible ok\n" : "audible FAILED\n");
    return ok ? 0 : 1;
}
