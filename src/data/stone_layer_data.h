// One layer inside a stone: a seed-water patch, a colour band or a crack, with its placement and the
// value points that stand for its footprint. Owned by StoneData; saved through its dictionary form.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"
#include "engine/core/vec3f.h"

namespace lm {

class StoneLayerData {
public:
    // Stored as their numbers; a value read from a file may lie outside the named members.
    enum class LayoutType : int64_t { SEED_WATER = 0, COLOR_BAND = 1, CRACK = 2 };
    enum class SeedSubtype : int64_t { BO = 0, NUO = 1, DOU = 2 };  // most valuable first
    enum class CrackSize : int64_t { SMALL = 0, BIG = 1 };

    LayoutType layout_type = LayoutType::SEED_WATER;
    SeedSubtype subtype = SeedSubtype::NUO;  // seed-water layers only
    int64_t stamp_id = 0;                    // band colour for colour bands
    int64_t sprite_index = 0;                // baked coverage mask or crack polyline file
    eng::Vec2f position_uv{0.5f, 0.5f};
    double rotation = 0.0;  // radians
    double scale = 1.0;
    CrackSize crack_size = CrackSize::SMALL;  // crack layers only
    // (u, v, r): r is a radius for jade layers and the crack width (reach) for cracks.
    std::vector<eng::Vec3f> value_points;

    bool is_crack() const { return layout_type == LayoutType::CRACK; }

    StoneLayerData duplicate_runtime() const { return *this; }

    // Layer dictionary: every key written; reading never fails and gives each missing or malformed
    // key its default.
    eng::Json to_dict() const;
    static StoneLayerData from_dict(const eng::Json& dict);
};

}  // namespace lm
