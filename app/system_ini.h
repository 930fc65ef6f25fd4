// "System.ini": seven integer values read by position, and "user_data\Boot.dat",
// the drawing mode and the launch dialog's don't-show flag.
#pragma once

#include <cstdint>

// The values in the order they stand in the file.
enum SystemIniValue {
    INI_DIRECT3D = 0,   // 0 DirectDraw, 1 Direct3D, 2 or more: ask
    INI_WINDOW = 1,     // 0 full screen, else windowed
    INI_BPP = 2,        // 0 automatic, else bits per pixel
    INI_VSYNC = 3,      // 0 off, 1 on, 2 or more automatic
    INI_UNUSED = 4,
    INI_FPS = 5,        // exactly 1 shows the frame-rate line
    INI_FIRSTCYCLE = 6, // first-cycle rule of shot and summon actions
    INI_COUNT = 7
};

struct SystemIni {
    int32_t nValue[INI_COUNT];
};
extern SystemIni g_SystemIni;

// Values used when the file cannot be read.
void SetDefaultSystemIni(int32_t* values);
// 1 when all seven values were read (values then replaced), 0 otherwise
// (values untouched). The path is a game path (CP932, '\' separators).
int ReadSystemIni(const char* path, int32_t* values);

struct BootData {
    int32_t nMode;     // 1 Direct3D, any other value DirectDraw
    int32_t bNoDialog; // nonzero: do not show the launch dialog
};
static_assert(sizeof(BootData) == 8);
extern BootData g_Boot;

// 1 when "user_data\Boot.dat" was read.
int Boot_Load();
// 1 when it was written.
int Boot_Save();
