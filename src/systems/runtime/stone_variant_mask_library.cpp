/*
 * Turns variant mask images into silhouette records on the scratch grid and caches one per
 * variant. Each image goes through three steps: pending_decode() resolves the path, decode()
 * builds the record, and keep() files it under records or failed. data_for_variant() runs them at
 * once on the calling thread, while start_decoding_ahead() hands the middle step to a worker,
 * whose results enter the cache only when keep_decoded_ahead() collects them. The cache has no
 * lock, so everything but decode() has to stay on one thread.
 */
#include "systems/runtime/stone_variant_mask_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/numbers.h"
#include "engine/core/png_codec.h"
#include "engine/core/unusable_file_log.h"
#include "systems/runtime/game_config.h"

namespace lm {

// A decode running ahead: its jobs belong to the worker until `finished`.
struct StoneVariantMaskLibrary::Ahead {
    std::vector<PendingDecode> jobs;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Joining here keeps jobs, mutex and done alive until the worker has left them; destroying a
    // std::thread that is still joinable would end the program.
    ~Ahead() {
        if (worker.joinable()) worker.join();
    }
};

namespace {

// Keys in records and failed are wrapped indices, 0 to VARIANT_COUNT - 1, and keep() puts an index
// in one of the two at most.
struct State {
    bool probed = false;
    bool has_assets = false;
    std::map<int64_t, StoneVariantMaskLibrary::Record> records;
    // Variants whose image exists but does not decode; asking again would decode it again every call.
    std::set<int64_t> failed;
    std::unique_ptr<StoneVariantMaskLibrary::Ahead> ahead;
};

State& state() {
    static State s;
    return s;
}

constexpr int64_t GRID_W = GameConfig::SCRATCH_MASK_WIDTH;
constexpr int64_t GRID_H = GameConfig::SCRATCH_MASK_HEIGHT;
constexpr int64_t BLOCK = GameConfig::SCRATCH_BLOCK_SIZE;

// A grid coordinate from a real one; NaN and values beyond the grid land on its edges.
int64_t grid_cell(double v, int64_t count) {
    const double f = std::floor(v);
    // Written as a negated test because every comparison with NaN is false, which sends NaN to
    // cell 0 along with zero and negatives.
    if (!(f > 0.0)) return 0;
    // Compared as a double before the cast, since converting a value too large for int64_t is
    // undefined.
    if (f >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int64_t>(f);
}

// Resamples an image of any non-empty size to the grid by nearest pixel. The per-block counts add
// up to total_scratchable_pixels, and a block is marked inside exactly when its count is above
// zero.
StoneVariantMaskLibrary::Record build_record(int64_t index, const eng::Image& image) {
    auto rec = std::make_shared<VariantSilhouette>();
    rec->variant_index = index;
    rec->scratchable_mask.assign(static_cast<size_t>(GRID_W * GRID_H), 0);
    rec->inside_blocks.assign(static_cast<size_t>(StoneVariantMaskLibrary::block_count()), 0);
    rec->block_total_counts.assign(static_cast<size_t>(StoneVariantMaskLibrary::block_count()), 0);
    const int64_t w = image.width();
    const int64_t h = image.height();
    for (int64_t y = 0; y < GRID_H; ++y) {
        // Reads the source row under the middle of the grid row, in whole numbers. With h twice
        // GRID_H, row 0 reads source row 1 and row 1 reads 3; with h equal to GRID_H, each row
        // reads itself.
        const int64_t sy = eng::clampi((2 * y + 1) * h / (2 * GRID_H), 0, h - 1);
        for (int64_t x = 0; x < GRID_W; ++x) {
            const int64_t sx = eng::clampi((2 * x + 1) * w / (2 * GRID_W), 0, w - 1);
            const eng::Rgba8 px = image.get_pixel(sx, sy);
            // The brightest channel, dimmed by alpha: 200 at alpha 128 gives 100, and a fully
            // transparent pixel gives 0 whatever its colour.
            const int64_t c = static_cast<int64_t>(std::max({px.r, px.g, px.b}) * static_cast<double>(px.a) / 255.0);
            if (c < StoneVariantMaskLibrary::MASK_THRESHOLD_BYTE) continue;
            rec->scratchable_mask[static_cast<size_t>(y * GRID_W + x)] = 255;
            const size_t block = static_cast<size_t>(StoneVariantMaskLibrary::block_index_for_pixel(x, y));
            rec->inside_blocks[block] = 1;
            rec->block_total_counts[block] += 1;
            rec->total_scratchable_pixels += 1;
        }
    }
    return rec;
}

}  // namespace

// ---- Baked data ---------------------------------------------------------------------------------

std::string StoneVariantMaskLibrary::mask_path(int64_t variant_index) {
    // Negative indices become 0, and one digit is padded to two: 7 gives "07", 12 stays "12".
    std::string digits = std::to_string(std::max<int64_t>(0, variant_index));
    if (digits.size() < 2) digits = "0" + digits;
    return std::string(MASK_DIR) + "/stone_" + digits + "_mask_256.png";
}

bool StoneVariantMaskLibrary::has_baked_assets() {
    State& s = state();
    if (s.probed) return s.has_assets;
    // The answer is remembered either way, so files that appear or vanish later go unnoticed until
    // reset_for_tests(). One absent mask makes the whole set count as absent.
    s.probed = true;
    s.has_assets = true;
    for (int64_t i = 0; i < VARIANT_COUNT; ++i) {
        if (!eng::FileSystem::resource_exists(mask_path(i))) {
            s.has_assets = false;
            break;
        }
    }
    return s.has_assets;
}

void StoneVariantMaskLibrary::preload_all() {
    if (!has_baked_assets()) return;
    for (int64_t i = 0; i < VARIANT_COUNT; ++i) data_for_variant(i);
}

void StoneVariantMaskLibrary::reset_for_tests() {
    // Waits for a running worker, then drops its results without keeping them.
    state().ahead.reset();
    state() = State();
}

// ---- Records ------------------------------------------------------------------------------------

int64_t StoneVariantMaskLibrary::variant_index_for_seed(int64_t seed) { return eng::posmod(seed, VARIANT_COUNT); }

StoneVariantMaskLibrary::Record StoneVariantMaskLibrary::data_for_stone(const StoneData& stone) {
    return data_for_variant(variant_index_for_seed(stone.seed));
}

// Any index is accepted, as it wraps: -1 means the last variant. Returns null when the set is
// incomplete or this image failed before or fails now. A variant that a worker is still decoding
// is decoded here again, not waited for.
StoneVariantMaskLibrary::Record StoneVariantMaskLibrary::data_for_variant(int64_t variant_index) {
    const int64_t index = eng::posmod(variant_index, VARIANT_COUNT);
    State& s = state();
    auto it = s.records.find(index);
    if (it != s.records.end()) return it->second;
    if (!has_baked_assets() || s.failed.count(index) > 0) return nullptr;
    PendingDecode pending = pending_decode(index);
    decode(pending);
    keep(pending);
    return pending.record;
}

StoneVariantMaskLibrary::PendingDecode StoneVariantMaskLibrary::pending_decode(int64_t index) {
    PendingDecode pending;
    pending.variant_index = index;
    const std::string path = mask_path(index);
    // An empty full_path is how decode() learns that the file is absent.
    if (eng::FileSystem::resource_exists(path)) pending.full_path = eng::FileSystem::resource_path(path);
    return pending;
}

void StoneVariantMaskLibrary::start_decoding_ahead() {
    State& s = state();
    // One run at a time: a finished run also blocks a new one until keep_decoded_ahead() has
    // collected it.
    if (s.ahead || !has_baked_assets()) return;
    std::vector<PendingDecode> jobs;
    for (int64_t index = 0; index < VARIANT_COUNT; ++index)
        if (s.records.count(index) == 0 && s.failed.count(index) == 0) jobs.push_back(pending_decode(index));
    if (jobs.empty()) return;
    s.ahead = std::make_unique<Ahead>();
    s.ahead->jobs = std::move(jobs);
    // The worker gets the address of the heap object, which stays the same when
    // keep_decoded_ahead() moves the unique_ptr out of the state.
    Ahead* ahead = s.ahead.get();
    ahead->worker = std::thread([ahead] {
        for (PendingDecode& job : ahead->jobs) decode(job);
        // Setting the flag under the mutex keeps the waiter from missing the wake-up, and makes
        // the finished jobs visible to the thread that then sees the flag.
        const std::lock_guard<std::mutex> lock(ahead->mutex);
        ahead->finished = true;
        ahead->done.notify_all();
    });
}

// True means nothing is left to collect, also when no run was started; false means the worker is
// still busy and the call should be repeated. A wait of zero or less only polls.
bool StoneVariantMaskLibrary::keep_decoded_ahead(int64_t wait_usec) {
    State& s = state();
    if (!s.ahead) return true;
    {
        std::unique_lock<std::mutex> lock(s.ahead->mutex);
        if (!s.ahead->done.wait_for(lock, std::chrono::microseconds(std::max<int64_t>(0, wait_usec)),
                                    [&s] { return s.ahead->finished; }))
            return false;
    }
    // Taking the run out of the state first leaves room for another start_decoding_ahead().
    const std::unique_ptr<Ahead> ahead = std::move(s.ahead);
    ahead->worker.join();
    for (const PendingDecode& job : ahead->jobs) keep(job);
    return true;
}

// Works on the given job alone and never on the shared state, which is what lets the worker call
// it. Failure shows as a null record with the reason in why.
void StoneVariantMaskLibrary::decode(PendingDecode& pending) {
    pending.record = nullptr;
    pending.why = "file not found";
    if (pending.full_path.empty()) return;
    const eng::Image image = eng::PngCodec::read_file(pending.full_path, eng::PixelFormat::RGBA8, &pending.why);
    if (!image.empty()) pending.record = build_record(pending.variant_index, image);
}

void StoneVariantMaskLibrary::keep(const PendingDecode& pending) {
    State& s = state();
    const int64_t index = pending.variant_index;
    // The first result for a variant wins, so a record already handed out stays the cached one and
    // a failure is reported once.
    if (s.records.count(index) > 0 || s.failed.count(index) > 0) return;
    if (!pending.record) {
        s.failed.insert(index);
        eng::UnusableFileLog::report("StoneVariantMaskLibrary", "variant mask", mask_path(index), pending.why);
        return;
    }
    s.records[index] = pending.record;
}

// Gives the stone the silhouette its seed selects and sets its scratching progress back to
// untouched. Without a record it returns false before changing anything, so the stone keeps its
// old state.
bool StoneVariantMaskLibrary::apply_to_stone(StoneData& stone) {
    const Record rec = data_for_stone(stone);
    if (!rec) return false;
    const size_t blocks = static_cast<size_t>(block_count());
    stone.variant_index = rec->variant_index;
    stone.opened_mask.assign(static_cast<size_t>(GRID_W * GRID_H), 0);
    stone.scratchable_mask = rec->scratchable_mask;
    stone.total_scratchable_pixels = rec->total_scratchable_pixels;
    stone.opened_pixel_count = 0;
    stone.block_state.assign(blocks, 0);
    stone.block_total_counts = rec->block_total_counts;
    stone.block_opened_counts.assign(blocks, 0);
    stone.opened_ratio = 0.0;
    stone.revealed_value = 0.0;
    stone.total_revealed_value = 0.0;
    stone.fully_opened_block_count = 0;
    stone.revealed_small_crack_refs.clear();
    stone.revealed_big_crack_refs.clear();
    stone.revealed_small_cracks = 0;
    stone.revealed_big_cracks = 0;
    return true;
}

// Maps uv 0..1 onto the grid; coordinates outside that range are tested against the nearest edge
// cell. Without a record the answer is false.
bool StoneVariantMaskLibrary::is_inside_variant_mask(int64_t variant_index, const eng::Vec2f& uv) {
    const Record rec = data_for_variant(variant_index);
    if (!rec) return false;
    const int64_t col = grid_cell(static_cast<double>(uv.x) * GRID_W, GRID_W);
    const int64_t row = grid_cell(static_cast<double>(uv.y) * GRID_H, GRID_H);
    return rec->scratchable_mask[static_cast<size_t>(row * GRID_W + col)] > 0;
}

// ---- Block geometry -----------------------------------------------------------------------------

int64_t StoneVariantMaskLibrary::block_count_x() { return (GRID_W + BLOCK - 1) / BLOCK; }

// Rounds up so that a partial last block counts: 100 rows in blocks of 16 would give 115 / 16 = 7.
int64_t StoneVariantMaskLibrary::block_count_y() { return (GRID_H + BLOCK - 1) / BLOCK; }

int64_t StoneVariantMaskLibrary::block_count() { return block_count_x() * block_count_y(); }

// Numbers blocks row by row from the top-left pixel's block; coordinates off the grid fall into
// the nearest edge block, so the result always fits an array of block_count() entries.
int64_t StoneVariantMaskLibrary::block_index_for_pixel(int64_t x, int64_t y) {
    const int64_t bx = eng::clampi(x / BLOCK, 0, block_count_x() - 1);
    const int64_t by = eng::clampi(y / BLOCK, 0, block_count_y() - 1);
    return by * block_count_x() + bx;
}

// Built on the first call and shared afterwards. The loops run in the order of
// block_index_for_pixel(), so a block index also finds its centre, given in uv.
const std::vector<eng::Vec2f>& StoneVariantMaskLibrary::block_centers() {
    static const std::vector<eng::Vec2f> centers = [] {
        std::vector<eng::Vec2f> out;
        out.reserve(static_cast<size_t>(block_count()));
        for (int64_t by = 0; by < block_count_y(); ++by) {
            for (int64_t bx = 0; bx < block_count_x(); ++bx) {
                out.push_back(eng::Vec2f(static_cast<float>((static_cast<double>(bx) + 0.5) * BLOCK / GRID_W),
                                         static_cast<float>((static_cast<double>(by) + 0.5) * BLOCK / GRID_H)));
            }
        }
        return out;
    }();
    return centers;
}

}  // namespace lm
