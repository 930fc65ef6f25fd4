#include "assets/settings.h"

#include "host/codec/bytes.h"

namespace assets {

std::string SystemIniText() {
    // Seven values, read in order; each value ends at a blank or "/", so
    // the notes after "//" and the lines above never hold an equals sign.
    const char* lines[] = {
        "; Game settings: seven values read in this order.",
        "Direct3D=1        // drawing: 0 DirectDraw, 1 Direct3D, 2 ask at start-up",
        "Window=1          // 0 full screen, 1 window",
        "ColorBits=32      // bits per pixel: 0 automatic, 8, 16 or 32",
        "VSync=1           // vertical sync: 0 off, 1 on, 2 automatic",
        "Reserved=0        // read, not used",
        "ShowFPS=0         // 1 shows the frame rate in the corner",
        "ShotTiming=0      // 1 times the first shot or summon of a character by its interval",
    };
    std::string s;
    for (const char* l : lines) {
        s += l;
        s += "\r\n";
    }
    return s;
}

std::vector<uint8_t> ConstructionBytes() {
    host::codec::ByteWriter b;
    b.Bytes("421", 4);
    auto put = [&](int32_t v) { b.I32(v); };
    put(1);                 // music on
    put(1), put(1), put(1); // title entries: worlds, single stages, construction
    put(kBuiltInWorlds);
    put(kBuiltInSingles);
    put(3), put(3), put(3); // starting lives per game mode
    put(0);                 // pause keeps the stage visible
    put(0), put(0);         // nothing unlocked at start
    put(0);                 // each stage keeps its own frame rate
    put(60);                // forced frame rate (unused)
    b.Fill(0, 4 + 100 - b.Data().size());
    return std::move(b.Data());
}

} // namespace assets
