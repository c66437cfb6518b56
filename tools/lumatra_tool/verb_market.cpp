// `market --seed N --day D [--field ID] [--supplier L] [--budget-ms B] [--source auto|pack|generator]
// [--pack FILE]`: prints one day's market as a JSON array, one object per stone in market order, each
// saying whether it came from the stone pack ("lmpack") or the generator. Without --budget-ms the
// synchronous markets run; with it their frame-sliced twins run on a driven main loop with that budget.
// "auto" takes the game's order: the pack first (the default pack and its fallbacks, or FILE), the
// generator when the pack yields nothing; "pack" fails when the pack yields nothing. Pack contexts are
// per field: "auto" and "pack" without --field take the field the game selects by default, while
// "generator" without --field uses the built-in field rules (for which a pack has no context). stderr
// says which source served and, after a fallback, why; a timing line and the pack diagnostics go there
// too.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/hash.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "systems/runtime/field_config.h"
#include "engine/core/file_system.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_loader.h"
#include "systems/runtime/stone_value_config.h"
#include "tool_verbs.h"

namespace {

using eng::Json;
using lm::StoneData;

struct MarketOptions {
    long long seed = 0;
    long long day = 1;
    std::string field_id;  // empty: the game's default field, or the built-in rules for the generator
    long long supplier = 0;
    std::optional<long long> budget_ms;
    std::string source = "auto";  // auto, pack or generator
    std::string pack_path = lm::StonePackLoader::DEFAULT_PACK_PATH;  // resource path, or FILE made absolute
};

// Fills the options; answers an error text for bad arguments.
std::optional<std::string> parse_options(const std::vector<std::string>& args, MarketOptions& out) {
    tool::ToolArgs options(args);
    bool bad = false;
    const bool has_seed = options.take_int("--seed", out.seed, bad);
    if (bad) return "--seed needs a whole number";
    const bool has_day = options.take_int("--day", out.day, bad);
    if (bad) return "--day needs a whole number";
    options.take_int("--supplier", out.supplier, bad);
    if (bad) return "--supplier needs a whole number";
    long long budget = 0;
    if (options.take_int("--budget-ms", budget, bad)) out.budget_ms = budget;
    if (bad) return "--budget-ms needs a whole number of milliseconds";
    const bool field_given = std::any_of(args.begin(), args.end(), [](const std::string& a) {
        return a == "--field" || a.rfind("--field=", 0) == 0;
    });
    if (!options.take_value("--field", out.field_id) && field_given) return "--field needs a field id";
    const auto given = [&](const std::string& name) {
        return std::any_of(args.begin(), args.end(),
                           [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
    };
    const bool source_given = given("--source");
    if (!options.take_value("--source", out.source) && source_given) return "--source needs auto, pack or generator";
    if (out.source != "auto" && out.source != "pack" && out.source != "generator")
        return "--source needs auto, pack or generator";
    const bool pack_given = given("--pack");
    std::string pack_file;
    if (options.take_value("--pack", pack_file)) {
        out.pack_path = eng::FileSystem::normalize(pack_file);
        if (out.pack_path.empty()) return "--pack needs a file name";
    } else if (pack_given) {
        return "--pack needs a file name";
    }
    if (pack_given && out.source == "generator") return "--pack has no use with --source generator";
    std::string unknown;
    if (options.has_unknown_option(unknown)) return "unknown option " + unknown;
    if (!options.rest().empty()) return "unexpected argument " + options.rest().front();
    if (!has_seed) return "--seed is required";
    if (!has_day) return "--day is required";
    if (out.day < 1) return "--day counts from 1";
    if (out.supplier < 0) return "--supplier cannot be negative";
    return std::nullopt;
}

// A digest of everything scratching reveals, so two listings can be compared beyond their summaries.
std::string content_digest(const StoneData& stone) {
    Json layers = Json::array();
    for (const auto& layer : stone.layers) layers.push_back(layer.to_dict());
    uint32_t h = eng::Hash::fnv1a32(layers.dump());
    for (const auto& block : stone.block_stats) {
        const Json b = {block.bo_count,         block.nuo_count,      block.dou_count, block.color_band_count,
                        block.small_crack_refs, block.big_crack_refs, block.revealed_value};
        const std::string text = b.dump();
        for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * eng::Hash::FNV_PRIME;
    }
    for (uint8_t v : stone.scratchable_mask) h = (h ^ v) * eng::Hash::FNV_PRIME;
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08x", h);
    return buf;
}

Json stone_json(const StoneData& stone, size_t slot, const char* source) {
    Json o = Json::object();
    o["slot"] = slot;
    o["source"] = source;
    o["lite_preview"] = stone.prebaked_lite_preview;
    o["seed"] = stone.seed;
    o["variant_index"] = stone.variant_index;
    o["price"] = stone.purchase_price;
    o["true_value"] = stone.true_value;
    o["display_name"] = stone.display_name;
    o["market_badge_text"] = stone.market_badge_text;
    o["market_badge_note"] = stone.market_badge_note;
    o["color_profile_id"] = stone.color_profile_id;
    o["base_tier"] = stone.base_tier;
    o["quality_bonus"] = stone.quality_bonus;
    o["layers"] = {{"bo", stone.bo_count},
                   {"nuo", stone.nuo_count},
                   {"dou", stone.dou_count},
                   {"color_band", stone.color_band_count},
                   {"small_crack", stone.small_crack_count},
                   {"big_crack", stone.big_crack_count}};
    o["digest"] = content_digest(stone);
    return o;
}

// Runs a frame-sliced market on the main scheduler, one frame at a time, measuring each frame.
std::vector<StoneData> run_budgeted(eng::Task<std::vector<StoneData>> (*start)(const MarketOptions&, const Json&,
                                                                               const lm::StoneValueTuning*),
                                    const MarketOptions& opt, const Json& field, const lm::StoneValueTuning* tuning,
                                    int64_t& frames, int64_t& longest_frame_usec) {
    eng::Scheduler& scheduler = eng::Scheduler::main();
    scheduler.set_loop_running(true);
    const int64_t start_usec = eng::Clock::ticks_usec();
    eng::Task<std::vector<StoneData>> task = start(opt, field, tuning);
    longest_frame_usec = std::max(longest_frame_usec, eng::Clock::ticks_usec() - start_usec);
    frames += 1;
    while (!task.done()) {
        const int64_t frame_start = eng::Clock::ticks_usec();
        scheduler.run_frame(1.0 / 60.0);
        longest_frame_usec = std::max(longest_frame_usec, eng::Clock::ticks_usec() - frame_start);
        ++frames;
    }
    scheduler.set_loop_running(false);
    return std::move(task.result());
}

eng::Task<std::vector<StoneData>> start_generator(const MarketOptions& opt, const Json& field,
                                                  const lm::StoneValueTuning* tuning) {
    return lm::StoneGenerator::generate_day_stones_async(opt.day, opt.seed, tuning, field, opt.supplier,
                                                         *opt.budget_ms);
}

eng::Task<std::vector<StoneData>> start_pack(const MarketOptions& opt, const Json& field,
                                             const lm::StoneValueTuning* tuning) {
    return lm::StonePackLoader::generate_day_stones_from_pack_async(opt.day, opt.seed, field, opt.supplier,
                                                                    opt.pack_path, tuning, *opt.budget_ms);
}

// The pack's diagnostics after a pack market, for stderr.
std::string pack_diagnostics(bool served) {
    if (served) {
        return eng::Log::format("[market] pack %s (format %lld, %lld bytes)",
                                lm::StonePackLoader::last_loaded_pack_path().c_str(),
                                static_cast<long long>(lm::StonePackLoader::last_loaded_pack_format_version()),
                                static_cast<long long>(lm::StonePackLoader::last_loaded_pack_resident_bytes()));
    }
    const std::string error = lm::StonePackLoader::last_error();
    return "[market] pack market empty" + (error.empty() ? std::string() : ": " + error);
}

int run_market(const std::vector<std::string>& args) {
    MarketOptions opt;
    if (auto error = parse_options(args, opt)) {
        std::fprintf(stderr, "lumatra-tool market: %s\n", error->c_str());
        return tool::EXIT_BAD_ARGS;
    }
    Json field = Json::object();
    if (!opt.field_id.empty()) {
        field = lm::FieldConfig::field_by_id(opt.field_id);
        if (field.empty()) {
            std::fprintf(stderr, "lumatra-tool market: no field with id %s\n", opt.field_id.c_str());
            return tool::EXIT_BAD_ARGS;
        }
    } else if (opt.source != "generator") {
        // The pack may serve: its contexts are per field, so take the field the game selects.
        const std::vector<Json> fields = lm::FieldConfig::fields();
        if (!fields.empty()) {
            const int64_t count = static_cast<int64_t>(fields.size());
            field = fields[static_cast<size_t>(eng::clampi(lm::FieldConfig::default_selected_index(), 0, count - 1))];
            eng::Log::print(eng::Log::format("[market] field %s (the game's default field; --field picks another)",
                                             field.value("id", "").c_str()));
        }
    }
    const auto tuning = lm::StoneValueConfig::current_tuning();

    const std::clock_t cpu_start = std::clock();
    const int64_t wall_start = eng::Clock::ticks_usec();
    int64_t frames = 0;
    int64_t longest = 0;
    std::vector<StoneData> market;
    const char* source = "generator";
    if (opt.source != "generator") {
        market = opt.budget_ms ? run_budgeted(start_pack, opt, field, tuning.get(), frames, longest)
                               : lm::StonePackLoader::generate_day_stones_from_pack(
                                     opt.day, opt.seed, field, opt.supplier, opt.pack_path, tuning.get());
        eng::Log::print(pack_diagnostics(!market.empty()));
        if (!market.empty()) {
            source = "lmpack";
            eng::Log::print("[market] source: lmpack");
        } else {
            const std::string error = lm::StonePackLoader::last_error();
            std::string why = error.empty() ? "the pack gave no market" : "the pack gave no market: " + error;
            if (opt.source == "pack") {
                std::fprintf(stderr, "lumatra-tool market: %s\n", why.c_str());
                return tool::EXIT_FAILED;
            }
            eng::Log::print("[market] source: generator; " + why);
        }
    } else {
        eng::Log::print("[market] source: generator (asked for)");
    }
    if (market.empty()) {
        market = opt.budget_ms
                     ? run_budgeted(start_generator, opt, field, tuning.get(), frames, longest)
                     : lm::StoneGenerator::generate_day_stones(opt.day, opt.seed, tuning.get(), field, opt.supplier);
    }
    const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double wall_ms = static_cast<double>(eng::Clock::ticks_usec() - wall_start) / 1000.0;

    Json out = Json::array();
    for (size_t i = 0; i < market.size(); ++i) out.push_back(stone_json(market[i], i, source));
    std::printf("%s\n", out.dump(2).c_str());

    std::string timing = eng::Log::format("[market] %d stones in %.1f ms CPU (%.1f ms wall)",
                                          static_cast<int>(market.size()), cpu_ms, wall_ms);
    if (opt.budget_ms) {
        timing += eng::Log::format(", %lld frames at a %lld ms budget, longest frame %.2f ms",
                                   static_cast<long long>(frames), *opt.budget_ms, static_cast<double>(longest) / 1000.0);
    }
    eng::Log::print(timing);
    return tool::EXIT_OK;
}

const tool::ToolVerbRegistration registration({
    "market",
    "market --seed N --day D [--field ID] [--supplier L] [--budget-ms B] [--source auto|pack|generator] [--pack FILE]",
    "print one day's market (from the stone pack or the generator) as JSON",
    run_market,
});

}  // namespace
