// Lifts, moves and drops floating pieces on a small layer stack with arbitrary bytes choosing
// the shapes, the cuts, the places and the undos, and checks the layers, the piece and the
// history's steps after every operation against a model computed from scratch.

#include "PieceScenario.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = RunPieceScenario({data, size});
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
