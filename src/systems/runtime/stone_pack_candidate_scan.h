// The scan step of the offline chunked pack build: files every market stone as a candidate under its
// bucket key and tallies, per context and market shape, which key stood in each slot. Candidates are
// kept as their encoded stone records (a few KB each) rather than whole stones, so a build over tens
// of thousands of sampled stones stays small; markets can be added one at a time and thrown away.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"

namespace lm {

class StonePackCandidateScan {
public:
    // One sampled day market (a market as the procedural day market assembly makes it).
    struct MarketSample {
        eng::Json field = eng::Json::object();  // the field record the market was made for
        std::string field_id;                   // used when the field record has no "id"
        int64_t day = 1;
        int64_t supplier_level = 0;
        std::vector<const StoneData*> stones;  // slot order; null entries are skipped
        const StoneValueTuning* tuning = nullptr;  // none: the built-in default tuning
        bool contribute_candidates = true;  // false: shapes the templates, adds no stones
    };

    // How often each bucket key stood in one slot position of one market shape.
    struct TemplateTally {
        std::string template_key;  // the stones' modes joined with ","
        int64_t market_count = 0;
        std::vector<std::map<std::string, int64_t>> slot_counts;
    };
    struct ContextTally {
        std::string context_key;
        std::vector<TemplateTally> templates;  // in order first seen
    };

    // Notes the start of the build for the trace and writes its "start" line.
    explicit StonePackCandidateScan(int64_t market_count = 0, std::string profile_log_path = "");

    // Scans one market. A stone whose record the pack format cannot hold (a seed outside 0 .. 2^32 - 1,
    // a list longer than its count field, a crack reference above 65535, a text above 65535 bytes)
    // stops the build: it is recorded in error() and the later markets are ignored.
    void add_market(const MarketSample& market);

    const std::string& error() const { return _error; }
    int64_t candidate_count() const { return static_cast<int64_t>(records.size()); }
    int64_t started_msec() const { return _started_msec; }
    const std::string& profile_log_path() const { return _profile_log_path; }

    // The scan's results, handed to the merge and selection steps.
    std::vector<std::vector<uint8_t>> records;  // candidate records, stone id 0 in their first 4 bytes
    std::vector<std::string> bucket_order;      // bucket keys in order first seen
    std::unordered_map<std::string, std::vector<int32_t>> bucket_candidates;  // key → candidate indices
    std::vector<ContextTally> contexts;         // in order first seen

    // Why the record of a stone cannot be stored, or empty.
    static std::string _unstorable_reason(const StoneData& stone);

private:
    std::string _profile_log_path;
    int64_t _started_msec = 0;
    std::string _error;
    std::unordered_map<std::string, size_t> _context_index;
    std::vector<std::unordered_map<std::string, size_t>> _template_index;  // per context
};

}  // namespace lm
