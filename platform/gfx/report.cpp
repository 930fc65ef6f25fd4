// The video part of Report.txt. The devices are the host's software ones,
// so the answers describe them as they are on this machine.
#include "platform/gfx/report.h"

#include "host/sys/machine.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/gfxlog.h"
#include "platform/gfx/internal.h"

// Writes the machine's video state as text and adds a device block when Direct3D is in use.
// WriteVideoReport opens the report, prints mode and depth, adds memory and refresh lines only
// when g_lpDD exists, then hands its open FILE to WriteDxDiagReport. That function neither opens
// nor closes the file, so the caller keeps ownership and closes it once the block is written.
int WriteVideoReport(int bDetail) {
    FILE* f = OpenReportForAppend();
    if (!f) return 0;
    std::fputs(g_bDDWindowed ? "Mode : Window\n" : "Mode : Fullscreen\n", f);
    std::fprintf(f, "Bpp : %d\n", g_nDDBpp);
    if (g_lpDD) {
        // Divided as a double so that part megabytes show: 1572864 bytes print as 1.500MB.
        const double MB = 1048576.0;
        std::fprintf(f, "VRAM Total : %.3fMB\n", static_cast<double>(g_lpDD->VideoMemoryTotal()) / MB);
        std::fprintf(f, "VRAM Free : %.3fMB\n", static_cast<double>(g_lpDD->VideoMemoryFree()) / MB);
        std::fprintf(f, "RR : %u\n", static_cast<unsigned>(g_lpDD->MonitorFrequency()));
    }
    if (lpDTCon) WriteDxDiagReport(f, bDetail);
    std::fclose(f);
    return 1;
}

// Repeats the lpDTCon test of its caller because the header offers it for direct calls too and the
// capability record is read through that pointer; a null file writes nothing.
void WriteDxDiagReport(FILE* f, int bDetail) {
    if (!f || !lpDTCon) return;
    const host::video::DeviceCaps& caps = lpDTCon->caps;
    std::fputs("Software video device (Direct3D 9 compatible, host)\n", f);
    // lpDevice may be null while lpDTCon is set, and the line then reads 0MB. The shift by 20
    // drops the remainder, so 1572864 bytes print as 1MB here.
    uint64_t texMem = lpDevice ? lpDevice->AvailableTextureMemory() : 0;
    std::fprintf(f, "TextureMem : %dMB\n", static_cast<int>(texMem >> 20));

    // One display device: the host's.
    std::fprintf(f, "%s%d\n", SJ("---デバイス"), 0);
    std::fputs("Destination : host software renderer\n", f);
    std::fputs("VRAM : 256 MB\n", f);
    std::fprintf(f, "Driver : %s %1d.%02d.%04d.%04d\n", "host_video", 1, 0, 0, 0);
    std::fprintf(f, "DDI : %s\n", host::sys::DdiVersionText());
    std::fprintf(f, "TextureMaxSize : (%d,%d)\n", caps.maxTextureWidth, caps.maxTextureHeight);
    std::fprintf(f, "TextureMaxBlend : (%d,%d)\n", caps.maxTextureBlendStages, caps.maxSimultaneousTextures);
    if (bDetail) {
        // The capability record in field order.
        std::fprintf(f, "%08X %08X %08X %08X\n\t%08X %08X %08X %08X\n", caps.pow2 ? 1u : 0u, caps.squareOnly ? 1u : 0u,
                     caps.dynamicTextures ? 1u : 0u, caps.alphaFullscreenFlipOrDiscard ? 1u : 0u,
                     static_cast<unsigned>(caps.maxTextureWidth), static_cast<unsigned>(caps.maxTextureHeight),
                     static_cast<unsigned>(caps.maxTextureBlendStages), static_cast<unsigned>(caps.maxSimultaneousTextures));
    }
    if (caps.alphaFullscreenFlipOrDiscard) std::fputs("D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD\n", f);
    if (caps.pow2) std::fputs("D3DPTEXTURECAPS_POW2\n", f);
    if (caps.squareOnly) std::fputs("D3DPTEXTURECAPS_SQUAREONLY\n", f);
    if (caps.dynamicTextures) std::fputs("D3DCAPS2_DYNAMICTEXTURES\n", f);
    if (bDetail) {
        // What this device can make of the display format for each usage:
        // 0 made, 1 not available, 2 not a valid request.
        struct Row {
            const char* su;
            const char* te;
            int surface, texture;
        };
        static const Row rows[] = {
            {"AU-SU", "AU-TE", 1, 1}, {"DE-SU", "DE-TE", 1, 1}, {"DM-SU", "DM-TE", 1, 1}, {"DO-SU", "DO-TE", 2, 2},
            {"DY-SU", "DY-TE", 1, 0}, {"NP-SU", "NP-TE", 2, 2}, {"PO-SU", "PO-TE", 2, 2}, {"RT-SU", "RT-TE", 2, 2},
            {"RE-SU", "RE-TE", 0, 0}, {"SO-SU", "SO-TE", 0, 0}, {"WR-SU", "WR-TE", 2, 2},
        };
        // Indexed by the 0, 1 and 2 in the rows, so a row must hold no other value. The DY row,
        // with 1 and 0, prints a cross after DY-SU and a circle after DY-TE.
        const char* mark[3] = {SJ("○ "), SJ("× "), SJ("？ ")};
        for (const Row& r : rows) std::fprintf(f, "%s%s%s%s\n", r.su, mark[r.surface], r.te, mark[r.texture]);
    }
    std::fputs(SJ("DirectDraw : ×\n"), f);  // no DirectDraw acceleration: both back ends run in software
    std::fputs(SJ("Direct3D : ×\n"), f);
    std::fputs(SJ("AGP : ×\n"), f);
}
