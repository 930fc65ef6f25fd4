// Turning the game's paths (CP932, '\' separators, Windows case rules) into
// paths on this disk, and opening files through them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace host::fs {

// CP932 -> UTF-8 first, then '\' -> '/' (a 0x5C trail byte of a double-byte
// character is not a separator), then, when the exact name does not exist,
// a case-insensitive match of each component. The result is a UTF-8 path.
std::string ToHostPath(std::string_view cp932Path);
// The reverse for paths the host hands to the game (dialog results):
// UTF-8 -> CP932, '/' -> '\'. False when a character has no CP932 form.
bool ToGamePath(std::string_view hostPath, std::string& cp932Out);

// fopen through ToHostPath.
FILE* OpenFile(std::string_view cp932Path, const char* mode);
bool FileExists(std::string_view cp932Path);
// Opens only a regular file (never a device, pipe or folder) for reading.
FILE* OpenRegularFileForRead(std::string_view cp932Path);

// Writes bytes to a temporary file beside the target, then renames it over
// the target, so a failed write loses nothing already on disk.
bool WriteFileAtomic(std::string_view cp932Path, const void* data, size_t size);

// The current folder as a CP932 path with '\' separators (GetCurrentDirectoryA).
bool GetCurrentDir(std::string& cp932Out);

// Makes the running program's own folder the current one, wherever it was
// started from. False (with the reason) when it cannot be found or entered.
bool ChangeToProgramFolder(std::string& error);

} // namespace host::fs
