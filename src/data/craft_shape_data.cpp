/*
 * Turns a placed mould into a JSON object and back, so its placement and last verdict return
 * without a new evaluation. The two methods are joined only by their key strings: a key renamed on
 * one side alone silently reads as its default. The record's identity is not written, so a
 * restored mould counts as a new object for the geometry cache.
 */
#include "data/craft_shape_data.h"

#include "data/dict_values.h"

namespace lm {

using eng::JsonReader;

eng::Json CraftShapeData::to_dict() const {
    // Matches the 16 keys set below; keep it in step when a field is added.
    eng::Json dict = DictValues::object_with_capacity(16);
    dict["instance_id"] = instance_id;
    dict["blueprint_id"] = blueprint_id;
    dict["position_uv"] = DictValues::point(position_uv);
    dict["scale"] = scale;
    dict["rotation"] = rotation;
    dict["sorting_order"] = sorting_order;
    dict["is_valid"] = is_valid;
    dict["invalid_reason"] = invalid_reason;
    dict["region_value"] = region_value;
    dict["small_crack_points"] = small_crack_points;
    dict["big_crack_points"] = big_crack_points;
    dict["crack_penalty"] = crack_penalty;
    dict["quality_score"] = quality_score;
    dict["perfect_score"] = perfect_score;
    dict["perfect_multiplier"] = perfect_multiplier;
    dict["value_pending"] = value_pending;
    return dict;
}

CraftShapeData CraftShapeData::from_dict(const eng::Json& dict) {
    CraftShapeData shape;
    if (!dict.is_object()) return shape;
    shape.instance_id = JsonReader::read_int(dict, "instance_id", 0);
    shape.blueprint_id = JsonReader::read_int(dict, "blueprint_id", 0);
    shape.position_uv = DictValues::read_point(dict, "position_uv", shape.position_uv);
    // Taken as stored, with no clamping to the blueprint's range: 5.0 comes back as 5.0.
    shape.scale = JsonReader::read_real(dict, "scale", 1.0);
    shape.rotation = JsonReader::read_real(dict, "rotation", 0.0);
    shape.sorting_order = JsonReader::read_int(dict, "sorting_order", 0);
    shape.is_valid = JsonReader::read_bool(dict, "is_valid", false);
    shape.invalid_reason = JsonReader::read_string(dict, "invalid_reason", "");
    shape.region_value = JsonReader::read_real(dict, "region_value", 0.0);
    shape.small_crack_points = JsonReader::read_int(dict, "small_crack_points", 0);
    shape.big_crack_points = JsonReader::read_int(dict, "big_crack_points", 0);
    shape.crack_penalty = JsonReader::read_real(dict, "crack_penalty", 1.0);
    shape.quality_score = JsonReader::read_real(dict, "quality_score", 0.0);
    shape.perfect_score = JsonReader::read_real(dict, "perfect_score", 0.0);
    shape.perfect_multiplier = JsonReader::read_real(dict, "perfect_multiplier", 1.0);
    // Restored with the values it qualifies, so a mould stored after a fit-only verdict still
    // shows its value fields as older than its validity.
    shape.value_pending = JsonReader::read_bool(dict, "value_pending", false);
    return shape;
}

}  // namespace lm
