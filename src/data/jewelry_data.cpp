/*
 * Prices and names a jewelry piece and turns it into its save dictionary and back. The name comes
 * from a random stream whose seed mixes the source stone, the type, the blueprint and the rounded
 * placement, so equal inputs draw equal words. The colour table is picked by the profile id that
 * JadeGradientGenerator resolves. Price and name are stored as fields, and from_dict reads them
 * back instead of calculating them again. to_dict and from_dict must agree on key names, since a
 * key that is missing on reading silently takes its default.
 */
#include "data/jewelry_data.h"

#include <algorithm>

#include "data/dict_values.h"
#include "engine/core/numbers.h"
#include "engine/core/random_stream.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/jade_gradient_generator.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

// Words are picked by index, so reordering, adding or removing entries in these tables changes the
// name that a given seed produces. No table may be empty, because generate_display_name uses size
// - 1 as the upper bound of its draw.
const std::vector<std::string> JewelryData::NAME_FINISH = {"正圈", "满色", "清透", "细润",
                                                           "带彩", "起光", "素面", "精品"};
const std::vector<std::string> JewelryData::NAME_PROFILE_WHITE = {"羊脂", "瓷白", "暖白", "晴白"};
const std::vector<std::string> JewelryData::NAME_PROFILE_QING = {"晴水", "青白", "湖水青", "藕粉青"};
const std::vector<std::string> JewelryData::NAME_PROFILE_BI_GREEN = {"碧玉", "阳绿", "菠菜绿", "苹果绿"};
const std::vector<std::string> JewelryData::NAME_PROFILE_IMPERIAL_GREEN = {"浓翠", "满绿", "正阳绿", "帝王绿"};
const std::vector<std::string> JewelryData::NAME_PROFILE_YELLOW = {"黄口", "鸡油黄", "柠檬黄", "蜜黄"};
const std::vector<std::string> JewelryData::NAME_PROFILE_RED = {"红玉", "红翡", "赤玉", "朱砂红"};
const std::vector<std::string> JewelryData::NAME_PROFILE_SUGAR = {"糖白", "红糖", "黄金糖", "糖沁"};
const std::vector<std::string> JewelryData::NAME_PROFILE_INK = {"墨玉", "聚墨", "烟青", "乌青"};
const std::vector<std::string> JewelryData::NAME_PROFILE_LAVENDER = {"藕粉", "烟紫", "粉紫", "紫罗兰"};
const std::vector<std::string> JewelryData::NAME_PROFILE_GRAY_MIXED = {"且末蓝", "烟灰", "青灰", "冰紫"};
const std::vector<std::string> JewelryData::NAME_WATER = {"冰晴", "糯化", "晴水", "起胶",
                                                          "高冰", "细糯", "老坑", "油青"};

// ---- Price and name -------------------------------------------------------------------------------

int64_t JewelryData::price_for(double region_value, double workmanship_multiplier, double crack_penalty) {
    // Rounding comes before the floor: 1200 × 1.5 × 0.8 gives 1440, while a region value of 0
    // still gives 1.
    return std::max<int64_t>(1, eng::round_half_away(region_value * workmanship_multiplier * crack_penalty));
}

