// One finished jewelry piece cut from a fully opened stone by one mould: where it came from, what the
// mould's evaluation found, its price and seeded name, and the drawing aids the thumbnail needs. Made by
// production, kept on the run's shelf, offered to customers and saved as a jewelry save dictionary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"

namespace lm {

class JewelryData {
public:
    // Name words, in table order.
    static const std::vector<std::string> NAME_FINISH;
    static const std::vector<std::string> NAME_PROFILE_WHITE;
    static const std::vector<std::string> NAME_PROFILE_QING;
    static const std::vector<std::string> NAME_PROFILE_BI_GREEN;
    static const std::vector<std::string> NAME_PROFILE_IMPERIAL_GREEN;
    static const std::vector<std::string> NAME_PROFILE_YELLOW;
    static const std::vector<std::string> NAME_PROFILE_RED;
    static const std::vector<std::string> NAME_PROFILE_SUGAR;
    static const std::vector<std::string> NAME_PROFILE_INK;
    static const std::vector<std::string> NAME_PROFILE_LAVENDER;
    static const std::vector<std::string> NAME_PROFILE_GRAY_MIXED;
    static const std::vector<std::string> NAME_WATER;  // any other profile

    // Kind and name.
    int64_t jewelry_type = 0;  // the blueprint id; indexes the jewelry names and fees
    std::string jewelry_name;

    // Source stone.
    int64_t source_seed = 0;
    std::string source_color_profile_id;  // resolved when made
    int64_t source_base_tier = 2;
    int64_t source_base_variant = 0;
    eng::Vec2f source_base_offset_uv{0.0f, 0.0f};

    // Mould placement (instance id 0 when made without a placed mould).
    int64_t blueprint_id = 0;
    int64_t shape_instance_id = 0;
    eng::Vec2f shape_position{0.5f, 0.5f};
    double shape_scale = 1.0;
    double shape_rotation = 0.0;  // radians

    // Evaluation and price.
    double region_value = 0.0;
    double workmanship_multiplier = 1.0;  // blueprint coefficient × the caller's extra
    double crack_penalty = 1.0;
    double perfect_multiplier = 1.0;  // recorded, not part of the price
    int64_t sell_price = 0;           // at least 1 once made
    int64_t processed_day = 1;
    int64_t small_crack_points = 0;
    int64_t big_crack_points = 0;

    // Drawing aids: layer snapshot objects under the mould and the jewelry stone dictionary.
    std::vector<eng::Json> layer_snapshots;
    eng::Json source_stone_dict = eng::Json::object();

    // max(1, region × workmanship × crack penalty rounded halves away from zero).
    static int64_t price_for(double region_value, double workmanship_multiplier, double crack_penalty);

    // Names: finish word, colour word and type name, drawn from a stream seeded by the placement.
    static std::string generate_display_name(int64_t source_seed, int64_t jewelry_type_index, int64_t shape_id,
                                             eng::Vec2f position, double scale, double rotation,
                                             const std::string& color_profile_id = "");
    static const std::vector<std::string>& color_terms_for_seed(int64_t source_seed,
                                                                const std::string& color_profile_id = "");
    static int64_t _display_name_seed(int64_t source_seed, int64_t jewelry_type_index, int64_t shape_id,
                                      eng::Vec2f position, double scale, double rotation);

    // Jewelry save dictionary. Reading never fails; nothing is recomputed, but a price below 1 reads as 1.
    eng::Json to_dict() const;
    static JewelryData from_dict(const eng::Json& data);
};

}  // namespace lm
