// Earlier-edition reader: any bytes are refused or read, and what is read
// converts into a stage of this edition that its own reader accepts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stage/model.h"
#include "stage/old_stage.h"
#include "stage/stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    for (bool replay : {false, true}) {
        StageModel m;
        OldStageHeader h{};
        std::vector<OldStageCell> map, pens;
        std::string err;
        if (!OldStage_Parse(bytes, replay, m.version, h, map, pens, replay ? &m.words : nullptr, err)) continue;
        MakeDefaultPalette(&m.pens, &m.blockNames, &m.charaNames, &m.itemNames);
        if (!OldStage_Convert(h, map, pens, m)) continue;
        stage::ByteWriter w;
        ReplayBuffer in;
        in.m_Words = m.words;
        BuildStageFile(w, m.header, m.cells, m.pens, m.blockNames, m.charaNames, m.itemNames, replay ? &in : nullptr);
        StageModel again;
        if (!ParseStageFile(w.Data(), replay, again, err)) std::abort();
    }
    return 0;
}
