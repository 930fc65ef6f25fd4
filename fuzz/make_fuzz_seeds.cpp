// Writes the seed files of the fuzz targets: stages, replays, palettes and
// earlier-edition files like the tests make.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "stage/model.h"
#include "stage/small_files.h"
#include "stage/stage_file.h"
#include "tests/stage/old_fixture.h"

namespace {

void Write(const std::filesystem::path& dir, const char* name, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

struct Model {
    StageHeader header{};
    std::vector<StageCell> map, pens, undo;
    NameTable bn{}, cn{}, in{};
    Model() {
        MakeDefaultPalette(&pens, &bn, &cn, &in);
        g_PartsTable = pens;
        NewStage(&header, &map, &undo);
    }
    std::vector<uint8_t> Bytes(const ReplayBuffer* words = nullptr) const {
        stage::ByteWriter w;
        BuildStageFile(w, header, map, pens, bn, cn, in, words);
        return w.Data();
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::filesystem::path root = argv[1];

    Model plain;
    Model rich;
    std::strcpy(rich.bn[1], "Block");
    StageCell& c = rich.map[5 + (5 << 5)];
    c.m_Chara = rich.pens[4].m_Chara;
    c.m_Chara.m_Pages[0].m_nKind = 1;
    c.m_Chara.m_Pages[3].m_nKey = 2;
    StageCell& it = rich.map[7 + (9 << 5)];
    it.m_Item = rich.pens[3].m_Item;
    SetItemText(it.m_Item, "hello", 6);
    ReplayBuffer words;
    words.m_Words = {1, 2, 3, 0x10000};
    Write(root / "fuzz_stage_file", "empty.stg7k421", plain.Bytes());
    Write(root / "fuzz_stage_file", "rich.stg7k421", rich.Bytes());
    Write(root / "fuzz_stage_file", "rich.rpl7k421", rich.Bytes(&words));

    stage::ByteWriter pal;
    BuildPaletteFile(pal, rich.pens, rich.bn, rich.cn, rich.in);
    Write(root / "fuzz_palette_file", "default.plt7k", pal.Data());

    Write(root / "fuzz_old_stage_file", "old.stg7_250", stagetest::MakeOldStageFile(false));
    Write(root / "fuzz_old_stage_file", "old.rpl7_250", stagetest::MakeOldStageFile(true));
    return 0;
}
