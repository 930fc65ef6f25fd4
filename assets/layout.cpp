/*
 * Builds the table that tells where each picture sits inside the game's bitmaps. A small builder
 * per sheet turns picture numbers into rectangles, by arithmetic or from a written list, and sorts
 * them into cells that must be drawn and cells that must stay blank. AllSheets gathers the results
 * into one list, which the generator's main walks to decide what to write, matching pictures by
 * file name. No pixels are touched here, so moving a rectangle means moving the picture in the
 * drawing code too.
 */
#include "assets/layout.h"

namespace assets {

// The position in this array is the background number that main passes to MakeBackground, so
// reordering rows would put pictures under the wrong names. Row 0 also supplies bmp/Back_Way.bmp.
const BackName kBackNames[10] = {
    {"bmp/背景＿草原.bmp", "bmp/Back_Grass.bmp"},     {"bmp/背景＿森.bmp", "bmp/Back_Forest.bmp"},
    {"bmp/背景＿水中.bmp", "bmp/Back_Underwater.bmp"}, {"bmp/背景＿廃墟.bmp", "bmp/Back_Ruin.bmp"},
    {"bmp/背景＿宇宙.bmp", "bmp/Back_Space.bmp"},     {"bmp/背景＿洞窟.bmp", "bmp/Back_Cave.bmp"},
    {"bmp/背景＿城.bmp", "bmp/Back_Castle.bmp"},      {"bmp/背景＿闇.bmp", "bmp/Back_Dark.bmp"},
    {"bmp/背景＿光.bmp", "bmp/Back_Light.bmp"},       {"bmp/背景＿パズル.bmp", "bmp/Back_Puzzle.bmp"},
};

namespace {

std::string N(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

// Font sheets: 16 x 16 cells; which bytes have a glyph.
SheetLayout FontSheet(const char* file, int cw, int ch) {
    SheetLayout s{file, 16 * cw, 16 * ch, true, {}, {}, cw, ch};
    for (int b = 0; b < 256; ++b) {
        // The high four bits pick the row and the low four the column: byte 0x41 is row 4, column
        // 1, which in the 32 x 32 font lies at x 32, y 128.
        int row = b >> 4, col = b & 15;
        Cell c{col * cw, row * ch, cw, ch, N("byte", b)};
        bool ascii = b >= 0x21 && b <= 0x7E;
        bool kana = b >= 0xA1 && b <= 0xDF;
        // Hiragana of A6-BF sit in rows 0-1, of C0-DD in rows 8-9.
        bool hira = (b >= 0x06 && b <= 0x1F) || (b >= 0x80 && b <= 0x9D);
        // Each byte lands in one of the two lists except 0x20, the space, whose cell is left
        // without any demand. Byte 0xA0 has no glyph and must stay blank.
        if (ascii || kana || hira) s.filled.push_back(c);
        else if (b != 0x20) s.empty.push_back(c);
    }
    return s;
}

SheetLayout Debug() {
    SheetLayout s{"bmp/Debug.bmp", 128, 256, true, {}, {}, 8, 16};
    for (int b = 0x21; b <= 0x7E; ++b) s.filled.push_back({(b & 15) * 8, (b >> 4) * 16, 8, 16, N("byte", b)});
    return s;
}

SheetLayout Blocks() {
    SheetLayout s{"bmp/Block.bmp", 320, 416, true, {}, {}, 16, 16};
    for (int b = 0; b <= kPictures; ++b) {
        // Pictures run down columns of 13, and the 52 numbers from 0 to 51 fill four columns.
        // Block 20 gives column 1, row 7, so its three cells start at (32, 224), (160, 224) and
        // (272, 112).
        int c = b / 13, r = b % 13;
        std::vector<Cell>& v = b == 0 ? s.empty : s.filled;
        v.push_back({32 * c, 32 * r, 32, 32, N("block", b)});
        v.push_back({128 + 32 * c, 32 * r, 32, 32, N("palette block", b)});
        v.push_back({256 + 16 * c, 16 * r, 16, 16, N("map block", b)});
    }
    return s;
}

SheetLayout Chara(int sheet) {
    SheetLayout s{"bmp/Character" + std::to_string(sheet + 1) + ".bmp", 544, 416, true, {}, {}, 16, 16};
    for (int r = 0; r < 13; ++r) {
        // Four sheets of 13 rows cover characters 0 to 51; sheet 2, row 5 is character 31. Only
        // row 0 of sheet 0 is the blank one.
        int g = sheet * 13 + r;
        std::vector<Cell>& v = g == 0 ? s.empty : s.filled;
        for (int col = 0; col < 16; ++col) v.push_back({32 * col, 32 * r, 32, 32, N("chara", g) + " col " + std::to_string(col)});
        // The four marks fill the 32-pixel strip right of the sixteen columns, as a two by two
        // square level with the row.
        v.push_back({512, 32 * r, 16, 16, N("mark", g)});
        v.push_back({528, 32 * r, 16, 16, N("mark invulnerable", g)});
        v.push_back({512, 32 * r + 16, 16, 16, N("mark solid", g)});
        v.push_back({528, 32 * r + 16, 16, 16, N("mark solid invulnerable", g)});
    }
    return s;
}

SheetLayout Shots() {
    // Sword frames in two facings take the top 48 rows of pixels, and the shots follow in rows of
    // 16, which makes the height 480.
    SheetLayout s{"bmp/Shot.bmp", 96, 48 + 16 * kShotPictures, true, {}, {}, 16, 8};
    for (int f = 0; f < 3; ++f)
        for (int facing = 0; facing < 2; ++facing) s.filled.push_back({32 * f, 24 * facing, 32, 24, N("sword frame", f)});
    for (int p = 0; p < kShotPictures; ++p)
        for (int k = 0; k < 4; ++k) s.filled.push_back({16 * k, 48 + 16 * p, 16, 16, N("shot", p)});
    return s;
}

SheetLayout Items() {
    SheetLayout s{"bmp/Item.bmp", 384, 416, true, {}, {}, 16, 16};
    for (int n = 0; n <= kPictures; ++n) {
        int c = n / 13, r = n % 13;
        std::vector<Cell>& v = n == 0 ? s.empty : s.filled;
        for (int f = 0; f < 2; ++f) {
            // Two frames per item make each large column 64 wide, so four columns end at 256,
            // where the half-size marks begin. Item 14 is column 1, row 1: large cells at (64, 32)
            // and (96, 32), marks at (288, 16) and (304, 16).
            v.push_back({64 * c + 32 * f, 32 * r, 32, 32, N("item", n)});
            v.push_back({256 + 32 * c + 16 * f, 16 * r, 16, 16, N("item mark", n)});
        }
    }
    return s;
}

SheetLayout Accessory() {
    SheetLayout s{"bmp/Accessory.bmp", 512, 400, true, {}, {}, 16, 16};
    auto f = [&](int x, int y, int w, int h, const char* what) { s.filled.push_back({x, y, w, h, what}); };
    f(0, 0, 32, 32, "cursor");
    f(64, 0, 32, 32, "marker");
    f(96, 0, 16, 16, "lives icon");
    f(112, 0, 16, 16, "small cursor");
    // Pushed directly because the label is a built string, while f accepts only a C string.
    for (int m = 0; m < 5; ++m) s.filled.push_back({16 * m, 32, 16, 16, N("move mode", m)});
    f(96, 32, 8, 8, "mouse pointer");
    f(112, 32, 16, 16, "collectable icon");
    f(0, 64, 50, 16, "gauge frame");
    f(0, 80, 50, 16, "gauge bar");
    f(0, 96, 50, 16, "gauge bar low");
    f(0, 112, 50, 2, "gauge damage");
    f(0, 128, 50, 2, "gauge gain");
    f(128, 0, 32, 120, "view left 20");
    f(160, 0, 32, 120, "view left 1");
    f(192, 0, 32, 120, "view right 1");
    f(224, 0, 32, 120, "view right 20");
    f(96, 128, 160, 32, "view up 15");
    f(96, 160, 160, 32, "view up 1");
    f(96, 192, 160, 32, "view down 1");
    f(96, 224, 160, 32, "view down 15");
    f(256, 0, 64, 32, "menu");
    f(256, 32, 64, 32, "test play");
    f(256, 64, 64, 32, "save");
    f(256, 96, 64, 32, "undo");
    f(256, 128, 64, 32, "grid");
    f(256, 160, 64, 64, "edit kind");
    f(320, 0, 32, 32, "brush");
    f(352, 0, 32, 32, "fill");
    f(320, 32, 32, 32, "facing");
    f(352, 32, 32, 32, "pick");
    f(320, 64, 48, 32, "save palette as");
    f(320, 96, 64, 16, "name");
    f(384, 0, 16, 16, "previous");
    f(384, 16, 16, 16, "next");
    f(384, 32, 32, 16, "copy page");
    f(384, 48, 32, 16, "paste page");
    f(384, 64, 32, 16, "copy part");
    f(384, 80, 32, 16, "paste part");
    f(0, 384, 16, 16, "minus");
    f(16, 384, 16, 16, "plus");
    return s;
}

SheetLayout FontSP() {
    SheetLayout s{"bmp/FontSP.bmp", 640, 400, true, {}, {}, 32, 32};
    auto f = [&](int x, int y, int w, int h, std::string what) { s.filled.push_back({x, y, w, h, what}); };
    f(0, 0, 640, 64, "logo");
    f(0, 128, 160, 32, "label worlds");
    f(0, 160, 160, 32, "label single stages");
    f(0, 192, 160, 32, "label construction");
    f(0, 224, 160, 32, "label replay");
    f(0, 256, 160, 32, "label quit");
    f(192, 128, 128, 32, "stage");
    f(320, 128, 64, 32, "stage number sign");
    f(192, 160, 64, 32, "start");
    f(192, 192, 128, 32, "clear front");
    f(320, 192, 128, 32, "clear back");
    f(192, 224, 96, 32, "rate");
    f(192, 256, 144, 32, "game over");
    for (int d = 0; d < 10; ++d) {
        f(192 + 32 * d, 288, 32, 32, N("digit", d));
        f(192 + 32 * d, 320, 32, 32, N("digit 2", d));
    }
    f(0, 352, 528, 48, "switch bar");
    f(528, 352, 16, 16, "switch used");
    f(528, 368, 16, 16, "switch on");
    return s;
}

} // namespace

// Each file named here must have an entry in main's picture map, or the generator stops there with
// exit code 1.
std::vector<SheetLayout> AllSheets() {
    std::vector<SheetLayout> v;
    SheetLayout palette{"bmp/Palette.bmp", 16, 24, true, {}, {}, 16, 8};
    palette.filled.push_back({0, 8, 16, 16, "swatches"});
    v.push_back(palette);
    v.push_back(Debug());
    v.push_back(FontSheet("bmp/Font32.bmp", 32, 32));
    v.push_back(FontSheet("bmp/Font16.bmp", 16, 16));
    v.push_back(FontSheet("bmp/Font10.bmp", 10, 10));
    v.push_back(Blocks());
    for (int i = 0; i < 4; ++i) v.push_back(Chara(i));
    v.push_back(Shots());
    v.push_back(Items());
    v.push_back(Accessory());
    v.push_back({"bmp/Window.bmp", 640, 480, false, {{0, 0, 640, 480, "window"}}, {}, 64, 64});
    v.push_back({"bmp/Title.bmp", 640, 480, false, {{0, 0, 640, 480, "title"}}, {}, 64, 64});
    v.push_back(FontSP());
    // The background row's own file, replaced per stage before it is made.
    v.push_back({"bmp/Back_Way.bmp", 640, 480, false, {{0, 0, 640, 480, "background"}}, {}, 64, 64});
    for (const BackName& b : kBackNames) {
        v.push_back({b.japanese, 640, 480, false, {{0, 0, 640, 480, "background"}}, {}, 64, 64});
        v.push_back({b.english, 640, 480, false, {{0, 0, 640, 480, "background"}}, {}, 64, 64});
    }
    return v;
}

} // namespace assets
