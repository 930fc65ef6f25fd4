// Stage and replay reader: any bytes are refused or read; what is read
// writes back and reads again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stage/stage_file.h"

namespace {

std::vector<uint8_t> Build(const StageModel& m) {
    stage::ByteWriter w;
    ReplayBuffer in;
    in.m_Words = m.words;
    BuildStageFile(w, m.header, m.cells, m.pens, m.blockNames, m.charaNames, m.itemNames, m.bHasWords ? &in : nullptr);
    return w.Data();
}

void Check(const std::vector<uint8_t>& bytes, bool replay) {
    StageModel m;
    std::string err;
    if (!ParseStageFile(bytes, replay, m, err)) return;
    const std::vector<uint8_t> once = Build(m);
    StageModel again;
    if (!ParseStageFile(once, replay, again, err)) std::abort();
    if (Build(again) != once) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Check(bytes, false);
    Check(bytes, true);
    return 0;
}
