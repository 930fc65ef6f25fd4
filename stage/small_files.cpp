/*
 * Moves the small files around the stages between disk and the records in use. Readers take a
 * whole file into memory and decode it there; writers collect the bytes in a ByteWriter first and
 * report a failed write. A failure with an empty error text stays silent, while a set text marks a
 * bad file that the loaders with messages report. Loading a palette, the editor configuration or
 * the record file sets g_nFileVersion on success, whereas saving them stamps g_szVersion. The name
 * functions work on CP932 bytes, and the best-score path builds on the base name left in
 * m_szPlayBase.
 */
#include "stage/small_files.h"

#include <cstring>
#include <new>

#include "stage/record_io.h"
#include "stage/stage_file.h"
#include "stage/stage_sys.h"

using stage::ByteReader;
using stage::ByteWriter;

EditConfig g_EditConfig{};
GameRecord g_GameRecord{};
ConstructionConfig g_Construction{};
StageFileInfo g_StageFileInfo{};
// Bound to the arrays inside g_StageFileInfo, so a change through either name shows in both. As
// array references they keep the size: sizeof gives 260, not that of a pointer.
char (&g_szStagePath)[GAME_PATH_SIZE] = g_StageFileInfo.m_szStagePath;
char (&g_szPalettePath)[GAME_PATH_SIZE] = g_StageFileInfo.m_szPalettePath;

namespace {

bool WriteOrReport(const char* path, const ByteWriter& w) {
    if (stage::WriteWholeFile(path, w.Data())) return true;
    stage::ErrorBox(STAGE_JP("ファイル「") + path + STAGE_JP("」の保存に失敗しました！"));
    return false;
}

void ReportBad(const char* path, const std::string& reason) { stage::ErrorBox(StageLoadErrorText(path, reason)); }

// Reads a file of small records: false when missing (err empty) or when it
// is bad: too short, or its version bytes are not three digits.
bool ReadVersioned(const char* path, size_t bodySize, std::vector<uint8_t>& bytes, char version[4], std::string& err) {
    // Cleared before the read, because callers tell a file that could not be read from a bad one
    // by whether err is empty.
    err.clear();
    if (!stage::ReadWholeFile(path, bytes, 1 << 20)) return false;
    // EditConfig needs 4 + 292 = 296 bytes and GameRecord 4 + 1608 = 1612; extra bytes at the end
    // are accepted. After this check callers decode the body without testing for its end.
    if (bytes.size() < 4 + bodySize) {
        err = STAGE_JP("ファイルが途中で終わっています。");
        return false;
    }
    std::memcpy(version, bytes.data(), 4);
    if (!IsVersionValid(version)) {
        err = STAGE_JP("バージョンが正しくありません。");
        return false;
    }
    return true;
}

// The order of the calls is the file layout, so a change here needs the same change in GetRecord.
void PutRecord(ByteWriter& w, const GameRecord& r) {
    stage::Put(w, r.m_nWorldBest);
    stage::Put(w, r.m_nSingleBest);
    stage::Put(w, r.m_nWorldsOpen);
    stage::Put(w, r.m_nSinglesOpen);
    stage::Put(w, r.m_bWorldClear);
    stage::Put(w, r.m_bSingleClear);
}

void GetRecord(ByteReader& rd, GameRecord& r) {
    stage::Get(rd, r.m_nWorldBest);
    stage::Get(rd, r.m_nSingleBest);
    stage::Get(rd, r.m_nWorldsOpen);
    stage::Get(rd, r.m_nSinglesOpen);
    stage::Get(rd, r.m_bWorldClear);
    stage::Get(rd, r.m_bSingleClear);
}

} // namespace

// --- palette files --------------------------------------------------------------

void BuildPaletteFile(ByteWriter& w, const std::vector<StageCell>& pens, const NameTable& blockNames,
                      const NameTable& charaNames, const NameTable& itemNames) {
    w.Bytes(g_szVersion, 4);
    WritePalette(w, pens, blockNames, charaNames, itemNames);
}

bool ParsePaletteFile(const std::vector<uint8_t>& bytes, std::vector<StageCell>& pens, NameTable& blockNames,
                      NameTable& charaNames, NameTable& itemNames, char version[4], std::string& err) {
    ByteReader r(bytes);
    char v[4] = {};
    if (!r.Bytes(v, 4)) {
        err = STAGE_JP("ファイルが途中で終わっています。");
        return false;
    }
    if (!IsVersionValid(v)) {
        err = STAGE_JP("バージョンが正しくありません。");
        return false;
    }
    // Decoded into locals so that a failure halfway leaves the caller's pens and names alone.
    std::vector<StageCell> newPens;
    NameTable names[3];
    // The file's own version goes along because the character records of old files need their
    // group numbers translated.
    if (!ReadPalette(r, newPens, names[0], names[1], names[2], v, err)) return false;
    // Nothing from here on can fail, so the caller gets the pens, the three name tables and the
    // version together or not at all.
    pens.swap(newPens);
    std::memcpy(blockNames, names[0], sizeof(NameTable));
    std::memcpy(charaNames, names[1], sizeof(NameTable));
    std::memcpy(itemNames, names[2], sizeof(NameTable));
    std::memcpy(version, v, 4);
    return true;
}

