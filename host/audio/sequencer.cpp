/*
 * Turns parsed MIDI pieces into timed calls on a synthesizer while a renderer pulls audio block by
 * block. Opening a piece converts its event times to frame numbers once; playing sets a cursor in
 * that list, and Render cuts its block at the next event so each message lands on its own frame.
 * One mutex guards the devices, the synthesizer pointer and playing_, as control calls may overlap
 * with rendering. Send, Seek, StopLocked and Advance take no lock and rely on the caller holding
 * it.
 */
#include "host/audio/sequencer.h"

#include <algorithm>
#include <cmath>

namespace host::audio {

SynthSequencer::SynthSequencer(uint32_t rate, std::unique_ptr<Synth> synth, OpenFileFn open,
                               CompletionFn done)
    : rate_(rate ? rate : 44100), synth_(std::move(synth)), open_(std::move(open)), done_(std::move(done)) {}

SynthSequencer::~SynthSequencer() = default;

uint64_t SynthSequencer::FrameOf(uint64_t micros) const {
    // Rounds down: at 44100 Hz, 500000 microseconds give frame 22050 and 100 microseconds give 4
    // (from 4.41). Later times never map to earlier frames, so the event list stays in order.
    return static_cast<uint64_t>(std::floor(static_cast<long double>(micros) * rate_ / 1000000.0L));
}

uint32_t SynthSequencer::Open(std::string_view cp932Path) {
    if (!open_) return 0;
    std::FILE* f = open_(cp932Path);
    if (!f) return 0;
    auto smf = std::make_shared<Smf>();
    bool ok = ReadSmf(f, *smf);
    std::fclose(f);
    if (!ok) return 0;
    return OpenParsed(std::move(smf));
}

uint32_t SynthSequencer::OpenParsed(std::shared_ptr<const Smf> smf) {
    if (!smf) return 0;
    Device d;
    // frames runs parallel to smf->events, so the one index Device::next serves both. This work is
    // done before the lock is taken and does not hold up Render.
    d.frames.reserve(smf->events.size());
    for (const SmfEvent& e : smf->events) d.frames.push_back(FrameOf(e.micros));
    d.endFrame = FrameOf(smf->endMicros);
    d.smf = std::move(smf);
    std::lock_guard<std::mutex> g(lock_);
    uint32_t id = nextId_++;
    // Skips 0 when the counter wraps, because 0 means failure to callers and "none" in playing_.
    if (nextId_ == 0) nextId_ = 1;
    devices_.emplace(id, std::move(d));
    return id;
}

void SynthSequencer::Send(const Smf& smf, const SmfEvent& e) {
    if (!synth_) return;
    if (e.kind == SmfEvent::Channel) {
        synth_->Channel(e.status, e.data1, e.data2);
    } else if (e.kind == SmfEvent::SysEx) {
        synth_->SysEx(smf.sysex.data() + e.data, e.length);
    }
}

void SynthSequencer::Seek(Device& d, uint64_t start) {
    if (synth_) {
        synth_->SoundsOff();
        synth_->Reset();
    }
    d.next = 0;
    const Smf& smf = *d.smf;
    // Strictly before start: an event exactly on it stays for Advance, so a note on the first
    // frame is still heard and nothing is sent twice.
    while (d.next < d.frames.size() && d.frames[d.next] < start) {
        const SmfEvent& e = smf.events[d.next];
        uint8_t hi = e.status & 0xF0;
        // Note-offs, note-ons and key pressure are passed over, or all earlier notes would sound
        // at once. Programs, controllers, bends and system exclusives go out, so the piece resumes
        // with the right instruments.
        if (!(e.kind == SmfEvent::Channel && (hi == 0x80 || hi == 0x90 || hi == 0xA0))) Send(smf, e);
        ++d.next;
    }
    d.pos = start;
}

void SynthSequencer::SetSynth(std::unique_ptr<Synth> synth) {
    if (!synth) return;
    std::unique_ptr<Synth> drop; // a second one is freed outside the lock
    std::lock_guard<std::mutex> g(lock_);
    if (synth_) {
        drop = std::move(synth);
        return;
    }
    synth_ = std::move(synth);
    // The piece that ran silently until now starts again where its play began.
    if (playing_) {
        auto it = devices_.find(playing_);
        if (it != devices_.end() && it->second.playing) Seek(it->second, it->second.playFrom);
    }
}

bool SynthSequencer::HasSynth() {
    std::lock_guard<std::mutex> g(lock_);
    return synth_ != nullptr;
}

void SynthSequencer::StopLocked(Device& d) {
    // A device that is not playing leaves the synthesizer alone, as the voices sounding may belong
    // to another one. pos and next are kept, which lets Play continue from here when `from` is
    // false.
    if (!d.playing) return;
    d.playing = false;
    d.notify = false;
    if (synth_) synth_->SoundsOff();
}

bool SynthSequencer::Play(uint32_t id, bool from, uint32_t fromMs, bool notify, int64_t cookie) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = devices_.find(id);
    if (it == devices_.end()) return false;
    if (playing_ && playing_ != id) {
        auto other = devices_.find(playing_);
        if (other != devices_.end()) StopLocked(other->second);
    }
    Device& d = it->second;
    d.playing = false; // a new play cancels the old notice
    if (from) {
        // Widened before the multiplication: from 4294968 ms on, the product no longer fits 32
        // bits.
        uint64_t start = FrameOf(static_cast<uint64_t>(fromMs) * 1000);
        // A start past the end is held at endFrame. Such a play still succeeds, and the next
        // Render ends it and gives the notice if one was asked for.
        Seek(d, start > d.endFrame ? d.endFrame : start);
    }
    d.playFrom = d.pos;
    d.playing = true;
    d.notify = notify;
    d.cookie = cookie;
    playing_ = id;
    return true;
}

