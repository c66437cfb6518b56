// Where the run controller gets a day market from the shipped stone pack, and the full stone behind a
// lite preview stone. The stone pack loader implements it and is installed on GameService; with none
// installed every pack market comes out empty (so the procedural generator supplies the day) and a
// stone is used as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"
#include "engine/core/task.h"

namespace lm {

class PackMarketSource {
public:
    using ProgressCallback = std::function<void(double fraction, const std::string& message)>;

    virtual ~PackMarketSource() = default;

    // The day market of the default pack as full stones; empty when the pack yields none.
    virtual std::vector<StoneData> generate_day_stones_from_pack(int64_t day, int64_t run_seed, const eng::Json& field,
                                                                 int64_t supplier_level,
                                                                 const StoneValueTuning& tuning) = 0;
    // The same over frames; from a direct pack the stones are lite previews.
    virtual eng::Task<std::vector<StoneData>> generate_day_stones_from_pack_async(
        int64_t day, int64_t run_seed, eng::Json field, int64_t supplier_level,
        std::shared_ptr<const StoneValueTuning> tuning, int64_t frame_budget_msec, ProgressCallback progress) = 0;
    // The full stone behind a lite preview (carrying over its market state); nullopt when it cannot
    // be decoded.
    virtual std::optional<StoneData> materialize_stone_if_needed(const StoneData& stone,
                                                                const StoneValueTuning& tuning) = 0;

    // What the last market request reported.
    virtual std::string last_error() const = 0;
    virtual std::string last_loaded_pack_path() const = 0;
    virtual int64_t last_loaded_pack_format_version() const = 0;
    virtual int64_t last_loaded_pack_resident_bytes() const = 0;
};

}  // namespace lm