int ReadPaletteFileQuiet(const char* path, std::vector<StageCell>& pens, NameTable& blockNames,
                         NameTable& charaNames, NameTable& itemNames, char version[4], std::string& err) {
    err.clear();
    std::vector<uint8_t> bytes;
    if (!stage::ReadWholeFile(path, bytes, STAGE_FILE_MAX)) return 0;
    return ParsePaletteFile(bytes, pens, blockNames, charaNames, itemNames, version, err) ? 1 : 0;
}

int LoadPaletteFile(std::vector<StageCell>* pens, NameTable* blockNames, NameTable* charaNames,
                    NameTable* itemNames, const char* path) {
    std::string err;
    char version[4];
    int ok = 0;
    try {
        ok = ReadPaletteFileQuiet(path, *pens, *blockNames, *charaNames, *itemNames, version, err);
    } catch (const std::bad_alloc&) {
        // An exception comes before the swap in ParsePaletteFile, so the pens are still the old
        // ones when the program is asked to close.
        stage::ErrorBox(MemoryLoadErrorText());
        stage::PostClose();
        return 0;
    }
    if (!ok) {
        if (!err.empty()) ReportBad(path, err);
        return 0;
    }
    std::memcpy(g_nFileVersion, version, 4);
    return 1;
}

int SavePaletteFile(const std::vector<StageCell>* pens, const NameTable* blockNames, const NameTable* charaNames,
                    const NameTable* itemNames, const char* path) {
    ByteWriter w;
    BuildPaletteFile(w, *pens, *blockNames, *charaNames, *itemNames);
    return WriteOrReport(path, w) ? 1 : 0;
}

// --- editor configuration -------------------------------------------------------

int ReadEditConfigQuiet(EditConfig* cfg, const char* path, char version[4], std::string& err) {
    std::vector<uint8_t> bytes;
    if (!ReadVersioned(path, sizeof(EditConfig), bytes, version, err)) return 0;
    ByteReader r(bytes.data() + 4, bytes.size() - 4);
    // Filled first and copied to cfg at the end, so a path without its NUL leaves the caller's
    // configuration unchanged.
    EditConfig c{};
    stage::Get(r, c.m_szDefaultPalette);
    stage::Get(r, c.m_Reserved);
    // The path is later a C string; 260 bytes without a zero among them would let a reader run on
    // into the reserved bytes.
    if (!std::memchr(c.m_szDefaultPalette, 0, sizeof c.m_szDefaultPalette)) {
        err = STAGE_JP("パスに終端がありません。");
        return 0;
    }
    *cfg = c;
    return 1;
}

int ReadEditConfig(EditConfig* cfg, const char* path) {
    char version[4];
    std::string err;
    if (!ReadEditConfigQuiet(cfg, path, version, err)) {
        if (!err.empty()) ReportBad(path, err);
        return 0;
    }
    std::memcpy(g_nFileVersion, version, 4);
    return 1;
}

int WriteEditConfig(const EditConfig* cfg, const char* path) {
    ByteWriter w;
    w.Bytes(g_szVersion, 4);
    stage::Put(w, cfg->m_szDefaultPalette);
    // The reserved bytes are written back as they were read, so loading and saving keeps them.
    stage::Put(w, cfg->m_Reserved);
    return WriteOrReport(path, w) ? 1 : 0;
}

// --- record file ----------------------------------------------------------------

int ReadGameRecord(GameRecord* rec) {
    std::vector<uint8_t> bytes;
    char version[4];
    std::string err;
    if (!ReadVersioned(RECORD_PATH, sizeof(GameRecord), bytes, version, err)) {
        if (!err.empty()) ReportBad(RECORD_PATH, err);
        return 0;
    }
    ByteReader r(bytes.data() + 4, bytes.size() - 4);
    // ReadVersioned has made sure of 1608 bytes, which is exactly what GetRecord takes, so rec is
    // filled completely.
    GetRecord(r, *rec);
    std::memcpy(g_nFileVersion, version, 4);
    return 1;
}

int WriteGameRecord(const GameRecord* rec) {
    ByteWriter w;
    w.Bytes(g_szVersion, 4);
    PutRecord(w, *rec);
    return WriteOrReport(RECORD_PATH, w) ? 1 : 0;
}

// --- best score beside a user stage ---------------------------------------------

namespace {
// With "cave-1.stg7k" the result is "cave-1.erc" before SplitStageName and "cave.erc" after it.
// Reading and writing must therefore happen on the same side of that call to meet the same file.
std::string BestScorePath(const StageFileInfo* info) {
    std::string p(info->m_szPlayBase, strnlen(info->m_szPlayBase, GAME_PATH_SIZE));
    ReplaceExtension(p, "erc");
    return p;
}
} // namespace

