/*
 * Turns a block record into a dictionary and back; both directions must use the same key strings,
 * because a key renamed on one side alone reads back as its default without any error.
 */
#include "data/stone_block_stats.h"

#include "data/dict_values.h"

namespace lm {

using eng::JsonReader;

eng::Json StoneBlockStats::to_dict() const {
    // Room for the seven keys below; a new field needs a key here and a matching read in
    // from_dict.
    eng::Json dict = DictValues::object_with_capacity(7);
    dict["bo_count"] = bo_count;
    dict["nuo_count"] = nuo_count;
    dict["dou_count"] = dou_count;
    dict["color_band_count"] = color_band_count;
    dict["small_crack_refs"] = small_crack_refs;
    dict["big_crack_refs"] = big_crack_refs;
    dict["revealed_value"] = revealed_value;
    return dict;
}

StoneBlockStats StoneBlockStats::from_dict(const eng::Json& dict) {
    StoneBlockStats stats;
    // A non-object, null included, gives zeros and empty lists, so has_jade_or_crack() is false
    // for it.
    if (!dict.is_object()) return stats;
    stats.bo_count = JsonReader::read_int(dict, "bo_count", 0);
    stats.nuo_count = JsonReader::read_int(dict, "nuo_count", 0);
    stats.dou_count = JsonReader::read_int(dict, "dou_count", 0);
    stats.color_band_count = JsonReader::read_int(dict, "color_band_count", 0);
    stats.small_crack_refs = DictValues::read_int_list(dict, "small_crack_refs");
    stats.big_crack_refs = DictValues::read_int_list(dict, "big_crack_refs");
    stats.revealed_value = JsonReader::read_real(dict, "revealed_value", 0.0);
    return stats;
}

}  // namespace lm
