// Compiles stage sources into a stage file with the stage library's own
// writer. stage_builder OUT_FILE [--replay REPLAY_FILE] SOURCE_FILE...: the
// sources are read as one source in the order given (shared pen files
// first); with --replay the source's [input] is also written as a replay of
// the stage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/fs/path.h"
#include "stage/stage_source.h"

namespace {

bool GamePath(const char* disk, std::string& out) {
    if (host::fs::ToGamePath(disk, out)) return true;
    std::fprintf(stderr, "stage_builder: %s has no CP932 form\n", disk);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stage_builder OUT_FILE [--replay REPLAY_FILE] SOURCE_FILE...\n");
        return 2;
    }
    int first = 2;
    const char* replay = nullptr;
    if (std::strcmp(argv[2], "--replay") == 0) {
        if (argc < 5) {
            std::fprintf(stderr, "usage: stage_builder OUT_FILE [--replay REPLAY_FILE] SOURCE_FILE...\n");
            return 2;
        }
        replay = argv[3];
        first = 4;
    }
    std::vector<StageSourceText> texts;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "stage_builder: cannot read %s\n", argv[i]);
            return 1;
        }
        texts.push_back({argv[i], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    StageModel model;
    std::string err;
    if (!CompileStageSources(texts, model, err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    if (replay && !model.bHasWords) {
        std::fprintf(stderr, "stage_builder: %s: the source has no [input] for the replay\n", argv[argc - 1]);
        return 1;
    }
    // The command line names the files on disk; the stage library takes the
    // game's form of the path.
    std::string out;
    if (!GamePath(argv[1], out)) return 1;
    if (!WriteStageModelFile(model, out.c_str(), err)) {
        std::fprintf(stderr, "stage_builder: %s\n", err.c_str());
        return 1;
    }
    if (replay) {
        if (!GamePath(replay, out)) return 1;
        if (!WriteReplayModelFile(model, out.c_str(), err)) {
            std::fprintf(stderr, "stage_builder: %s\n", err.c_str());
            return 1;
        }
    }
    return 0;
}
