// Dictionary forms of StoneData: the run dictionary the run save keeps for every market and owned stone,
// and the jewelry dictionary of the reduced stone a jewelry piece keeps for drawing.
//
// Restoring a run dictionary takes every key with its default and then repairs what a damaged or
// hand-edited save could leave unsafe: scratch arrays of the wrong size rebuild the scratch state,
// crack reference ids that name no crack point are dropped, block records past the grid are dropped and
// mould ids are made unique and below the next id.
#include <algorithm>
#include <unordered_set>

#include "data/dict_values.h"
#include "data/stone_data.h"
#include "engine/core/base64.h"
#include "engine/core/numbers.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_value_config.h"

namespace lm {

namespace {

using eng::Json;
using eng::JsonReader;

// Far above any real mould count, far enough below the int64 limit that the next id never overflows.
constexpr int64_t MAX_RESTORED_SHAPE_ID = int64_t{1} << 62;

Json layer_list(const std::vector<StoneLayerData>& layers) {
    Json out = DictValues::array_with_capacity(layers.size());
    for (const auto& layer : layers) out.push_back(layer.to_dict());
    return out;
}

// A missing list gives no layers, and entries that are not objects are skipped. Positions in the
// result matter, because crack reference ids name a layer by its index.
std::vector<StoneLayerData> read_layers(const Json& data) {
    std::vector<StoneLayerData> out;
    const Json* list = DictValues::find_array(data, "layers");
    if (!list) return out;
    for (const auto& entry : *list)
        if (entry.is_object()) out.push_back(StoneLayerData::from_dict(entry));
    return out;
}

// The keys both stone forms share: identity, look and layers.
void read_look_and_layers(const Json& d, StoneData& s) {
    s.seed = JsonReader::read_int(d, "seed", 0);
    s.color_profile_id = JsonReader::read_string(d, "color_profile_id", "");
    s.base_tier = JsonReader::read_int(d, "base_tier", 2);
    s.base_variant = JsonReader::read_int(d, "base_variant", 0);
    s.base_offset_uv = DictValues::read_point(d, "base_offset_uv", {0.0f, 0.0f});
    s.variant_index = JsonReader::read_int(d, "variant_index", 0);
    s.layers = read_layers(d);
}

// A Base64 field: anything but text that decodes to at most `limit` bytes reads as empty.
std::vector<uint8_t> read_bytes(const Json& data, const char* key, size_t limit) {
    std::vector<uint8_t> out;
    auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return out;
    // A failed decode may leave bytes behind, so the output is emptied. Callers therefore see
    // either the whole field or nothing.
    if (!eng::Base64::decode(it->get_ref<const std::string&>(), out, limit)) out.clear();
    return out;
}

// Keeps the ids that name a crack point of the stone, each once, in their order.
void keep_named_crack_refs(const StoneData& stone, std::vector<int64_t>& refs) {
    if (refs.empty()) return;
    std::unordered_set<int64_t> seen;
    size_t kept = 0;
    for (int64_t ref : refs) {
        if (!stone._crack_ref_names_crack_point(ref) || !seen.insert(ref).second) continue;
        refs[kept++] = ref;
    }
    refs.resize(kept);
}

// Ids 1, 2, 3 ... must stay unique and below next_craft_shape_id: the mould lookup takes the first
// match and the geometry cache is keyed by id. A mould without a usable id gets a fresh one.
void repair_craft_shape_ids(StoneData& stone, int64_t stored_next_id) {
    std::unordered_set<int64_t> seen;
    int64_t highest = 0;
    std::vector<CraftShapeData*> needs_id;
    for (auto& shape : stone.craft_shapes) {
        // The range checks come first, so an unusable id never enters the seen set. Of several
        // moulds sharing an id, the first in the list keeps it.
        if (shape->instance_id <= 0 || shape->instance_id > MAX_RESTORED_SHAPE_ID ||
            !seen.insert(shape->instance_id).second) {
            needs_id.push_back(shape.get());
            continue;
        }
        highest = std::max(highest, shape->instance_id);
    }
    // The stored next id is respected when it is higher than needed, so ids of moulds removed
    // earlier are not handed out again. If it is too low, the highest kept id decides.
    int64_t next = std::max({int64_t{1}, eng::clampi(stored_next_id, 1, MAX_RESTORED_SHAPE_ID), highest + 1});
    for (CraftShapeData* shape : needs_id) shape->instance_id = next++;
    stone.next_craft_shape_id = next;
}

}  // namespace

// An id is the layer index times 1000 plus the point index, so 3002 means point 2 of layer 3. It
// is valid only if that layer exists, is a crack and has such a point.
bool StoneData::_crack_ref_names_crack_point(int64_t ref_id) const {
    // Must come before the split: division rounds towards zero, so -5 would give layer 0 and a
    // negative point index.
    if (ref_id < 0) return false;
    const int64_t layer_index = ref_id / 1000;
    const int64_t point_index = ref_id % 1000;
    if (layer_index >= static_cast<int64_t>(layers.size())) return false;
    const StoneLayerData& layer = layers[layer_index];
    if (!layer.is_crack()) return false;
    // A crack without value points still counts as having one point, so index 0 is accepted for it
    // and index 1 is not.
    return point_index < std::max<int64_t>(1, static_cast<int64_t>(layer.value_points.size()));
}

// ---- Run dictionary -------------------------------------------------------------------------------

Json StoneData::to_run_dict() const {
    // Room for the 57 keys set below. A new field needs its line here, in from_run_dict and in
    // run_dict_copy_without_block_stats; if one is left out, the field silently falls back to its
    // default on that path.
    Json d = DictValues::object_with_capacity(57);
    d["seed"] = seed;
    d["color_profile_id"] = color_profile_id;
    d["display_name"] = display_name;
    d["purchase_price"] = purchase_price;
    d["true_value"] = true_value;
    d["quality_bonus"] = quality_bonus;
    d["bo_count"] = bo_count;
    d["nuo_count"] = nuo_count;
    d["dou_count"] = dou_count;
    d["color_band_count"] = color_band_count;
    d["small_crack_count"] = small_crack_count;
    d["big_crack_count"] = big_crack_count;
    d["outline_radii"] = outline_radii;
    d["jade_centers"] = DictValues::points(jade_centers);
    d["jade_radii"] = jade_radii;
    d["crack_starts"] = DictValues::points(crack_starts);
    d["crack_ends"] = DictValues::points(crack_ends);
    d["crack_sizes"] = crack_sizes;
    d["layers"] = layer_list(layers);
    Json blocks = DictValues::array_with_capacity(block_stats.size());
    for (const auto& stats : block_stats) blocks.push_back(stats.to_dict());
    d["block_stats"] = std::move(blocks);
    // The block states and both masks are byte arrays and go out as Base64 text. read_bytes takes
    // them back with the grid size as the upper limit.
    d["block_state"] = eng::Base64::encode(block_state);
    d["block_total_counts"] = block_total_counts;
    d["block_opened_counts"] = block_opened_counts;
    d["opened_mask"] = eng::Base64::encode(opened_mask);
    d["scratchable_mask"] = eng::Base64::encode(scratchable_mask);
    d["scratch_points"] = DictValues::triples(scratch_points);
    d["evaluated_bid_indices"] = evaluated_bid_indices;
    d["opened_ratio"] = opened_ratio;
    d["revealed_value"] = revealed_value;
    d["total_revealed_value"] = total_revealed_value;
    d["fully_opened_block_count"] = fully_opened_block_count;
    d["total_scratchable_pixels"] = total_scratchable_pixels;
    d["opened_pixel_count"] = opened_pixel_count;
    // from_run_dict does not read these two counts back. It restores the reference lists and
    // leaves the counts to the scratch state step at its end.
    d["revealed_small_cracks"] = revealed_small_cracks;
    d["revealed_big_cracks"] = revealed_big_cracks;
    d["revealed_small_crack_refs"] = revealed_small_crack_refs;
    d["revealed_big_crack_refs"] = revealed_big_crack_refs;
    d["sold"] = sold;
    d["processed"] = processed;
    d["appraised"] = appraised;
    d["display_order"] = display_order;
    d["market_badge_text"] = market_badge_text;
    d["market_badge_note"] = market_badge_note;
    d["appraisal_min_value"] = appraisal_min_value;
    d["appraisal_max_value"] = appraisal_max_value;
    d["loupe_checked"] = loupe_checked;
    d["loupe_level_used"] = loupe_level_used;
    d["repair_bonus"] = repair_bonus;
    d["variant_index"] = variant_index;
    Json shapes = DictValues::array_with_capacity(craft_shapes.size());
    // Null slots are not written, so the saved list may be shorter than craft_shapes. Moulds are
    // recognised by their id and not by their place in the list.
    for (const auto& shape : craft_shapes)
        if (shape) shapes.push_back(shape->to_dict());
    d["craft_shapes"] = std::move(shapes);
    d["next_craft_shape_id"] = next_craft_shape_id;
    d["base_tier"] = base_tier;
    d["base_variant"] = base_variant;
    d["base_offset_uv"] = DictValues::point(base_offset_uv);
    d["prebaked_pack_path"] = prebaked_pack_path;
    d["prebaked_stone_id"] = prebaked_stone_id;
    d["prebaked_lite_preview"] = prebaked_lite_preview;
    return d;
}

// Adds the block records to the reduced copy, so the long field list exists in one place only.
StoneData StoneData::run_dict_copy() const {
    StoneData c = run_dict_copy_without_block_stats();
    c.block_stats = block_stats;
    return c;
}

// Copies the fields of the run dictionary directly, without a trip through JSON, and leaves
// block_stats empty. The tuning and the geometry and crack caches are not carried over, so the
// copy starts with those in their default state.
StoneData StoneData::run_dict_copy_without_block_stats() const {
    StoneData c;
    c.seed = seed;
    c.color_profile_id = color_profile_id;
    c.display_name = display_name;
    c.purchase_price = purchase_price;
    c.true_value = true_value;
    c.quality_bonus = quality_bonus;
    c.bo_count = bo_count;
    c.nuo_count = nuo_count;
    c.dou_count = dou_count;
    c.color_band_count = color_band_count;
    c.small_crack_count = small_crack_count;
    c.big_crack_count = big_crack_count;
    c.outline_radii = outline_radii;
    c.jade_centers = jade_centers;
    c.jade_radii = jade_radii;
    c.crack_starts = crack_starts;
    c.crack_ends = crack_ends;
    c.crack_sizes = crack_sizes;
    c.layers = layers;
    c.block_state = block_state;
    c.block_total_counts = block_total_counts;
    c.block_opened_counts = block_opened_counts;
    c.opened_mask = opened_mask;
    c.scratchable_mask = scratchable_mask;
    c.scratch_points = scratch_points;
    c.evaluated_bid_indices = evaluated_bid_indices;
    c.opened_ratio = opened_ratio;
    c.revealed_value = revealed_value;
    c.total_revealed_value = total_revealed_value;
    c.fully_opened_block_count = fully_opened_block_count;
    c.total_scratchable_pixels = total_scratchable_pixels;
    c.opened_pixel_count = opened_pixel_count;
    c.revealed_small_cracks = revealed_small_cracks;
    c.revealed_big_cracks = revealed_big_cracks;
    c.revealed_small_crack_refs = revealed_small_crack_refs;
    c.revealed_big_crack_refs = revealed_big_crack_refs;
    c.sold = sold;
    c.processed = processed;
    c.appraised = appraised;
    c.display_order = display_order;
    c.market_badge_text = market_badge_text;
    c.market_badge_note = market_badge_note;
    c.appraisal_min_value = appraisal_min_value;
    c.appraisal_max_value = appraisal_max_value;
    c.loupe_checked = loupe_checked;
    c.loupe_level_used = loupe_level_used;
    c.repair_bonus = repair_bonus;
    c.variant_index = variant_index;
    // Each mould is duplicated into an object of its own, because the stone owns its moulds
    // through unique pointers. Moving a mould on the copy therefore leaves the original where it
    // was.
    c.craft_shapes.reserve(craft_shapes.size());
    for (const auto& shape : craft_shapes)
        if (shape) c.craft_shapes.push_back(std::make_unique<CraftShapeData>(*shape));
    c.next_craft_shape_id = next_craft_shape_id;
    c.base_tier = base_tier;
    c.base_variant = base_variant;
    c.base_offset_uv = base_offset_uv;
    c.prebaked_pack_path = prebaked_pack_path;
    c.prebaked_stone_id = prebaked_stone_id;
    c.prebaked_lite_preview = prebaked_lite_preview;
    return c;
}

// Input that is not an object is read as an empty one, so the caller gets a stone of defaults and
// no error. The order of steps matters: layers come before the crack reference checks, moulds
// before the id repair, and all scratch arrays before the grid check at the end.
StoneData StoneData::from_run_dict(const Json& data) {
    const Json& d = data.is_object() ? data : JsonReader::empty_object();
    StoneData s;
    read_look_and_layers(d, s);
    s.display_name = JsonReader::read_string(d, "display_name", "原石");
    s.purchase_price = JsonReader::read_int(d, "purchase_price", 0);
    s.true_value = JsonReader::read_real(d, "true_value", 0.0);
    s.quality_bonus = JsonReader::read_real(d, "quality_bonus", 0.0);
    s.bo_count = JsonReader::read_int(d, "bo_count", 0);
    s.nuo_count = JsonReader::read_int(d, "nuo_count", 0);
    s.dou_count = JsonReader::read_int(d, "dou_count", 0);
    s.color_band_count = JsonReader::read_int(d, "color_band_count", 0);
    s.small_crack_count = JsonReader::read_int(d, "small_crack_count", 0);
    s.big_crack_count = JsonReader::read_int(d, "big_crack_count", 0);
    s.outline_radii = DictValues::read_real_list(d, "outline_radii");
    s.jade_centers = DictValues::read_point_list(d, "jade_centers");
    s.jade_radii = DictValues::read_real_list(d, "jade_radii");
    s.crack_starts = DictValues::read_point_list(d, "crack_starts");
    s.crack_ends = DictValues::read_point_list(d, "crack_ends");
    s.crack_sizes = DictValues::read_int_list(d, "crack_sizes");

    // Records past the block grid would never be read; a long list is cut there.
    if (const Json* list = DictValues::find_array(d, "block_stats")) {
        // The reservation is capped as well, so an overlong list in a save cannot ask for more
        // memory than the grid can use.
        s.block_stats.reserve(std::min<size_t>(list->size(), SCRATCH_BLOCK_COUNT));
        for (const auto& entry : *list) {
            // The limit counts records that were kept, so entries that are not objects are skipped
            // without using up a place.
            if (static_cast<int64_t>(s.block_stats.size()) >= SCRATCH_BLOCK_COUNT) break;
            if (entry.is_object()) s.block_stats.push_back(StoneBlockStats::from_dict(entry));
        }
    }
    // Each block holds its own reference lists, and these are filtered against the layers read
    // above. Running this before the layers were read would drop every id.
    for (auto& stats : s.block_stats) {
        keep_named_crack_refs(s, stats.small_crack_refs);
        keep_named_crack_refs(s, stats.big_crack_refs);
    }

    // Data that decodes to more than one byte per block reads as empty and is not cut short. It
    // then fails the grid check below, and the scratch state is rebuilt.
    s.block_state = read_bytes(d, "block_state", SCRATCH_BLOCK_COUNT);
    s.block_total_counts = DictValues::read_int_list(d, "block_total_counts");
    s.block_opened_counts = DictValues::read_int_list(d, "block_opened_counts");
    // Both masks are limited to one byte per scratch pixel. Shorter data passes this point, and
    // its size is only judged by the grid check.
    s.opened_mask = read_bytes(d, "opened_mask", SCRATCH_PIXEL_COUNT);
    s.scratchable_mask = read_bytes(d, "scratchable_mask", SCRATCH_PIXEL_COUNT);
    s.scratch_points = DictValues::read_triple_list(d, "scratch_points");
    s.evaluated_bid_indices = DictValues::read_int_list(d, "evaluated_bid_indices");
    s.opened_ratio = JsonReader::read_real(d, "opened_ratio", 0.0, 0.0, 1.0);
    s.revealed_value = JsonReader::read_real(d, "revealed_value", 0.0);
    s.total_revealed_value = JsonReader::read_real(d, "total_revealed_value", 0.0);
    s.fully_opened_block_count = JsonReader::read_int(d, "fully_opened_block_count", 0);
    s.total_scratchable_pixels = JsonReader::read_int(d, "total_scratchable_pixels", 0);
    s.opened_pixel_count = JsonReader::read_int(d, "opened_pixel_count", 0);
    s.revealed_small_crack_refs = DictValues::read_int_list(d, "revealed_small_crack_refs");
    s.revealed_big_crack_refs = DictValues::read_int_list(d, "revealed_big_crack_refs");
    // The stone's own reference lists get the same filter as the block lists. This has to happen
    // before the counts are synchronised at the end, or dropped ids could still be counted.
    keep_named_crack_refs(s, s.revealed_small_crack_refs);
    keep_named_crack_refs(s, s.revealed_big_crack_refs);

    s.sold = JsonReader::read_bool(d, "sold", false);
    s.processed = JsonReader::read_bool(d, "processed", false);
    s.appraised = JsonReader::read_bool(d, "appraised", false);
    s.display_order = JsonReader::read_int(d, "display_order", 0);
    s.market_badge_text = JsonReader::read_string(d, "market_badge_text", "");
    s.market_badge_note = JsonReader::read_string(d, "market_badge_note", "");
    s.appraisal_min_value = JsonReader::read_int(d, "appraisal_min_value", 0);
    s.appraisal_max_value = JsonReader::read_int(d, "appraisal_max_value", 0);
    s.loupe_checked = JsonReader::read_bool(d, "loupe_checked", false);
    // A missing level reads as -1, which keeps it apart from a stored level 0.
    s.loupe_level_used = JsonReader::read_int(d, "loupe_level_used", -1);
    s.repair_bonus = JsonReader::read_bool(d, "repair_bonus", false);

    // Moulds come back with their stored evaluation; the mould code evaluates them when next asked.
    if (const Json* list = DictValues::find_array(d, "craft_shapes")) {
        for (const auto& entry : *list)
            if (entry.is_object()) s.craft_shapes.push_back(std::make_unique<CraftShapeData>(CraftShapeData::from_dict(entry)));
    }
    // Runs after all moulds are loaded, since it needs every stored id. If the key is missing, 1
    // is passed and the next id simply follows the highest one kept.
    repair_craft_shape_ids(s, JsonReader::read_int(d, "next_craft_shape_id", 1));

    s.prebaked_pack_path = JsonReader::read_string(d, "prebaked_pack_path", "");
    // As with the loupe level, -1 marks a missing id, so that 0 can still be a real one.
    s.prebaked_stone_id = JsonReader::read_int(d, "prebaked_stone_id", -1);
    s.prebaked_lite_preview = JsonReader::read_bool(d, "prebaked_lite_preview", false);

    // Restored stones value with the tuning the day's market stones are made with.
    s.value_tuning = StoneValueConfig::current_tuning()->duplicate_runtime();

    // A missing, undecodable or wrongly sized mask or block array leaves the stone unopened rather than
    // let a stamp index past it.
    if (!s.scratch_state_matches_grid())
        s.initialize_scratch_runtime();
    else
        s._sync_revealed_crack_counts();
    return s;
}

// ---- Jewelry dictionary ---------------------------------------------------------------------------

Json StoneData::to_jewelry_dict(const CraftShapeData* for_shape) const {
    // Writes the seven keys that read_look_and_layers takes back, and nothing about scratching,
    // prices or moulds. Without a mould all layers are kept; with one, only the layers found under
    // it.
    Json d = DictValues::object_with_capacity(7);
    d["seed"] = seed;
    d["color_profile_id"] = color_profile_id;
    d["base_tier"] = base_tier;
    d["base_variant"] = base_variant;
    d["base_offset_uv"] = DictValues::point(base_offset_uv);
    d["variant_index"] = variant_index;
    if (!for_shape) {
        d["layers"] = layer_list(layers);
        return d;
    }
    // Under a mould: a jade layer by the mould overlap test on every sample (no stride), a crack only
    // when its centre lies inside the mould, so a crack that merely grazes the piece is not drawn on it.
    Json kept = Json::array();
    // If the blueprint cannot be found, the list stays empty and the piece is written without
    // layers. The layers key is still present in that case.
    if (const auto blueprint = CraftBlueprintLibrary::get_blueprint(for_shape->blueprint_id)) {
        const double world_to_uv = CraftBlueprintLibrary::world_to_uv();
        // The samples depend only on the mould's placement, so they are made once and reused for
        // every jade layer.
        const auto samples = blueprint->transformed_sample_points(for_shape->position_uv, for_shape->scale,
                                                                  for_shape->rotation, world_to_uv);
        // Kept layers move together: if only layer 2 of three lies under the mould, it becomes
        // layer 0 of the piece. Crack reference ids of the full stone therefore do not apply to
        // the reduced one, and none are written.
        for (const auto& layer : layers) {
            const bool under = layer.is_crack()
                                   ? blueprint->contains_uv(layer.position_uv, for_shape->position_uv, for_shape->scale,
                                                            for_shape->rotation, world_to_uv)
                                   : _layer_overlaps_shape(layer, *blueprint, *for_shape, samples, world_to_uv);
            if (under) kept.push_back(layer.to_dict());
        }
    }
    d["layers"] = std::move(kept);
    return d;
}

// Restores only look and layers, plus a tuning copy of its own. No scratch state is set up and no
// moulds are read, so those fields keep the values of a newly constructed stone. Input that is not
// an object gives the defaults without layers.
StoneData StoneData::from_jewelry_dict(const Json& data) {
    const Json& d = data.is_object() ? data : JsonReader::empty_object();
    StoneData s;
    read_look_and_layers(d, s);
    s.value_tuning = StoneValueConfig::current_tuning()->duplicate_runtime();
    return s;
}

}  // namespace lm
