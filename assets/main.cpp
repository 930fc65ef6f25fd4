// The asset generator: writes every picture, sound, tune and setting of the
// game into the game folder. asset_gen GAMEDIR FONT PFONT [--contact DIR]
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "assets/art.h"
#include "assets/audio.h"
#include "assets/contact.h"
#include "assets/layout.h"
#include "assets/palette.h"
#include "assets/settings.h"

namespace assets {
Image MakePlayPreview(const std::map<std::string, Image>& pics);
Image MakeEditPreview(const std::map<std::string, Image>& pics);
}

using namespace assets;

namespace {

bool Fail(const std::string& what) {
    std::fprintf(stderr, "asset_gen: cannot write %s\n", what.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: asset_gen GAMEDIR FONT PROPORTIONAL_FONT [--contact DIR]\n");
        return 2;
    }
    const std::string dir = argv[1];
    FontFiles fonts{argv[2], argv[3]};
    std::string contact;
    // The bound i + 1 < argc keeps argv[i + 1] a real argument, so a last --contact without a
    // folder is ignored. If the option is repeated the last one wins; without it contact stays
    // empty and no previews are made.
    for (int i = 4; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--contact") == 0) contact = argv[i + 1];

    // Pictures, by the file names of the layout table.
    std::map<std::string, Image> pics;
    pics["bmp/Palette.bmp"] = MakePalettePicture();
    Image f32, f16, f10, dbg, sp;
    if (!MakeFontSheets(fonts, f32, f16, f10, dbg) || !MakeFontSPSheet(fonts, sp)) {
        std::fprintf(stderr, "asset_gen: cannot read the font %s\n", fonts.gothic.c_str());
        return 1;
    }
    pics["bmp/Font32.bmp"] = f32;
    pics["bmp/Font16.bmp"] = f16;
    pics["bmp/Font10.bmp"] = f10;
    pics["bmp/Debug.bmp"] = dbg;
    pics["bmp/FontSP.bmp"] = sp;
    pics["bmp/Block.bmp"] = MakeBlockSheet();
    std::vector<Image> chara = MakeCharacterSheets();
    for (int i = 0; i < 4; ++i) pics["bmp/Character" + std::to_string(i + 1) + ".bmp"] = chara[size_t(i)];
    pics["bmp/Shot.bmp"] = MakeShotSheet();
    pics["bmp/Item.bmp"] = MakeItemSheet();
    pics["bmp/Accessory.bmp"] = MakeAccessorySheet();
    pics["bmp/Window.bmp"] = MakeWindowPicture();
    // The title is composed from the character and block sheets, so both must be made before this
    // call.
    pics["bmp/Title.bmp"] = MakeTitlePicture(chara, pics["bmp/Block.bmp"]);
    for (int b = 0; b < 10; ++b) {
        Image bg = MakeBackground(b);
        pics[kBackNames[b].japanese] = bg;
        pics[kBackNames[b].english] = bg;
        if (b == 0) pics["bmp/Back_Way.bmp"] = bg;
    }
    const PaletteRgb& pal = GamePalette();
    // The layout table drives the writing: a picture in the map with no entry there is never
    // written, while an entry without a picture ends the run.
    for (const SheetLayout& s : AllSheets()) {
        auto it = pics.find(s.file);
        if (it == pics.end()) {
            std::fprintf(stderr, "asset_gen: no picture for %s\n", s.file.c_str());
            return 1;
        }
        // Fail only prints; the comma operator drops its result and makes main return 1. Files
        // written before the failure stay on disk.
        if (!WriteFile(dir + "/" + s.file, EncodeBmp8(it->second, pal))) return Fail(s.file), 1;
        if (!contact.empty()) {
            // Turns bmp/Font32.bmp into Font32.png: cuts the folder, then swaps the last four
            // characters, which relies on a three-letter extension.
            std::string name = s.file.substr(s.file.rfind('/') + 1);
            name = name.substr(0, name.size() - 4) + ".png";
            WriteContactSheet(contact + "/" + name, it->second, s);
        }
    }

    if (!contact.empty()) {
        // All ten backgrounds at half size on one sheet, for a quick look.
        Image all(640, 1200);
        for (int b = 0; b < 10; ++b) {
            const Image& bg = pics[kBackNames[b].english];
            // Takes every second pixel in both directions without averaging. Two columns and five
            // rows hold the ten pictures; background 7 starts at (320, 720).
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) all.At(320 * (b % 2) + x, 240 * (b / 2) + y) = bg.At(2 * x, 2 * y);
        }
        SheetLayout l{"Backgrounds", 640, 1200, false, {}, {}, 320, 240};
        WriteContactSheet(contact + "/Backgrounds.png", all, l);
        // The title screen as the title scene puts it together.
        Image t = pics["bmp/Title.bmp"];
        const Image& fsp = pics["bmp/FontSP.bmp"];
        t.BlitPart(fsp, 0, 0, 640, 64, 0, 16);
        for (int r = 0; r < 3; ++r) t.BlitPart(fsp, 0, 128 + 32 * r, 160, 32, 240, 320 + 32 * r);
        // One copy of 64 rows takes two adjoining labels, replay and quit, and continues right
        // below the three from the loop, which end at y 416.
        t.BlitPart(fsp, 0, 224, 160, 64, 240, 416);
        t.BlitPart(pics["bmp/Accessory.bmp"], 0, 0, 32, 32, 208, 320);
        SheetLayout ts{"TitleScreen", 640, 480, false, {}, {}, 640, 480};
        WriteContactSheet(contact + "/TitleScreen.png", t, ts);
        WriteContactSheet(contact + "/PlayScreen.png", MakePlayPreview(pics), ts);
        WriteContactSheet(contact + "/EditScreen.png", MakeEditPreview(pics), ts);
    }

    std::vector<Effect> effects = MakeEffects();
    for (const Effect& e : effects)
        if (!WriteFile(dir + "/" + e.file, e.wav)) return Fail(e.file), 1;
    if (!contact.empty()) {
        // Waveforms of the 31 effects, one strip each, 1.4 s across.
        const int stripH = 40, W = 700;
        std::vector<Rgb> px(size_t(W) * stripH * effects.size(), Rgb{16, 16, 28});
        for (size_t k = 0; k < effects.size(); ++k) {
            const std::vector<uint8_t>& w = effects[k].wav;
            // Leaves out the 44-byte WAV header; the subtraction is unsigned, so each effect must
            // be at least that long.
            size_t n = w.size() - 44;
            for (int x = 0; x < W; ++x) {
                // At 22050 samples per second 1.4 s is 30870 samples, or 44.1 per column.
                // Multiplying before dividing keeps neighbouring columns joined without drift:
                // column 10 covers samples 441 to 484.
                size_t a = size_t(x) * 22050 * 14 / 10 / W, b = size_t(x + 1) * 22050 * 14 / 10 / W;
                int lo = 128, hi = 128;
                for (size_t i = a; i < b && i < n; ++i) lo = std::min<int>(lo, w[44 + i]), hi = std::max<int>(hi, w[44 + i]);
                for (int y = 0; y < stripH; ++y) {
                    // Row 0 stands for sample value 255 and row 39 for 0, so high values point up.
                    // The a < n test below leaves the columns past the end of a short sound blank.
                    int v = 255 - y * 255 / (stripH - 1);
                    if (v >= lo && v <= hi && a < n) px[(k * stripH + size_t(y)) * W + size_t(x)] = Rgb{120, 220, 140};
                }
                px[(k * stripH + stripH - 1) * W + size_t(x)] = Rgb{60, 60, 90};
            }
        }
        WriteFile(contact + "/Sounds.png", EncodePng(W, int(stripH * effects.size()), px));
    }
    for (const Tune& t : MakeTunes())
        if (!WriteFile(dir + "/" + t.file, t.smf)) return Fail(t.file), 1;

    if (!WriteText(dir + "/System.ini", SystemIniText())) return Fail("System.ini"), 1;
    if (!WriteFile(dir + "/user_data/Construction.cnst7k", ConstructionBytes())) return Fail("Construction.cnst7k"), 1;
    std::error_code ec;
    for (const char* sub : {"user_data/stg7", "user_data/rpl7", "user_data/plt7"}) {
        // A folder that already exists is no error but makes the call return false, so success is
        // judged by ec instead of the result.
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + sub), ec);
        if (ec) return Fail(sub), 1;
    }
    return 0;
}
