// The run controller's pack market served by the stone pack loader over the default pack (and its
// fallbacks). One process-wide instance; LogicServices installs it on GameService at start-up.
#pragma once

#include "services/pack_market_source.h"

namespace lm {

class StonePackMarketSource final : public PackMarketSource {
public:
    static StonePackMarketSource& shared();

    std::vector<StoneData> generate_day_stones_from_pack(int64_t day, int64_t run_seed, const eng::Json& field,
                                                         int64_t supplier_level,
                                                         const StoneValueTuning& tuning) override;
    eng::Task<std::vector<StoneData>> generate_day_stones_from_pack_async(
        int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level,
        std::shared_ptr<const StoneValueTuning> tuning, int64_t frame_budget_msec, ProgressCallback progress) override;
    // A stone that is no preview has nothing to decode and comes back as a copy.
    std::optional<StoneData> materialize_stone_if_needed(const StoneData& stone,
                                                        const StoneValueTuning& tuning) override;

    std::string last_error() const override;
    std::string last_loaded_pack_path() const override;
    int64_t last_loaded_pack_format_version() const override;
    int64_t last_loaded_pack_resident_bytes() const override;
};

}  // namespace lm