int ReadStageBestScore(StageFileInfo* info) {
    std::vector<uint8_t> bytes;
    // This file has no version bytes, just the 4-byte score. If it is missing or shorter,
    // m_nPlayBest keeps its value.
    if (!stage::ReadWholeFile(BestScorePath(info).c_str(), bytes, 1 << 16) || bytes.size() < 4) return 0;
    ByteReader r(bytes);
    info->m_nPlayBest = r.I32();
    return 1;
}

int WriteStageBestScore(const StageFileInfo* info) {
    ByteWriter w;
    w.I32(info->m_nPlayBest);
    return WriteOrReport(BestScorePath(info).c_str(), w) ? 1 : 0;
}

// --- construction file ----------------------------------------------------------

int ReadConstruction(const char* path, ConstructionConfig* cfg) {
    std::vector<uint8_t> bytes;
    if (!stage::ReadWholeFile(path, bytes, 1 << 20)) return 0;
    // Fields the file does not reach keep their defaults.
    ConstructionConfig c;
    // The version bytes are skipped unchecked. A file of 4 bytes or fewer gives the defaults and
    // still counts as read.
    if (bytes.size() > 4) {
        ByteReader r(bytes.data() + 4, bytes.size() - 4);
        // Listed in file order: these 14 values and the 11 unused ones make up the 100 bytes. A
        // body of 20 bytes sets the fields up to m_nWorlds, and m_nSingles stays at 8.
        int32_t* fields[] = {&c.m_bMusic, &c.m_bEntry[0], &c.m_bEntry[1], &c.m_bEntry[2], &c.m_nWorlds,
                             &c.m_nSingles, &c.m_nStartLives[0], &c.m_nStartLives[1], &c.m_nStartLives[2],
                             &c.m_bPauseHidesStage, &c.m_bUnlockWorlds, &c.m_bUnlockSingles,
                             &c.m_bForceFrameRate, &c.m_nForcedFrameRate};
        for (int32_t* f : fields)
            if (r.Has(4)) *f = r.I32();
        for (int32_t& f : c.m_Unused)
            if (r.Has(4)) f = r.I32();
    }
    // The forced rate divides; the counts index the record's tables of 100.
    if (c.m_nForcedFrameRate <= 0) c.m_nForcedFrameRate = 60;
    // Applies to values from the file: -3 becomes 0 and 150 becomes 100.
    if (c.m_nWorlds < 0) c.m_nWorlds = 0;
    if (c.m_nWorlds > 100) c.m_nWorlds = 100;
    if (c.m_nSingles < 0) c.m_nSingles = 0;
    if (c.m_nSingles > 100) c.m_nSingles = 100;
    *cfg = c;
    return 1;
}

// --- names ------------------------------------------------------------------------

size_t FileNameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A CP932 lead byte takes its second byte with it, since that byte can be 0x5C, the code
        // of '\'. For example 83 5C is one katakana, not a separator. A lead byte at the very end
        // has no partner and is passed over alone.
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || c == '/') {
            start = i + 1;
        }
    }
    return start;
}

bool ReplaceExtension(std::string& path, const char* ext) {
    // A plain byte search is enough, because the second byte of a CP932 character starts at 0x40
    // and '.' is 0x2E.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    // The dot stays, so ext is given without one.
    path.resize(dot + 1);
    path += ext;
    return true;
}

void SplitStageName(StageFileInfo* info) {
    info->m_bSeries = 0;
    std::string name(info->m_szPlayBase, strnlen(info->m_szPlayBase, GAME_PATH_SIZE));
    // Only the file-name part is searched: a folder named like "a-1" is no series.
    const size_t start = FileNameStart(name);
    std::string out;
    // Runs backwards and includes start itself; the test comes before the decrement takes effect,
    // so the unsigned index does not wrap in the body. The last "-1" counts: "dir\cave-1.stg7k"
    // becomes "dir\cave." with the series flag set.
    for (size_t i = name.size(); i-- > start;) {
        if (name[i] == '-' && i + 1 < name.size() && name[i + 1] == '1') {
            info->m_bSeries = 1;
            out = name.substr(0, i) + ".";
            break;
        }
    }
    if (!info->m_bSeries) {
        // A dot before start belongs to a folder, so "a.b\c" becomes "a.b\c." instead of being cut
        // at the folder's dot.
        size_t dot = name.rfind('.');
        out = dot == std::string::npos || dot < start ? name + "." : name.substr(0, dot + 1);
    }
    // A name of 259 bytes without a dot grows to 260 with the added one, which leaves no room for
    // the NUL copied below.
    if (out.size() >= GAME_PATH_SIZE) out.resize(GAME_PATH_SIZE - 1);
    std::memcpy(info->m_szPlayBase, out.c_str(), out.size() + 1);
}