bool SynthSequencer::Stop(uint32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = devices_.find(id);
    if (it == devices_.end()) return false;
    StopLocked(it->second);
    if (playing_ == id) playing_ = 0;
    return true;
}

bool SynthSequencer::Close(uint32_t id) {
    if (id == 0) return true;
    // Declared ahead of the guard, so it is destroyed after the guard has unlocked; freeing a
    // large event list then does not stall Render.
    std::shared_ptr<const Smf> drop; // freed outside the lock
    std::lock_guard<std::mutex> g(lock_);
    auto it = devices_.find(id);
    if (it == devices_.end()) return false;
    StopLocked(it->second);
    drop = std::move(it->second.smf);
    devices_.erase(it);
    if (playing_ == id) playing_ = 0;
    return true;
}

bool SynthSequencer::IsPlaying(uint32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = devices_.find(id);
    return it != devices_.end() && it->second.playing;
}

uint64_t SynthSequencer::Position(uint32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = devices_.find(id);
    return it != devices_.end() ? it->second.pos : 0;
}

bool SynthSequencer::Advance(Device& d) {
    const Smf& smf = *d.smf;
    // Includes events at pos itself. On return the next event lies beyond pos, which Render needs
    // to make progress.
    while (d.next < d.frames.size() && d.frames[d.next] <= d.pos) {
        Send(smf, smf.events[d.next]);
        ++d.next;
    }
    if (d.pos < d.endFrame) return false;
    // The piece is over: release what still sounds and stop.
    if (synth_) synth_->NotesOff();
    d.playing = false;
    bool notice = d.notify;
    d.notify = false;
    return notice;
}

void SynthSequencer::Render(float* mix, size_t frames) {
    bool notice = false;
    uint32_t noticeId = 0;
    int64_t cookie = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        Device* d = nullptr;
        if (playing_) {
            auto it = devices_.find(playing_);
            if (it != devices_.end() && it->second.playing) d = &it->second;
        }
        size_t done = 0;
        while (done < frames) {
            size_t n = frames - done;
            if (d) {
                if (Advance(*d)) {
                    notice = true;
                    // The id is copied here because playing_ is cleared below, before the notice
                    // is given.
                    noticeId = playing_;
                    cookie = d->cookie;
                }
                if (!d->playing) {
                    d = nullptr;
                    playing_ = 0;
                } else {
                    uint64_t next = d->endFrame;
                    if (d->next < d->frames.size()) next = std::min(next, d->frames[d->next]);
                    // Renders up to the next event or the end, whichever is nearer. With pos 1000,
                    // an event at 1100 and 512 frames wanted, this pass takes 100 and the next one
                    // sends the event. The distance is above zero because Advance has just
                    // consumed what was due.
                    n = static_cast<size_t>(std::min<uint64_t>(n, next - d->pos));
                }
            }
            // Runs with no device too, so released notes ring out after a piece. Without a
            // synthesizer the position below still moves on.
            if (synth_) synth_->RenderAdd(mix + 2 * done, n);
            if (d) d->pos += n;
            done += n;
        }
        // A piece that ends on the last frame of this block ends now.
        if (d && Advance(*d)) {
            notice = true;
            noticeId = playing_;
            cookie = d->cookie;
        }
        if (d && !d->playing) playing_ = 0;
    }
    // Called after the lock is released, so the callback may call back into the sequencer without
    // deadlock.
    if (notice && done_) done_(noticeId, cookie);
}

} // namespace host::audio
