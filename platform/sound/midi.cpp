#include "platform/sound/midi.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "host/core/host.h"
#include "host/core/winconst.h"
#include "host/fs/path.h"
#include "platform/sound/sound_internal.h"

MidiPlayer g_Midi = {0, nullptr, -1, 0, -1};

const MidiTrackEntry g_MidiTrackTable[MIDI_TRACK_COUNT] = {
    {"midi\\Title.mid", 0},
    {"midi\\Edit.mid", 0},
    {"midi\\Stage01.mid", 0},
};

namespace {

// The audio output the music renders into, held from MidiEnable to
// MidiDisable (shutdown releases the sound effects first).
std::shared_ptr<host::audio::AudioSystem> g_output;
host::audio::Sequencer* g_testSequencer = nullptr;

// Every play, stop, open and close starts a new serial; a play's notice
// carries the serial it was started with, so a notice that was already on
// its way when the track was stopped or replaced is recognised and dropped.
std::atomic<int64_t> g_serial{0};

host::audio::Sequencer* Seq() {
    if (g_testSequencer) return g_testSequencer;
    return g_output ? g_output->Music() : nullptr;
}

bool ValidSlot(const MidiPlayer* p, int slot) {
    return p->lpSlots && slot >= 0 && slot < p->nSlots;
}

constexpr char kSequencer[] = "sequencer";

} // namespace

void MidiSetSequencer(host::audio::Sequencer* sequencer) { g_testSequencer = sequencer; }

void MidiEnable(MidiPlayer* player) {
    player->bEnable = 1;
    if (g_output) return;
    g_output = sound_internal::Output();
    if (!g_output || g_output->Music()) return;
    // The SoundFont loads in the background, and only where there is a
    // device to hear it: the title does not wait for it, and a piece asked
    // for before it is ready starts again from its beginning when it is.
    const bool device = g_output->HasDevice();
    g_output->StartMusic(
        [](std::string_view path) { return host::fs::OpenRegularFileForRead(path); },
        [](uint32_t, int64_t cookie) { host::PostMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, cookie); }, device);
    if (device && g_output->SoundFont().empty())
        sound_internal::ReportLine("Music : %s, music is silent", g_output->SoundFontError().c_str());
}

bool MidiWaitForSoundFont() { return g_output && g_output->WaitForSoundFont(); }

void MidiDisable(MidiPlayer* player) {
    player->bEnable = 0;
    g_output.reset();
}

bool ResizeSound(MidiPlayer* player, int n) {
    if (!player->bEnable) return true;
    if (player->lpSlots) {
        // Devices still open in the old slots are closed with them.
        if (host::audio::Sequencer* s = Seq())
            for (int i = 0; i < player->nSlots; ++i) s->Close(player->lpSlots[i].wDeviceID);
        ++g_serial;
    }
    delete[] player->lpSlots;
    player->lpSlots = nullptr;
    player->nSlots = 0;
    player->nCurrent = -1;
    if (n < 0) return false;
    player->lpSlots = new (std::nothrow) MidiSlot[n > 0 ? n : 1]();
    if (!player->lpSlots) return false;
    player->nSlots = n;
    return true;
}

bool MidiOpen(MidiPlayer* player, int slot, const char* deviceType, const char* file) {
    if (!player->bEnable) return true;
    if (!ValidSlot(player, slot)) return false;
    MidiStop(player);
    MidiSlot& s = player->lpSlots[slot];
    host::audio::Sequencer* seq = Seq();
    if (seq) seq->Close(s.wDeviceID);
    ++g_serial;
    s.wDeviceID = 0;
    s.lpstrDeviceType = deviceType;
    // Only the sequencer device exists; the file must be a regular file.
    if (!seq || !deviceType || std::strcmp(deviceType, kSequencer) != 0 || !file) return false;
    s.wDeviceID = seq->Open(file);
    return s.wDeviceID != 0;
}

void MidiPlay(SoundWindow, MidiPlayer* player, int slot, int bNotify, int bResume, int from) {
    if (!player->bEnable) return;
    if (!ValidSlot(player, slot)) return;
    if (player->nCurrent != -1) MidiStop(player);
    int64_t serial = ++g_serial;
    if (host::audio::Sequencer* seq = Seq())
        seq->Play(player->lpSlots[slot].wDeviceID, bResume == 0, static_cast<uint32_t>(from < 0 ? 0 : from),
                  bNotify == 1, serial);
    player->nCurrent = slot;
}

void MidiStop(MidiPlayer* player) {
    if (!player->bEnable) return;
    if (player->nCurrent == -1) return;
    if (ValidSlot(player, player->nCurrent))
        if (host::audio::Sequencer* seq = Seq()) seq->Stop(player->lpSlots[player->nCurrent].wDeviceID);
    ++g_serial;
    player->nCurrent = -1;
}

void MidiRelease(MidiPlayer* player) {
    if (!player->bEnable) return;
    if (player->lpSlots) {
        if (host::audio::Sequencer* seq = Seq())
            for (int i = 0; i < player->nSlots; ++i) seq->Close(player->lpSlots[i].wDeviceID);
    }
    ++g_serial;
    delete[] player->lpSlots;
    player->lpSlots = nullptr;
    player->nSlots = 0;
    player->nCurrent = -1;
}

int PlayMidi(MidiPlayer* player, int slot, int trackId, const char* file, int from, int bForce) {
    // A SoundFont that failed to load in the background is reported here,
    // on the main thread, as a missing one is at MidiEnable.
    std::string why;
    if (g_output && g_output->TakeSoundFontFailure(why))
        sound_internal::ReportLine("Music : %s, music is silent", why.c_str());
    if (!player->bEnable || (trackId == player->nTrackId && bForce == 0)) return 1;
    if (!MidiOpen(player, slot, kSequencer, file)) {
        player->nTrackId = -1;
        return 0;
    }
    MidiPlay(nullptr, player, slot, 1, 0, from);
    player->nTrackId = trackId;
    return 1;
}

int64_t OnMidiNotify(uint64_t wParam, int64_t lParam) {
    if (wParam != MCI_NOTIFY_SUCCESSFUL) return 0;
    if (lParam != g_serial.load()) return 0; // stopped, replaced or closed since
    MidiPlayer* p = &g_Midi;
    if (!p->bEnable || p->nTrackId < 0 || p->nTrackId >= MIDI_TRACK_COUNT) return 0;
    MidiPlay(nullptr, p, 0, 1, 0, g_MidiTrackTable[p->nTrackId].nLoop);
    return 0;
}
