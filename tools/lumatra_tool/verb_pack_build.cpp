// `pack build --out FILE [--builder pack|direct] [--seed N] [--days D] [--field ID] [--runs R]
// [--representatives K] [--key-mode MODE] [--trace FILE]`: generates the day markets of one field for
// R sampled runs over days 1..D and every supplier level the supplier contract reaches, builds a
// chunked ("pack") or direct stone pack from their base slots, checks it, writes it atomically and
// prints the builder's metrics as JSON. A pack that fails its check is never written.
#include "verb_pack_build.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/item_config.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_pack_builder.h"
#include "systems/runtime/stone_value_config.h"
#include "tool_verbs.h"

namespace tool {

namespace {

using eng::Json;
using lm::StoneData;
using lm::StonePackBuilder;

// Sampled runs are this far apart, so no two runs draw their slot seeds from overlapping ranges.
constexpr int64_t RUN_SEED_STRIDE = 1000003;
// Caps the supplier loop whatever the item config allows: levels 0 to 10 at the most, so up to 11
// markets for each day and run.
constexpr int64_t MAX_CONTEXT_SUPPLIER_LEVEL = 10;

// The defaults are the settings of the shipped default pack: the economy profile keeps three stones
// of every price, value and look class, which gives a few thousand distinct stones in about 5 MB.
struct BuildOptions {
    std::string out;
    std::string builder = "direct";
    long long seed = 1;
    // Stays optional so that an omitted option can be told from a typed number; the fallback needs
    // the field, which is looked up after parsing.
    std::optional<long long> days;  // none: the field's run length
    std::string field_id;           // empty: the lobby's default field
    long long runs = 40;
    long long representatives = 3;
    std::string key_mode = "singleton_v5_economy";
    std::string trace;
};

// Looks in the raw arguments for `--name` or `--name=...`; `--outer` does not count as `--out`. It
// lets the parser tell an option left out, which keeps its default, from one typed without a
// value.
bool given(const std::vector<std::string>& args, const std::string& name) {
    return std::any_of(args.begin(), args.end(),
                       [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
}

// Answers the text of the first problem found, or nullopt when the options are usable. On an error
// `out` may be partly filled, so the caller must not go on with it. Every known option has to be
// taken before the unknown-option and leftover checks, which would otherwise trip over it.
std::optional<std::string> parse_options(const std::vector<std::string>& args, BuildOptions& out) {
    ToolArgs options(args);
    bool bad = false;
    for (const auto& [name, target] : {std::pair<const char*, std::string*>{"--out", &out.out},
                                       {"--builder", &out.builder},
                                       {"--field", &out.field_id},
                                       {"--key-mode", &out.key_mode},
                                       {"--trace", &out.trace}}) {
        if (!options.take_value(name, *target) && given(args, name)) return std::string(name) + " needs a value";
    }
    // `bad` is shared by all number options and tested after each one, so the message names the
    // option that was wrong.
    options.take_int("--seed", out.seed, bad);
    if (bad) return "--seed needs a whole number";
    // Read into a local first, so `out.days` is set only when the option was really given.
    long long days = 0;
    if (options.take_int("--days", days, bad)) out.days = days;
    if (bad) return "--days needs a whole number";
    options.take_int("--runs", out.runs, bad);
    if (bad) return "--runs needs a whole number";
    options.take_int("--representatives", out.representatives, bad);
    if (bad) return "--representatives needs a whole number";
    std::string unknown;
    if (options.has_unknown_option(unknown)) return "unknown option " + unknown;
    if (!options.rest().empty()) return "unexpected argument " + options.rest().front();
    if (out.out.empty()) return "--out is required";
    if (out.builder != "pack" && out.builder != "direct") return "--builder is pack or direct";
    if (out.days && *out.days < 1) return "--days counts from 1";
    if (out.runs < 1) return "--runs needs at least 1";
    if (out.representatives < 1) return "--representatives needs at least 1";
    // The error text below spells out the same names, so a new mode has to be added in both
    // places.
    static const std::vector<std::string> MODES = {"exact", "perceived_v4", "singleton_v5", "singleton_v5_economy",
                                                   "singleton_v5_ultra"};
    if (std::find(MODES.begin(), MODES.end(), out.key_mode) == MODES.end())
        return "--key-mode is one of exact, perceived_v4, singleton_v5, singleton_v5_economy, singleton_v5_ultra";
    return std::nullopt;
}

// The base slots of a generated market: the assembly appends its high-price extras after them, and a
// pack market adds its own extras from the pack, so only the base slots make the market's template.
std::optional<size_t> base_slot_count(size_t market_size, const lm::StoneValueTuning& tuning) {
    // The extras depend on the base count, so the split is found by trying each base upwards; the
    // smallest match wins. If a base of 8 earned 2 extras, a market of 10 would give 8. With no
    // match the answer is nullopt and the job stops.
    for (size_t base = 0; base <= market_size; ++base) {
        // A negative count is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        const auto extras = static_cast<size_t>(
            std::max<int64_t>(0, lm::StoneGenerator::high_price_extra_count(static_cast<int64_t>(base), &tuning)));
        if (base + extras == market_size) return base;
    }
    return std::nullopt;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "lumatra-tool pack build: %s\n", message.c_str());
    return EXIT_FAILED;
}

}  // namespace

// Bad options and an unknown field end with EXIT_BAD_ARGS before any sampling; everything that
// goes wrong later goes through fail() and ends with EXIT_FAILED.
int run_pack_build(const std::vector<std::string>& args) {
    BuildOptions opt;
    if (const auto error = parse_options(args, opt)) {
        std::fprintf(stderr, "lumatra-tool pack build: %s\n", error->c_str());
        std::fprintf(stderr,
                     "usage: lumatra-tool pack build --out FILE [--builder pack|direct] [--seed N] [--days D] "
                     "[--field ID] [--runs R] [--representatives K] [--key-mode MODE] [--trace FILE]\n");
        return EXIT_BAD_ARGS;
    }
    Json field;
    if (opt.field_id.empty()) {
        const std::vector<Json> fields = lm::FieldConfig::fields();
        field = fields[static_cast<size_t>(
            eng::clampi(lm::FieldConfig::default_selected_index(), 0, static_cast<int64_t>(fields.size()) - 1))];
    } else {
        field = lm::FieldConfig::field_by_id(opt.field_id);
        if (!field.is_object() || field.empty()) {
            std::fprintf(stderr, "lumatra-tool pack build: no field %s in the field rules\n", opt.field_id.c_str());
            return EXIT_BAD_ARGS;
        }
    }
    // Done for the default and the chosen field alike, so the day count, the generator and the
    // samples all work from the same form.
    field = lm::FieldConfig::canonical_field(field);
    const int64_t days = opt.days ? *opt.days : lm::FieldConfig::max_days(field);
    const int64_t top_supplier = eng::clampi(lm::ItemConfig::item_max_level("supplier_contract"), 0,
                                             MAX_CONTEXT_SUPPLIER_LEVEL);
    // Held until the function returns, because the generator and every sample take a raw pointer
    // to it. Using one tuning throughout also makes the base count match the markets it is worked
    // out from.
    const std::shared_ptr<const lm::StoneValueTuning> tuning = lm::StoneValueConfig::current_tuning();
    // Level 0 counts too, hence the + 1: 2 days, a top level of 3 and 5 runs make 2 * 4 * 5 = 40
    // markets.
    const int64_t market_total = days * (top_supplier + 1) * opt.runs;

    const int64_t started = eng::Clock::ticks_msec();
    lm::StonePackCandidateScan scan(market_total, opt.trace);
    int64_t sampled = 0;
    for (int64_t day = 1; day <= days; ++day) {
        for (int64_t supplier = 0; supplier <= top_supplier; ++supplier) {
            for (int64_t run = 0; run < opt.runs; ++run) {
                // Run 0 uses the seed itself; seed 1 gives 1, 1000004, 2000007 and so on. A run
                // keeps its seed over all days and levels. The wrapping helpers matter for large
                // seeds, since plain signed overflow is undefined.
                const int64_t run_seed = eng::wrap_add(opt.seed, eng::wrap_mul(run, RUN_SEED_STRIDE));
                const std::vector<StoneData> market =
                    lm::StoneGenerator::generate_day_stones(day, run_seed, tuning.get(), field, supplier);
                const std::optional<size_t> base = base_slot_count(market.size(), *tuning);
                if (!base) {
                    return fail(eng::Log::format("the market of run seed %lld, day %lld, supplier level %lld has %zu "
                                                 "stones, which no base count and its extras add up to",
                                                 static_cast<long long>(run_seed), static_cast<long long>(day),
                                                 static_cast<long long>(supplier), market.size()));
                }
                StonePackBuilder::MarketSample sample;
                sample.field = field;
                sample.day = day;
                sample.supplier_level = supplier;
                sample.tuning = tuning.get();
                // These point into `market`, which lives until the end of this pass, so the sample
                // must be handed over within it.
                for (size_t i = 0; i < *base; ++i) sample.stones.push_back(&market[i]);
                scan.add_market(sample);
                if (!scan.error().empty()) return fail(scan.error());
                // The increment comes first, so both tests see the market just added: 450 markets
                // report at 200, 400 and 450.
                if (++sampled % 200 == 0 || sampled == market_total) {
                    eng::Log::print(eng::Log::format("[pack build] sampled %lld/%lld markets, %lld candidate stones",
                                                     static_cast<long long>(sampled),
                                                     static_cast<long long>(market_total),
                                                     static_cast<long long>(scan.candidate_count())));
                }
            }
        }
    }

    StonePackBuilder::Options options;
    options.profile_log_path = opt.trace;
    options.representatives_per_bucket = opt.representatives;
    options.bucket_key_mode = opt.key_mode;
    // Either branch moves the scan away, so it must not be read from here on.
    const StonePackBuilder::Result result = opt.builder == "pack"
                                                ? StonePackBuilder::build_pack_bytes(std::move(scan), options)
                                                : StonePackBuilder::build_direct_pack_bytes(std::move(scan), options);
    if (!result.error.empty()) return fail(result.error);
    // Tested after the builder's own error, so an empty result without one gets its own message
    // instead of a failed check.
    if (result.bytes.empty()) return fail("the builder made no pack (no market held a stone)");
    if (const std::string problem = StonePackBuilder::check_pack_bytes(result.bytes); !problem.empty())
        return fail("the built pack is unsound, nothing written: " + problem);

    // Built from the iterator range, so zero bytes inside the pack are kept.
    const std::string bytes(result.bytes.begin(), result.bytes.end());
    if (!eng::FileSystem::atomic_write(opt.out, bytes)) return fail("cannot write " + opt.out);
    const auto written = eng::FileSystem::read_bytes(opt.out);
    if (!written || *written != result.bytes) return fail(opt.out + " does not read back as written");

    eng::Log::print(eng::Log::format("[pack build] %lld markets, %zu bytes to %s in %lld ms",
                                     static_cast<long long>(sampled), result.bytes.size(), opt.out.c_str(),
                                     static_cast<long long>(eng::Clock::ticks_msec() - started)));
    // Reached only once the file has read back equal, so a failed job prints no metrics.
    std::printf("%s\n", result.metrics.dump(2).c_str());
    return EXIT_OK;
}

}  // namespace tool