int64_t JewelryData::_display_name_seed(int64_t source_seed, int64_t jewelry_type_index, int64_t shape_id,
                                        eng::Vec2f position, double scale, double rotation) {
    // Placement is reduced to steps of 1/10000, so tiny differences do not change the name: 0.5
    // and 0.50004 both become 5000. Scale and rotation are treated the same way.
    const int64_t px = eng::round_half_away(static_cast<double>(position.x) * 10000.0);
    const int64_t py = eng::round_half_away(static_cast<double>(position.y) * 10000.0);
    const int64_t scale_key = eng::round_half_away(scale * 10000.0);
    const int64_t rotation_key = eng::round_half_away(rotation * 10000.0);
    // Wrapping arithmetic: any seed and any placement give a defined name seed.
    int64_t mixed = eng::wrap_mul(source_seed, 37);
    // Each input has its own multiplier, so swapping two values normally changes the sum. Position
    // (1, 2) adds 130000 + 340000 = 470000, while (2, 1) adds 260000 + 170000 = 430000.
    mixed = eng::wrap_add(mixed, eng::wrap_mul(jewelry_type_index, 1009));
    mixed = eng::wrap_add(mixed, eng::wrap_mul(shape_id, 9173));
    mixed = eng::wrap_add(mixed, eng::wrap_mul(px, 13));
    mixed = eng::wrap_add(mixed, eng::wrap_mul(py, 17));
    mixed = eng::wrap_add(mixed, eng::wrap_mul(scale_key, 19));
    mixed = eng::wrap_add(mixed, eng::wrap_mul(rotation_key, 23));
    return eng::wrap_add(mixed, 20260526);
}

const std::vector<std::string>& JewelryData::color_terms_for_seed(int64_t source_seed,
                                                                  const std::string& color_profile_id) {
    // An empty or unsuitable id is left to the generator to resolve from the seed. The ids
    // compared below must match the generator's spelling, or the profile falls through to
    // NAME_WATER. The returned reference is to a static table, so callers may keep it.
    const std::string id = JadeGradientGenerator::profile_id_for_seed(source_seed, color_profile_id);
    if (id == "white") return NAME_PROFILE_WHITE;
    if (id == "qing") return NAME_PROFILE_QING;
    if (id == "bi_green") return NAME_PROFILE_BI_GREEN;
    if (id == "imperial_green") return NAME_PROFILE_IMPERIAL_GREEN;
    if (id == "yellow") return NAME_PROFILE_YELLOW;
    if (id == "red") return NAME_PROFILE_RED;
    if (id == "sugar") return NAME_PROFILE_SUGAR;
    if (id == "ink") return NAME_PROFILE_INK;
    if (id == "lavender") return NAME_PROFILE_LAVENDER;
    if (id == "gray_mixed") return NAME_PROFILE_GRAY_MIXED;
    return NAME_WATER;
}

std::string JewelryData::generate_display_name(int64_t source_seed, int64_t jewelry_type_index, int64_t shape_id,
                                               eng::Vec2f position, double scale, double rotation,
                                               const std::string& color_profile_id) {
    eng::RandomStream rng(_display_name_seed(source_seed, jewelry_type_index, shape_id, position, scale, rotation));
    const auto& colors = color_terms_for_seed(source_seed, color_profile_id);
    // The colour is drawn before the finish although the finish stands first in the name. Swapping
    // the two draws would give other names for the same seed.
    const int64_t color_index = rng.next_int(0, static_cast<int64_t>(colors.size()) - 1);
    const int64_t finish_index = rng.next_int(0, static_cast<int64_t>(NAME_FINISH.size()) - 1);
    return NAME_FINISH[static_cast<size_t>(finish_index)] + colors[static_cast<size_t>(color_index)] +
           GameConfig::jewelry_name(jewelry_type_index);
}

// ---- Save dictionary ------------------------------------------------------------------------------

