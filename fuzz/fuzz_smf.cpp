// MIDI file reader: any bytes are refused or read into events in time order
// inside the limits, each sysex inside the sysex store.
#include <cstdint>
#include <cstdlib>

#include "host/audio/smf.h"

// Both outcomes are tested: a refusal must come with a reason, and accepted data must meet every
// bound checked below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::audio::Smf smf;
    std::string err;
    if (!host::audio::ParseSmf(data, size, smf, &err)) {
        if (err.empty()) std::abort();
        return 0;
    }
    if (smf.format > 1 || smf.trackCount > host::audio::kSmfMaxTracks || smf.events.size() > host::audio::kSmfMaxEvents)
        std::abort();
    // Largest times seen so far. Events that share a tick pass, since only a step backwards
    // aborts.
    uint64_t tick = 0, micros = 0;
    for (const host::audio::SmfEvent& e : smf.events) {
        if (e.tick < tick || e.micros < micros || e.tick > smf.endTick || e.micros > smf.endMicros) std::abort();
        if (e.track >= smf.trackCount) std::abort();
        tick = e.tick;
        micros = e.micros;
        switch (e.kind) {
        case host::audio::SmfEvent::Channel:
            if (e.status < 0x80 || e.status >= 0xF0 || e.data1 > 0x7F || e.data2 > 0x7F) std::abort();
            break;
        case host::audio::SmfEvent::SysEx:
            // The offset is tested first, so the subtraction cannot wrap; testing data + length
            // against the size could overflow and let a bad range pass.
            if (e.data > smf.sysex.size() || e.length > smf.sysex.size() - e.data) std::abort();
            break;
        case host::audio::SmfEvent::Tempo:
            // A MIDI file stores a tempo in three bytes, which makes 0xFFFFFF the largest value.
            if (e.data > 0xFFFFFF) std::abort();
            break;
        default:
            std::abort();
        }
    }
    return 0;
}
