/*
 * Supplies the textures and materials a stone's shell is drawn with and keeps the shared ones in
 * one process-wide FactoryState. A stone's seed picks a variant, under whose index both the shell
 * picture and the silhouette are cached; create_stone_material joins the picture with tint, masks
 * and rim for the shell shader. The warm-ups fill the same slots ahead of use, and
 * clear_runtime_caches empties them down to the variants it is told to keep. Separately,
 * create_static_layers paints a grey shell from two tiles without any material. Nothing here locks
 * the state, so it must not be entered from several threads at once.
 */
#include "render/stone_texture_factory.h"
#include "systems/runtime/runtime_cache_release.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "data/stone_data.h"
#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "render/stone_shell_shader.h"
#include "render/visual_hash.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_variant_mask_library.h"

namespace lm {

const std::array<eng::Color, 8> StoneTextureFactory::OUTER_PALETTE = {
    eng::Color(0.58, 0.54, 0.47), eng::Color(0.7, 0.63, 0.53), eng::Color(0.63, 0.66, 0.7),
    eng::Color(0.74, 0.62, 0.52), eng::Color(0.64, 0.69, 0.58), eng::Color(0.78, 0.72, 0.64),
    eng::Color(0.55, 0.58, 0.58), eng::Color(0.72, 0.6, 0.55),
};

// One list per base tier, 0 to 4, of positions in OUTER_PALETTE. No list may be empty, as its size
// is used as a divisor, and the order counts: moving an entry changes the tint of existing seeds.
const std::array<std::vector<int64_t>, 5> StoneTextureFactory::ALLOWED_OUTER_INDICES = {
    std::vector<int64_t>{1, 3, 5, 7}, std::vector<int64_t>{0, 2, 4, 6}, std::vector<int64_t>{0, 1, 2, 3, 6, 7},
    std::vector<int64_t>{0, 1, 2, 3, 4, 6, 7}, std::vector<int64_t>{0, 2, 3, 6, 7},
};

namespace {

constexpr int64_t MASK_WIDTH = GameConfig::SCRATCH_MASK_WIDTH;
constexpr int64_t MASK_HEIGHT = GameConfig::SCRATCH_MASK_HEIGHT;
constexpr int64_t MASK_BYTES = MASK_WIDTH * MASK_HEIGHT;
// Threads that decode a day's variant pictures side by side, the caller's among them.
constexpr int WARM_THREADS = 6;

// Class-wide caches, made on first use.
struct FactoryState {
    // An empty slot alone means not loaded yet; together with its variant_missing flag it means
    // that loading failed and is not to be tried again.
    std::array<eng::Texture, StoneTextureFactory::VARIANT_COUNT> variants;
    std::array<bool, StoneTextureFactory::VARIANT_COUNT> variant_missing{};
    std::map<int64_t, eng::Texture> silhouettes;
    eng::Texture edge_tile;
    bool edge_tile_attempted = false;
    eng::Texture default_mask;
    eng::Texture open_mask;
    eng::Texture shell_tile;
    eng::Texture speckle_tile;
    bool tiles_attempted = false;
};

FactoryState& state() {
    static FactoryState s;
    return s;
}

eng::Texture flat_mask(uint8_t value) {
    std::vector<uint8_t> px(4 * 4 * 4, value);
    // Only the fourth byte of each pixel is reset to 255, so the mask stays opaque while red,
    // which the shell shader reads, keeps the value.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return eng::Texture::from_bytes(4, 4, eng::PixelFormat::RGBA8, std::move(px));
}

// A 256x192 one-channel texture from mask bytes; a mask of another length is cut or filled with zeros.
eng::Texture grid_texture(const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> bytes(static_cast<size_t>(MASK_BYTES), 0);
    std::copy_n(mask.begin(), std::min<size_t>(mask.size(), bytes.size()), bytes.begin());
    return eng::Texture::from_bytes(MASK_WIDTH, MASK_HEIGHT, eng::PixelFormat::L8, std::move(bytes));
}

eng::Texture load_picture(const std::string& path) {
    // A missing file gives a null texture, which the callers test for and remember.
    if (!eng::FileSystem::resource_exists(path)) return {};
    return eng::Texture::load(path);
}

// a must differ from b; the argument is clamped, so results stay within 0 to 1.
double smooth(double a, double b, double x) {
    const double t = eng::clampf((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Value noise on a grid hashed with the visual hash, smoothly interpolated; 0..1.
double sine_noise(double x, double y) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    // A corner's value depends on its grid position alone, so neighbouring cells agree on their
    // common corners and the noise has no seams. For x = 2.25 the corners 2 and 3 are blended with
    // sx = 0.15625.
    auto corner = [](double cx, double cy) { return VisualHash::fract_sin(cx * 12.9898 + cy * 78.233); };
    const double tx = x - fx;
    const double ty = y - fy;
    const double sx = tx * tx * (3.0 - 2.0 * tx);
    const double sy = ty * ty * (3.0 - 2.0 * ty);
    const double top = eng::lerp(corner(fx, fy), corner(fx + 1.0, fy), sx);
    const double bottom = eng::lerp(corner(fx, fy + 1.0), corner(fx + 1.0, fy + 1.0), sx);
    return eng::lerp(top, bottom, sy);
}

}  // namespace

// ---- Variants and tint -----------------------------------------------------------------------------

int64_t StoneTextureFactory::variant_index_for_stone(const StoneData* stone) {
    // A null stone gets variant 0, so callers that must tell null apart have to test for it first.
    return stone ? StoneVariantSeeds::variant_index_for_seed(stone->seed) : 0;
}

std::string StoneTextureFactory::variant_path(int64_t index) {
    // The index is wrapped, negatives included: -1 names the last variant.
    return eng::Log::format(VARIANT_PATH_FORMAT, static_cast<int>(eng::posmod(index, VARIANT_COUNT)));
}

eng::Texture StoneTextureFactory::variant_texture(int64_t index) {
    FactoryState& s = state();
    const size_t slot = static_cast<size_t>(eng::posmod(index, VARIANT_COUNT));
    // A failed load is remembered too, so a missing picture is looked up and warned about once,
    // not at every draw. The mark lasts until clear_runtime_caches is called with nothing to keep.
    if (s.variants[slot] || s.variant_missing[slot]) return s.variants[slot];
    s.variants[slot] = load_picture(variant_path(index));
    if (!s.variants[slot]) {
        s.variant_missing[slot] = true;
        eng::Log::warning(eng::Log::format("[StoneTextureFactory] Missing shell variant %s", variant_path(index).c_str()));
    }
    return s.variants[slot];
}

eng::Texture StoneTextureFactory::variant_for_stone(const StoneData* stone) {
    return variant_texture(variant_index_for_stone(stone));
}

eng::Color StoneTextureFactory::outer_tint_for_stone(const StoneData& stone) {
    // Tiers outside 0 to 4 use the nearest list.
    const auto& list = ALLOWED_OUTER_INDICES[static_cast<size_t>(eng::clampi(stone.base_tier, 0, 4))];
    // An arithmetic shift: floor(seed / 16) for negative seeds too.
    const int64_t position = eng::posmod(stone.seed >> 4, static_cast<int64_t>(list.size()));
    // Seed 100 gives 100 >> 4 = 6; tier 0 has 4 entries, so position 2 holds palette index 5. The
    // low four bits have no say: seeds 96 to 111 share a tint within a tier.
    return OUTER_PALETTE[static_cast<size_t>(list[static_cast<size_t>(position)])];
}

// ---- Mask textures ---------------------------------------------------------------------------------

eng::Texture StoneTextureFactory::create_logic_silhouette_texture(const StoneData& stone) {
    FactoryState& s = state();
    const int64_t index = StoneVariantSeeds::variant_index_for_seed(stone.seed);
    auto found = s.silhouettes.find(index);
    if (found != s.silhouettes.end()) return found->second;
    const StoneVariantMaskLibrary::Record record = StoneVariantMaskLibrary::data_for_variant(index);
    // The variant's own mask is preferred, and the stone's is used when there is no record or its
    // mask is empty. bytes is only a reference, so record has to stay in scope until the texture
    // is built.
    const std::vector<uint8_t>& bytes =
        record && !record->scratchable_mask.empty() ? record->scratchable_mask : stone.scratchable_mask;
    eng::Texture texture = grid_texture(bytes);
    s.silhouettes[index] = texture;
    return texture;
}

eng::Texture StoneTextureFactory::create_logic_mask_texture(const StoneData& stone) {
    // Not cached: it shows opened_mask as it is at this call, and later scratches need a new
    // texture.
    return grid_texture(stone.opened_mask);
}

eng::Texture StoneTextureFactory::default_scratch_mask() {
    FactoryState& s = state();
    // A red of 0 leaves the whole shell closed. Being 4x4 and of one value, the shader takes it as
    // a constant and does no reads.
    if (!s.default_mask) s.default_mask = flat_mask(0);
    return s.default_mask;
}

eng::Texture StoneTextureFactory::open_scratch_mask() {
    FactoryState& s = state();
    // A red of 255 reads as 1 and opens everything but the rim band.
    if (!s.open_mask) s.open_mask = flat_mask(255);
    return s.open_mask;
}

eng::Texture StoneTextureFactory::scratch_edge_tile() {
    FactoryState& s = state();
    if (!s.edge_tile_attempted) {
        // Set before loading, so that a failed attempt also counts and is not repeated on each
        // call.
        s.edge_tile_attempted = true;
        s.edge_tile = load_picture(SCRATCH_EDGE_TILE_PATH);
        if (!s.edge_tile) {
            eng::Log::warning(
                eng::Log::format("[StoneTextureFactory] Missing scratch edge tile %s", SCRATCH_EDGE_TILE_PATH));
        }
    }
    return s.edge_tile;
}

// ---- Shell material --------------------------------------------------------------------------------

eng::MaterialRef StoneTextureFactory::create_stone_material(const StoneData& stone, const eng::Texture& mask_texture,
                                                            const eng::Texture& silhouette_texture) {
    // Comes first, so the shader is registered by the time a material names it.
    StoneShellShader::ensure_registered();
    auto material = std::make_shared<eng::Material>(StoneShellShader::SHADER_ID);
    material->set_texture("shell_variant", variant_for_stone(&stone));
    material->set_texture("scratch_edge_tex", scratch_edge_tile());
    if (silhouette_texture) material->set_texture("logic_silhouette", silhouette_texture);
    material->set_texture("scratch_mask", mask_texture ? mask_texture : default_scratch_mask());
    // The gate starts closed whatever mask_texture holds: a constant 0 is under the shader's 0.05
    // limit, so no window shows until the caller sets a logic mask of its own.
    material->set_texture("scratch_logic_mask", default_scratch_mask());
    material->set_vec2("mask_texel", eng::Vec2f(1.0f / static_cast<float>(GameConfig::RENDER_MASK_WIDTH),
                                                1.0f / static_cast<float>(GameConfig::RENDER_MASK_HEIGHT)));
    // Pixels become UV separately for each axis, so the rim is equally wide both ways on a picture
    // that is not square. The shader caps each at MAX_RIM_UV.
    material->set_vec2("rim_uv", eng::Vec2f(static_cast<float>(INNER_SHELL_RIM_WIDTH_PX / PICTURE_WIDTH),
                                            static_cast<float>(INNER_SHELL_RIM_WIDTH_PX / PICTURE_HEIGHT)));
    const eng::Color tint = outer_tint_for_stone(stone);
    material->set_color("outer_tint", eng::Color(tint.r, tint.g, tint.b, 1.0));
    return material;
}

// ---- Warm-ups --------------------------------------------------------------------------------------

eng::Task<> StoneTextureFactory::preload_scratch_edge_tile_async(int64_t frame_budget_msec, WarmupProgress progress) {
    // The load itself is done in one go and is not split by the budget. A budget of 0 or more then
    // gives up one frame; a negative one finishes without waiting.
    scratch_edge_tile();
    if (progress) progress(1, 1, "预热石壳贴图");
    if (frame_budget_msec >= 0) co_await eng::Scheduler::main().next_frame();
}

void StoneTextureFactory::warm_variants(const std::vector<int64_t>& indices) {
    FactoryState& s = state();
    std::vector<int64_t> slots;
    std::vector<std::string> paths;
    for (int64_t index : indices) {
        const int64_t slot = eng::posmod(index, VARIANT_COUNT);
        const size_t at = static_cast<size_t>(slot);
        // Skips what is loaded, known to be missing or already listed, so 3, 3 and VARIANT_COUNT +
        // 3 lead to one load.
        if (s.variants[at] || s.variant_missing[at] || std::find(slots.begin(), slots.end(), slot) != slots.end()) continue;
        slots.push_back(slot);
        paths.push_back(variant_path(slot));
    }
    const std::vector<eng::Texture> loaded = eng::Texture::load_many(paths, WARM_THREADS);
    // loaded follows the order of paths, and slots was filled in step with it, so entry i belongs
    // to slots[i]. A failed load is not marked missing here; variant_texture tries it again and
    // gives the warning.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (loaded[i]) s.variants[static_cast<size_t>(slots[i])] = loaded[i];
    }
}

eng::Task<> StoneTextureFactory::preload_all_variants_async(int64_t frame_budget_msec, WarmupProgress progress) {
    int64_t last_wait_usec = eng::Clock::ticks_usec();
    for (int64_t i = 0; i < VARIANT_COUNT; ++i) {
        variant_texture(i);
        if (progress) progress(i + 1, VARIANT_COUNT, "预热石壳变体");
        // Checked after each variant, so a single slow load can exceed the budget, and a budget of
        // 0 waits a frame after every one. The time is counted from the last wait, in whole
        // milliseconds rounded down.
        if ((eng::Clock::ticks_usec() - last_wait_usec) / 1000 >= frame_budget_msec) {
            co_await eng::Scheduler::main().next_frame();
            last_wait_usec = eng::Clock::ticks_usec();
        }
    }
}

// ---- Cache trimming ----------------------------------------------------------------------------------

namespace {

// A new day keeps the shell variants of its stones; everything else is released.
[[maybe_unused]] const bool release_registered =
    RuntimeCacheRelease::add("shell_variants", [](const RuntimeCacheRelease::Keep& keep) {
        // Null stones are left out, since they would otherwise count as variant 0 and keep it
        // loaded. If nothing remains, the empty list asks for the full release below.
        std::vector<int64_t> variants;
        for (const StoneData* stone : keep) {
            if (stone) variants.push_back(StoneTextureFactory::variant_index_for_stone(stone));
        }
        StoneTextureFactory::clear_runtime_caches(variants);
    });

}  // namespace

void StoneTextureFactory::clear_runtime_caches(const std::vector<int64_t>& keep) {
    FactoryState& s = state();
    std::set<int64_t> kept;
    // Wrapped like the slots, so any index that variant_texture accepts can be given here.
    for (int64_t index : keep) kept.insert(eng::posmod(index, VARIANT_COUNT));
    for (int64_t i = 0; i < VARIANT_COUNT; ++i) {
        if (!kept.count(i)) s.variants[static_cast<size_t>(i)] = eng::Texture();
    }
    for (auto it = s.silhouettes.begin(); it != s.silhouettes.end();) {
        // erase returns the entry after the removed one, which is why the loop header has no step
        // of its own.
        it = kept.count(it->first) ? std::next(it) : s.silhouettes.erase(it);
    }
    // Only a full release drops the edge tile and forgets failed loads, so missing pictures get
    // another try afterwards. A trim that keeps some variants leaves both alone.
    if (kept.empty()) {
        s.edge_tile = eng::Texture();
        s.edge_tile_attempted = false;
        s.variant_missing.fill(false);
    }
    // These go at every trim, whatever is kept, and are made or loaded again at their next use.
    s.default_mask = eng::Texture();
    s.open_mask = eng::Texture();
    s.shell_tile = eng::Texture();
    s.speckle_tile = eng::Texture();
    s.tiles_attempted = false;
}

int64_t StoneTextureFactory::cached_variant_count_for_tests() {
    const FactoryState& s = state();
    // Counts loaded pictures only; slots marked missing hold a null texture and are left out.
    return std::count_if(s.variants.begin(), s.variants.end(), [](const eng::Texture& t) { return !t.is_null(); });
}

int64_t StoneTextureFactory::cached_silhouette_count_for_tests() {
    return static_cast<int64_t>(state().silhouettes.size());
}

// ---- CPU shell painter -------------------------------------------------------------------------------

std::map<std::string, eng::Texture> StoneTextureFactory::create_static_layers(const StoneData& stone, int64_t width,
                                                                             int64_t height) {
    FactoryState& s = state();
    if (!s.tiles_attempted) {
        s.tiles_attempted = true;
        s.shell_tile = load_picture(SHELL_TILE_PATH);
        s.speckle_tile = load_picture(SPECKLE_TILE_PATH);
    }
    // The key is there from the start, so callers find "shell" even on failure, holding a null
    // texture.
    std::map<std::string, eng::Texture> out{{"shell", eng::Texture()}};
    // The size limits are tested before width * height * 4 is worked out, which keeps that product
    // and the buffer within bounds.
    if (!s.shell_tile || !s.speckle_tile || width < 1 || height < 1 || width > eng::Image::MAX_SIDE ||
        height > eng::Image::MAX_SIDE) {
        return out;
    }
    const auto shell = s.shell_tile.image();
    const auto speckle = s.speckle_tile.image();
    // Each seed starts at its own place in the tiles. The product may wrap round for large seeds
    // and posmod brings negatives into range; on a tile 64 wide, seed 10 gives ox = 70 mod 64 = 6.
    const int64_t ox = eng::posmod(eng::wrap_mul(stone.seed, 7), shell->width());
    const int64_t oy = eng::posmod(eng::wrap_mul(stone.seed, 13), shell->height());
    const int64_t sx = eng::posmod(eng::wrap_mul(stone.seed, 11), speckle->width());
    const int64_t sy = eng::posmod(eng::wrap_mul(stone.seed, 5), speckle->height());
    // Coordinates wrap, so the tiles repeat over a picture larger than they are.
    auto tile = [](const eng::Image& img, int64_t x, int64_t y) {
        const eng::Rgba8 p = img.get_pixel(eng::posmod(x, img.width()), eng::posmod(y, img.height()));
        return eng::Color(p.r / 255.0, p.g / 255.0, p.b / 255.0);
    };
    std::vector<uint8_t> px(static_cast<size_t>(width * height * 4));
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const double u = (static_cast<double>(x) + 0.5) / static_cast<double>(width);
            const double v = (static_cast<double>(y) + 0.5) / static_cast<double>(height);
            const double margin = stone.boundary_margin(eng::Vec2f(static_cast<float>(u), static_cast<float>(v)));
            // Fades the contour over a margin of 0.036: alpha is 0 at -0.018, one half at 0 and 1
            // from 0.018 on.
            const double alpha = smooth(-0.018, 0.018, margin);
            const eng::Color base = tile(*shell, x + ox, y + oy).lerp(tile(*speckle, x + sx, y + sy), 0.22);
            // Climbs from 0 at the contour to 1 at a margin of 0.13. It raises the height value
            // inwards and, reversed, confines the rim light to the edge.
            const double bevel = eng::clampf(margin / 0.13, 0.0, 1.0);
            // Coarse noise plus a weaker fine one, at most 0.19 together. The remainders shift
            // each pattern by seed; they are negative for negative seeds, which the floor in
            // sine_noise handles.
            const double grain = sine_noise(u * 8.0 + stone.seed % 17, v * 8.0) * 0.14 +
                                 sine_noise(u * 55.0, v * 55.0 + stone.seed % 23) * 0.05;
            const double height_value = bevel * 0.6 + grain;
            const double edge_dark = 0.72 + 0.28 * eng::clampf(margin / 0.11, 0.0, 1.0);
            // Strongest at the upper left, where u and v are near 0, and at most 0.18.
            const double rim = (1.0 - bevel) * eng::clampf((1.0 - v) * 0.7 + (1.0 - u) * 0.3, 0.0, 1.0) * 0.18;
            const double lit = (0.78 + 0.32 * height_value) * edge_dark;
            // The three channels are averaged, so the tiles give only brightness and the result is
            // neutral grey. The light can exceed 1 a little, hence the clamp.
            const double grey = eng::clampf((base.r + base.g + base.b) / 3.0 * lit + rim, 0.0, 1.0);
            uint8_t* p = px.data() + static_cast<size_t>((y * width + x) * 4);
            p[0] = p[1] = p[2] = eng::Color::to_byte(grey);
            p[3] = eng::Color::to_byte(alpha);
        }
    }
    out["shell"] = eng::Texture::from_bytes(width, height, eng::PixelFormat::RGBA8, std::move(px));
    return out;
}

eng::Texture StoneTextureFactory::create_texture(const StoneData& stone, int64_t width, int64_t height) {
    // Indexing adds nothing, because create_static_layers puts "shell" in the map on every path; a
    // failure comes through as a null texture.
    return create_static_layers(stone, width, height)["shell"];
}

}  // namespace lm