Json JewelryData::to_dict() const {
    // Matches the 22 keys written below. It is only a capacity hint, but a new field needs its key
    // here and a matching read in from_dict.
    Json d = DictValues::object_with_capacity(22);
    d["jewelry_type"] = jewelry_type;
    d["jewelry_name"] = jewelry_name;
    d["source_seed"] = source_seed;
    d["source_color_profile_id"] = source_color_profile_id;
    d["source_base_tier"] = source_base_tier;
    d["source_base_variant"] = source_base_variant;
    d["source_base_offset_uv"] = DictValues::point(source_base_offset_uv);
    d["blueprint_id"] = blueprint_id;
    d["shape_instance_id"] = shape_instance_id;
    d["shape_position"] = DictValues::point(shape_position);
    d["shape_scale"] = shape_scale;
    d["shape_rotation"] = shape_rotation;
    d["region_value"] = region_value;
    d["workmanship_multiplier"] = workmanship_multiplier;
    d["crack_penalty"] = crack_penalty;
    d["perfect_multiplier"] = perfect_multiplier;
    d["sell_price"] = sell_price;
    d["processed_day"] = processed_day;
    d["small_crack_points"] = small_crack_points;
    d["big_crack_points"] = big_crack_points;
    Json snapshots = DictValues::array_with_capacity(layer_snapshots.size());
    // Snapshots are written as the JSON objects they already are, without looking inside them.
    for (const auto& snapshot : layer_snapshots) snapshots.push_back(snapshot);
    d["layer_snapshots"] = std::move(snapshots);
    d["source_stone_dict"] = source_stone_dict;
    return d;
}

JewelryData JewelryData::from_dict(const Json& data) {
    // Anything but an object is read as an empty dictionary, so the result is a piece made wholly
    // of the defaults below.
    const Json& d = data.is_object() ? data : JsonReader::empty_object();
    JewelryData j;
    j.jewelry_type = JsonReader::read_int(d, "jewelry_type", 0);
    j.jewelry_name = JsonReader::read_string(d, "jewelry_name", "");
    j.source_seed = JsonReader::read_int(d, "source_seed", 0);
    j.source_color_profile_id = JsonReader::read_string(d, "source_color_profile_id", "");
    // The defaults from here on mostly repeat the member initialisers of the class; keep the two
    // in step. sell_price differs on purpose of its floor: a new object holds 0, but a missing key
    // reads as 1.
    j.source_base_tier = JsonReader::read_int(d, "source_base_tier", 2);
    j.source_base_variant = JsonReader::read_int(d, "source_base_variant", 0);
    j.source_base_offset_uv = DictValues::read_point(d, "source_base_offset_uv", {0.0f, 0.0f});
    j.blueprint_id = JsonReader::read_int(d, "blueprint_id", 0);
    j.shape_instance_id = JsonReader::read_int(d, "shape_instance_id", 0);
    j.shape_position = DictValues::read_point(d, "shape_position", {0.5f, 0.5f});
    j.shape_scale = JsonReader::read_real(d, "shape_scale", 1.0);
    j.shape_rotation = JsonReader::read_real(d, "shape_rotation", 0.0);
    j.region_value = JsonReader::read_real(d, "region_value", 0.0);
    j.workmanship_multiplier = JsonReader::read_real(d, "workmanship_multiplier", 1.0);
    j.crack_penalty = JsonReader::read_real(d, "crack_penalty", 1.0);
    j.perfect_multiplier = JsonReader::read_real(d, "perfect_multiplier", 1.0);
    // Customer offers start from the list price and rely on it being at least 1.
    j.sell_price = JsonReader::read_int(d, "sell_price", 1, 1);
    j.processed_day = JsonReader::read_int(d, "processed_day", 1);
    j.small_crack_points = JsonReader::read_int(d, "small_crack_points", 0);
    j.big_crack_points = JsonReader::read_int(d, "big_crack_points", 0);
    if (const Json* list = DictValues::find_array(d, "layer_snapshots")) {
        // Entries that are not objects are dropped, so the list can come back shorter than it was
        // saved.
        for (const auto& entry : *list)
            if (entry.is_object()) j.layer_snapshots.push_back(entry);
    }
    // When the key is missing or not an object, source_stone_dict keeps its initial empty object.
    auto stone = d.find("source_stone_dict");
    if (stone != d.end() && stone->is_object()) {
        j.source_stone_dict = *stone;
        // The piece's own profile id wins; the stone's id only fills an empty one. This has to
        // follow the read of source_color_profile_id above.
        if (j.source_color_profile_id.empty())
            j.source_color_profile_id = JsonReader::read_string(*stone, "color_profile_id", "");
    }
    return j;
}

}  // namespace lm
