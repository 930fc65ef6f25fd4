// The few services of the platform layer the stage code calls: logs, message
// boxes, the close request, whole-file reads and atomic writes, free memory,
// and Japanese texts converted to CP932 once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// A debug-log line (CP932).
void DebugLine(const char* text);
// An error message box (CP932 text); on another thread it is shown by the
// main thread.
void ErrorBox(const std::string& text);
// Posts WM_CLOSE to the main window.
void PostClose();

// Reads a whole regular file (CP932 path). False when it cannot be opened
// or is larger than maxBytes (tooLarge then says so).
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t maxBytes, bool* tooLarge = nullptr);
// Writes through a temporary file renamed over the target.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& data);
bool FileExists(const char* path);
// Available physical memory in bytes.
uint64_t RemainMemory();

// UTF-8 text of the system converted to CP932 (cached by the caller).
std::string Jp(const char* utf8);

// Tests replace the message box and close request to observe them.
using MessageSink = void (*)(const std::string& cp932);
using CloseSink = void (*)();
void SetMessageSink(MessageSink sink); // null: the real message box
void SetCloseSink(CloseSink sink);     // null: the real WM_CLOSE

} // namespace stage

// A Japanese literal of the system as CP932, converted once at first use.
#define STAGE_JP(utf8) \
    ([]() -> const std::string& { static const std::string s_text = ::stage::Jp(utf8); return s_text; }())
