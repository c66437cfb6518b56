// Cost and size of the run snapshot of a full day: the largest market the default field offers (every base
// slot and high-price extra at the top supplier level), half of its stones bought and scratched fully open
// with default-brush strokes, and the shelf holding the pieces cut from them. The autosave writes this
// after every change, so it must be written in 30 ms and stay under 8 MB. "json_bytes" is the text size.
//
// BM_AutosaveFrame is what the frame that autosaves pays on day 2 of such a run (six stones): building
// the snapshot and handing it to the background writer, which makes its text and writes it off the
// frame. It must stay under 4 ms; BM_AutosaveEveryFrame is the same with an autosave in every frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>

#include "data/jewelry_data.h"
#include "data/run_state.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_value_config.h"

namespace {

using lm::RunState;
using lm::SaveService;
using lm::StoneData;

constexpr int64_t TOP_SUPPLIER_LEVEL = 10;
constexpr int PIECES_PER_OPENED_STONE = 2;

// Strokes across the whole stone at the default brush and spacing until it opens fully.
void scratch_open(StoneData& stone) {
    const double radius = lm::GameConfig::BRUSH_RADIUS_DEFAULT;
    const float step = static_cast<float>(radius * 0.35);
    for (float v = 0.1f; v < 0.92f && stone.opened_ratio < 1.0; v += static_cast<float>(radius))
        for (float u = 0.04f; u < 0.96f && stone.opened_ratio < 1.0; u += step) stone.stamp_scratch_at({u, v}, radius);
    stone.force_open();
}

lm::JewelryData cut_piece(const StoneData& stone, int64_t shape_id) {
    lm::JewelryData piece;
    piece.jewelry_type = shape_id % 6;
    piece.blueprint_id = piece.jewelry_type;
    piece.shape_instance_id = shape_id;
    piece.source_seed = stone.seed;
    piece.source_color_profile_id = stone.resolved_color_profile_id();
    piece.shape_position = {0.35f + 0.3f * static_cast<float>(shape_id % 2), 0.5f};
    piece.region_value = 900.0 + static_cast<double>(shape_id);
    piece.sell_price = 1200 + shape_id;
    piece.jewelry_name = lm::JewelryData::generate_display_name(stone.seed, piece.jewelry_type, shape_id,
                                                                piece.shape_position, 1.0, 0.0,
                                                                piece.source_color_profile_id);
    piece.source_stone_dict = stone.to_jewelry_dict();
    return piece;
}

std::unique_ptr<RunState> full_day(int64_t day = 1) {
    auto state = std::make_unique<RunState>();
    const eng::Json field = lm::FieldConfig::fields().front();
    state->reset(230521, field);
    state->day = day;
    state->start_new_day();
    const auto tuning = lm::StoneValueConfig::current_tuning();
    std::vector<StoneData> market = lm::StoneGenerator::generate_day_stones(day, 230521, tuning.get(), field,
                                                                            TOP_SUPPLIER_LEVEL);
    for (size_t i = 0; i < market.size(); ++i) {
        auto stone = std::make_shared<StoneData>(std::move(market[i]));
        if (i % 2 == 0) {
            state->generated_stones.push_back(stone);
            continue;
        }
        stone->display_order = state->next_stone_display_order++;
        scratch_open(*stone);
        for (int p = 0; p < PIECES_PER_OPENED_STONE; ++p) {
            state->display_jewelry.push_back(
                std::make_shared<lm::JewelryData>(cut_piece(*stone, static_cast<int64_t>(state->display_jewelry.size()) + 1)));
        }
        state->owned_stones.push_back(stone);
    }
    return state;
}

// A private user data folder, so the benchmark never touches the player's saves.
class BenchUserDir {
public:
    BenchUserDir() {
        char pattern[] = "/tmp/lumatra_snapshot_bench_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        _path = made ? made : "/tmp";
        eng::FileSystem::set_user_data_dir_for_tests(_path);
    }
    ~BenchUserDir() {
        for (const std::string& name : eng::FileSystem::list_dir(_path))
            eng::FileSystem::remove_file(eng::FileSystem::join(_path, name));
        eng::FileSystem::remove_file(_path);
    }

private:
    std::string _path;
};

void add_counters(benchmark::State& bench, const RunState& state, size_t bytes) {
    bench.counters["json_bytes"] = static_cast<double>(bytes);
    bench.counters["stones"] = static_cast<double>(state.generated_stones.size() + state.owned_stones.size());
    bench.counters["pieces"] = static_cast<double>(state.display_jewelry.size());
}

void BM_RunSnapshotText(benchmark::State& bench) {
    const auto state = full_day();
    SaveService saves;
    size_t bytes = 0;
    for (auto _ : bench) {
        const std::string text = SaveService::snapshot_text(
            saves.run_snapshot(*state, 2, state->owned_stones.front().get(), 0, 1.0, true));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    add_counters(bench, *state, bytes);
}
BENCHMARK(BM_RunSnapshotText)->Unit(benchmark::kMillisecond);

// What the autosave pays: the snapshot, its text and the atomic replace with its fsyncs.
void BM_RunSnapshotWrite(benchmark::State& bench) {
    BenchUserDir dir;
    const auto state = full_day();
    SaveService saves;
    for (auto _ : bench) {
        const bool ok = saves.save_run_state(*state, 2, state->owned_stones.front().get(), 0, 1.0, true);
        if (!ok) bench.SkipWithError("the run save could not be written");
    }
    add_counters(bench, *state, static_cast<size_t>(eng::FileSystem::file_length(SaveService::run_save_file())));
}
BENCHMARK(BM_RunSnapshotWrite)->Unit(benchmark::kMillisecond);

// The autosave frame: the snapshot handed to the background writer. Between frames the writer finishes
// (outside the timing), as it does between two autosaves of a player's actions.
void BM_AutosaveFrame(benchmark::State& bench) {
    BenchUserDir dir;
    const auto state = full_day(2);
    SaveService saves;
    for (auto _ : bench) {
        saves.queue_run_save(*state, 2, state->owned_stones.front().get(), 0, 1.0, true);
        bench.PauseTiming();
        if (!saves.flush_writes()) bench.SkipWithError("the run save could not be written");
        bench.ResumeTiming();
    }
    add_counters(bench, *state, static_cast<size_t>(eng::FileSystem::file_length(SaveService::run_save_file())));
    bench.counters["day"] = static_cast<double>(state->day);
}
BENCHMARK(BM_AutosaveFrame)->Unit(benchmark::kMillisecond);

// An autosave in every frame of a 60 Hz game: the writer is often still writing the previous one (the
// newest snapshot then replaces the queued one). Only the autosave is timed; the rest of the frame is
// spent waiting.
void BM_AutosaveEveryFrame(benchmark::State& bench) {
    BenchUserDir dir;
    const auto state = full_day(2);
    SaveService saves;
    for (auto _ : bench) {
        const auto frame_start = std::chrono::steady_clock::now();
        saves.queue_run_save(*state, 2, state->owned_stones.front().get(), 0, 1.0, true);
        bench.PauseTiming();
        std::this_thread::sleep_until(frame_start + std::chrono::microseconds(16667));
        bench.ResumeTiming();
    }
    if (!saves.flush_writes()) bench.SkipWithError("the run save could not be written");
    add_counters(bench, *state, static_cast<size_t>(eng::FileSystem::file_length(SaveService::run_save_file())));
}
BENCHMARK(BM_AutosaveEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

// The way back when the run is continued.
void BM_RunSnapshotLoad(benchmark::State& bench) {
    BenchUserDir dir;
    const auto state = full_day();
    SaveService saves;
    saves.save_run_state(*state, 2, state->owned_stones.front().get(), 0, 1.0, true);
    for (auto _ : bench) {
        SaveService::LoadedRunSnapshot loaded = saves.load_run_snapshot();
        benchmark::DoNotOptimize(loaded.state.get());
    }
    add_counters(bench, *state, static_cast<size_t>(eng::FileSystem::file_length(SaveService::run_save_file())));
}
BENCHMARK(BM_RunSnapshotLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
