/*
 * Converts one layer to its JSON dictionary and back, with to_dict and from_dict using the same
 * nine keys, so a key added to one belongs in the other too.
 */
#include "data/stone_layer_data.h"

#include "data/dict_values.h"

namespace lm {

using eng::JsonReader;

eng::Json StoneLayerData::to_dict() const {
    eng::Json dict = DictValues::object_with_capacity(9);
    dict["layout_type"] = static_cast<int64_t>(layout_type);
    dict["subtype"] = static_cast<int64_t>(subtype);
    dict["stamp_id"] = stamp_id;
    dict["sprite_index"] = sprite_index;
    dict["position_uv"] = DictValues::point(position_uv);
    dict["rotation"] = rotation;
    dict["scale"] = scale;
    dict["crack_size"] = static_cast<int64_t>(crack_size);
    dict["value_points"] = DictValues::triples(value_points);
    return dict;
}

StoneLayerData StoneLayerData::from_dict(const eng::Json& dict) {
    StoneLayerData layer;
    if (!dict.is_object()) return layer;
    // The cast takes any number, since the enum has a fixed underlying type; a value such as 7 is
    // kept, and is_crack then answers false.
    layer.layout_type = static_cast<LayoutType>(JsonReader::read_int(dict, "layout_type", 0));
    // The fallbacks repeat the member defaults of the class, here 1 for NUO.
    layer.subtype = static_cast<SeedSubtype>(JsonReader::read_int(dict, "subtype", 1));
    layer.stamp_id = JsonReader::read_int(dict, "stamp_id", 0);
    layer.sprite_index = JsonReader::read_int(dict, "sprite_index", 0);
    layer.position_uv = DictValues::read_point(dict, "position_uv", layer.position_uv);
    layer.rotation = JsonReader::read_real(dict, "rotation", 0.0);
    layer.scale = JsonReader::read_real(dict, "scale", 1.0);
    layer.crack_size = static_cast<CrackSize>(JsonReader::read_int(dict, "crack_size", 0));
    layer.value_points = DictValues::read_triple_list(dict, "value_points");
    return layer;
}

}  // namespace lm
