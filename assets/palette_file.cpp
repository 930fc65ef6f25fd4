// Writes the editor's default palette file with the stage library's own
// default palette and palette writer. palette_file OUTPUT
#include <cstdio>
#include <vector>

#include "assets/image.h"
#include "stage/bytes.h"
#include "stage/model.h"
#include "stage/small_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: palette_file OUTPUT\n");
        return 2;
    }
    std::vector<StageCell> pens;
    static NameTable blocks, charas, items;
    MakeDefaultPalette(&pens, &blocks, &charas, &items);
    stage::ByteWriter w;
    BuildPaletteFile(w, pens, blocks, charas, items);
    if (!assets::WriteFile(argv[1], w.Data())) {
        std::fprintf(stderr, "palette_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
