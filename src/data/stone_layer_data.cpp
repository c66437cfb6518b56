#include "data/stone_layer_data.h"

namespace lm {

namespace {

using eng::JsonReader;

// Every entry of the first `count` is a number.
bool all_numbers(const eng::Json& list, size_t count) {
    if (!list.is_array() || list.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!list[i].is_number()) return false;
    return true;
}

float component(const eng::Json& v) {
    double d = 0.0;
    JsonReader::to_real(v, d);
    return static_cast<float>(d);
}

}  // namespace

eng::Json StoneLayerData::to_dict() const {
    eng::Json points = eng::Json::array();
    for (const auto& p : value_points) points.push_back({p.x, p.y, p.z});
    eng::Json dict = eng::Json::object();
    dict["layout_type"] = static_cast<int64_t>(layout_type);
    dict["subtype"] = static_cast<int64_t>(subtype);
    dict["stamp_id"] = stamp_id;
    dict["sprite_index"] = sprite_index;
    dict["position_uv"] = {position_uv.x, position_uv.y};
    dict["rotation"] = rotation;
    dict["scale"] = scale;
    dict["crack_size"] = static_cast<int64_t>(crack_size);
    dict["value_points"] = std::move(points);
    return dict;
}

StoneLayerData StoneLayerData::from_dict(const eng::Json& dict) {
    StoneLayerData layer;
    if (!dict.is_object()) return layer;
    layer.layout_type = static_cast<LayoutType>(JsonReader::read_int(dict, "layout_type", 0));
    layer.subtype = static_cast<SeedSubtype>(JsonReader::read_int(dict, "subtype", 1));
    layer.stamp_id = JsonReader::read_int(dict, "stamp_id", 0);
    layer.sprite_index = JsonReader::read_int(dict, "sprite_index", 0);
    auto pos = dict.find("position_uv");
    if (pos != dict.end() && all_numbers(*pos, 2))
        layer.position_uv = {component((*pos)[0]), component((*pos)[1])};
    layer.rotation = JsonReader::read_real(dict, "rotation", 0.0);
    layer.scale = JsonReader::read_real(dict, "scale", 1.0);
    layer.crack_size = static_cast<CrackSize>(JsonReader::read_int(dict, "crack_size", 0));
    auto points = dict.find("value_points");
    if (points != dict.end() && points->is_array()) {
        for (const auto& entry : *points) {
            if (!all_numbers(entry, 3)) continue;
            layer.value_points.push_back({component(entry[0]), component(entry[1]), component(entry[2])});
        }
    }
    return layer;
}

}  // namespace lm
