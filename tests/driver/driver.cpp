/*
 * Puts a headless host in place for a test, moves it on by presenting frames and empties its
 * message queue on request.
 */
#include "tests/driver/driver.h"

namespace testdriver {

HeadlessSession::HeadlessSession(host::headless::Script script, std::string captureDir)
    : blank_(static_cast<size_t>(640 * 480), 0u) {
    auto h = host::headless::CreateHeadless(std::move(script), std::move(captureDir));
    // Taken before the move below empties h.
    host_ = h.get();
    host::Install(std::move(h));
}

HeadlessSession::~HeadlessSession() { host::Uninstall(); }

void HeadlessSession::StepFrame(const std::vector<uint32_t>* pixels) {
    const std::vector<uint32_t>& p = pixels ? *pixels : blank_;
    // The height follows from the pixel count: 307200 pixels make 480 rows.
    host_->PresentFrame(p.data(), 640, static_cast<int>(p.size() / 640));
}

void HeadlessSession::StepFrames(int n) {
    for (int i = 0; i < n; ++i) StepFrame();
}

std::vector<host::Message> HeadlessSession::DrainMessages() {
    std::vector<host::Message> out;
    host::Message m;
    while (host::PeekMessage(m)) out.push_back(m);
    return out;
}

} // namespace testdriver
