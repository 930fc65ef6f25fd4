// Running a dialog: its own loop inside the caller's frame, over a frozen
// copy of the last game picture, until the procedure ends it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/host.h"
#include "host/ui/canvas.h"
#include "host/ui/dialog.h"

namespace host::ui {

// Where a dialog's input comes from and its pictures go. The default is
// the installed host; tests may give their own.
class EventSource {
public:
    virtual ~EventSource() = default;
    // The next waiting message; false when none waits this turn.
    virtual bool Poll(Message& m) = 0;
    // Ends a turn: waits a little for input.
    virtual void Wait() = 0;
    virtual void Present(const Canvas& c) = 0;
    // The picture the dialog is drawn over.
    virtual std::vector<uint32_t> Background() = 0;
    virtual uint64_t NowMs() = 0;
    // Whether a key is down now (the keys held when a dialog opens reach it
    // only after their release).
    virtual bool KeyHeld(int vk) = 0;
    // Text input on at the given caret rectangle, or off.
    virtual void TextInput(bool on, const Rect& caret) = 0;
    // A message the dialog does not take (to the window procedure).
    virtual void Forward(const Message& m) = 0;
    // A message that ends the dialog and must reach the main loop afterwards.
    virtual void Repost(const Message& m) = 0;
    // True when no input can come any more (a headless script ran out).
    virtual bool Exhausted() = 0;
};

// Over the installed host: PumpEvents and the main window's queue.
class HostEventSource : public EventSource {
public:
    bool Poll(Message& m) override;
    void Wait() override;
    void Present(const Canvas& c) override;
    std::vector<uint32_t> Background() override;
    uint64_t NowMs() override;
    bool KeyHeld(int vk) override;
    void TextInput(bool on, const Rect& caret) override;
    void Forward(const Message& m) override;
    void Repost(const Message& m) override;
    bool Exhausted() override;

private:
    bool pumped_ = false;
    bool textOn_ = false;
    Rect caret_;
    uint64_t turns_ = 0;
};

// Runs the dialog to its end and returns the procedure's result.
int RunDialog(const DialogDef& def, DialogProcedure& proc, EventSource* src = nullptr);
// The same for a window whose procedure has had its OnInitDialog.
int RunWindow(DialogWindow& w, EventSource* src = nullptr);
// Headless host: true while the script still has input to deliver (or
// messages wait in the queue), so a dialog can be driven by keys and clicks.
bool HeadlessInputPending();
// Feeds one message to a running dialog; false when the dialog should stop
// taking input because the message ends it from outside. Key messages give
// the dialog the modifiers they carry.
bool DeliverMessage(DialogWindow& w, const Message& m, EventSource& src);

} // namespace host::ui
