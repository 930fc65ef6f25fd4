// The music sequencer device: open a Standard MIDI File, play it from a
// position in milliseconds with an optional completion notice, stop, close.
// The notice comes once, when a piece ends by itself; a stop, a new play or
// a close before then cancels it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/audio/mixer.h"
#include "host/audio/smf.h"
#include "host/audio/synth.h"

namespace host::audio {

class Sequencer {
public:
    virtual ~Sequencer() = default;
    // Opens a piece; a device id (> 0), or 0 when it cannot be opened.
    virtual uint32_t Open(std::string_view cp932Path) = 0;
    // Plays the device from fromMs (when `from`), else from where it
    // stopped. With notify, the piece's end posts the notice with `cookie`.
    virtual bool Play(uint32_t id, bool from, uint32_t fromMs, bool notify, int64_t cookie) = 0;
    virtual bool Stop(uint32_t id) = 0;
    virtual bool Close(uint32_t id) = 0; // id 0: nothing
};

// The completion notice; called on the rendering thread, outside every lock.
using CompletionFn = std::function<void(uint32_t id, int64_t cookie)>;
// Opens a game path for reading (only a regular file); null when it cannot.
using OpenFileFn = std::function<std::FILE*(std::string_view cp932Path)>;

// The sequencer over the synthesizer, rendered into the mix as its music
// source, with events placed at their exact frame. One device plays at a
// time: playing one stops the others. Without a synthesizer the pieces run
// silently, with the same timing and notices; one given later (SetSynth,
// when the SoundFont has loaded) starts the piece playing then again from
// where its play began, so it is heard whole.
class SynthSequencer final : public Sequencer, public MixSource {
public:
    SynthSequencer(uint32_t rate, std::unique_ptr<Synth> synth, OpenFileFn open, CompletionFn done);
    ~SynthSequencer() override;

    uint32_t Open(std::string_view cp932Path) override;
    // Opens an already parsed piece (tests, and the file reader above).
    uint32_t OpenParsed(std::shared_ptr<const Smf> smf);
    bool Play(uint32_t id, bool from, uint32_t fromMs, bool notify, int64_t cookie) override;
    bool Stop(uint32_t id) override;
    bool Close(uint32_t id) override;

    // Puts the synthesizer in place, once (any thread); a later one is dropped.
    void SetSynth(std::unique_ptr<Synth> synth);
    bool HasSynth();
    bool IsPlaying(uint32_t id);
    // Frames from the piece's start to where the device is.
    uint64_t Position(uint32_t id);

    void Render(float* mix, size_t frames) override;

private:
    struct Device {
        std::shared_ptr<const Smf> smf;
        std::vector<uint64_t> frames; // each event's frame
        uint64_t endFrame = 0;
        size_t next = 0;              // next event to send
        uint64_t pos = 0;             // frame of the next frame to render
        uint64_t playFrom = 0;        // the frame the last play began at
        bool playing = false;
        bool notify = false;
        int64_t cookie = 0;
    };

    uint64_t FrameOf(uint64_t micros) const;
    void StopLocked(Device& d);
    void Send(const Smf& smf, const SmfEvent& e);
    // Moves the device to `start`, sending the programs, controllers and
    // the like before it (not the notes).
    void Seek(Device& d, uint64_t start);
    // Sends the events due at d.pos; ends the piece there when it is over
    // (true when a notice is due).
    bool Advance(Device& d);

    uint32_t rate_;
    std::unique_ptr<Synth> synth_;
    OpenFileFn open_;
    CompletionFn done_;
    std::mutex lock_;
    std::map<uint32_t, Device> devices_;
    uint32_t nextId_ = 1;
    uint32_t playing_ = 0; // the device that plays, 0 none
};

} // namespace host::audio
