// In-process test driver: installs a headless host with a script built in
// code, and steps frames on it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/headless.h"

namespace testdriver {

// Installs a headless host for the lifetime of the object, in place of any
// host installed before; uninstalling it takes its queues, dialog provider
// and asked dialogs with it.
class HeadlessSession {
public:
    explicit HeadlessSession(host::headless::Script script = {}, std::string captureDir = "");
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    host::headless::HeadlessHost& Host() { return *host_; }
    host::headless::Script& Script() { return host_->GetScript(); }

    // Presents a frame (black, or the given pixels) to move on by one frame.
    void StepFrame(const std::vector<uint32_t>* pixels = nullptr);
    void StepFrames(int n);
    // Takes every queued main-window message (without dispatching).
    std::vector<host::Message> DrainMessages();
    uint64_t Frame() const { return host_->FrameNumber(); }

private:
    host::headless::HeadlessHost* host_ = nullptr;
    std::vector<uint32_t> blank_;
};

} // namespace testdriver
