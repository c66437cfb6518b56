// libFuzzer target for the stone pack readers. Any input must be read without a crash, a sanitizer
// report or a broken reader invariant; the seeds are tests/fixtures/stone_packs/corpus.
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "support/stone_pack_fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        // Writers warn about over-long lists; a fuzzer run has no use for those lines.
        eng::Log::set_sink_for_tests([](eng::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const testing_support::StonePackReadOutcome outcome = testing_support::read_stone_pack_every_way(data, size);
    if (!outcome.broken.empty()) {
        std::fprintf(stderr, "stone pack reader invariant broken: %s\n", outcome.broken.c_str());
        std::abort();
    }
    return 0;
}
