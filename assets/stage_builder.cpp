// Compiles stage sources into a stage file with the stage library's own
// writer. stage_builder OUT_FILE SOURCE_FILE...: the sources are read as one
// source in the order given (shared pen files first).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/fs/path.h"
#include "stage/stage_source.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: stage_builder OUT_FILE SOURCE_FILE...\n");
        return 2;
    }
    std::vector<StageSourceText> texts;
    for (int i = 2; i < argc; ++i) {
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
    // The command line names the file on disk; the stage library takes the
    // game's form of the path.
    std::string out;
    if (!host::fs::ToGamePath(argv[1], out)) {
        std::fprintf(stderr, "stage_builder: %s has no CP932 form\n", argv[1]);
        return 1;
    }
    if (!WriteStageModelFile(model, out.c_str(), err)) {
        std::fprintf(stderr, "stage_builder: %s\n", err.c_str());
        return 1;
    }
    return 0;
}
