// Path functions on 260-byte CP932 path buffers. Searches for '\' and '.'
// step over double-byte characters, whose trail byte may be 0x5C.
// A result that would not fit in 260 bytes is refused (false, or the
// path left as it was).
#pragma once

constexpr int MAX_PATH = 260;

bool GetRelativePath(char* path);
void StripDirectory(char* path);
bool ChangeExtension(char* dst, const char* src, const char* ext);
bool GetExtension(char* dst, const char* src);
bool MakeVariantFileName(char* dst, const char* src, int x, int y);
