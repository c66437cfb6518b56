/*
 * Pins down the plain records behind a stone: how a layer survives being saved and read back, what
 * damaged input turns into, and which values a fresh record holds. Layers go through to_dict, text
 * and from_dict, where a bad value costs only its own key or list entry and not the whole layer.
 * The block and craft shape records are checked for their defaults or content test, and for copies
 * that share nothing with their source.
 */
#include <gtest/gtest.h>

#include "data/craft_shape_data.h"
#include "data/stone_block_stats.h"
#include "data/stone_layer_data.h"
#include "engine/core/json_reader.h"

namespace {

using lm::StoneLayerData;

TEST(StoneLayerDict, RoundTripKeepsEveryField) {
    StoneLayerData layer;
    layer.layout_type = StoneLayerData::LayoutType::CRACK;
    layer.subtype = StoneLayerData::SeedSubtype::DOU;
    layer.stamp_id = 7;
    layer.sprite_index = 3;
    layer.position_uv = {0.25f, 0.75f};
    layer.rotation = -1.25;
    layer.scale = 1.5;
    layer.crack_size = StoneLayerData::CrackSize::BIG;
    layer.value_points = {{0.1f, 0.2f, 0.03f}, {0.4f, 0.5f, 0.06f}};
    const eng::Json dict = layer.to_dict();
    std::vector<std::string> keys;
    for (const auto& [key, value] : dict.items()) keys.push_back(key);
    // The list is compared in order, so the dictionary has to keep the order of insertion. Sorted
    // keys would put crack_size first and fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"layout_type", "subtype", "stamp_id", "sprite_index", "position_uv",
                                              "rotation", "scale", "crack_size", "value_points"}));
    // Through text, as a save stores it.
    const StoneLayerData back = StoneLayerData::from_dict(eng::JsonReader::parse(dict.dump()));
    EXPECT_EQ(back.layout_type, layer.layout_type);
    EXPECT_EQ(back.subtype, layer.subtype);
    EXPECT_EQ(back.stamp_id, 7);
    EXPECT_EQ(back.sprite_index, 3);
    EXPECT_EQ(back.position_uv, layer.position_uv);
    EXPECT_EQ(back.rotation, -1.25);
    EXPECT_EQ(back.scale, 1.5);
    EXPECT_EQ(back.crack_size, layer.crack_size);
    // These are exact float comparisons: the text must carry enough digits for 0.1f to read back
    // as the same float.
    EXPECT_EQ(back.value_points, layer.value_points);
}

TEST(StoneLayerDict, MissingAndMalformedKeysTakeTheirDefaults) {
    const StoneLayerData empty = StoneLayerData::from_dict(eng::Json::object());
    EXPECT_EQ(empty.layout_type, StoneLayerData::LayoutType::SEED_WATER);
    EXPECT_EQ(empty.subtype, StoneLayerData::SeedSubtype::NUO);
    EXPECT_EQ(empty.stamp_id, 0);
    EXPECT_EQ(empty.position_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(empty.rotation, 0.0);
    EXPECT_EQ(empty.scale, 1.0);
    EXPECT_EQ(empty.crack_size, StoneLayerData::CrackSize::SMALL);
    EXPECT_TRUE(empty.value_points.empty());

    // Each key is wrong in its own way: a fraction for an enum, a name instead of a number, a
    // negative fraction, a pair that is too short and a boolean for a number. The point list mixes
    // usable and unusable entries.
    const char* text = R"({"layout_type": 2.9, "subtype": "BO", "stamp_id": -4.7, "position_uv": [0.1],
        "rotation": true, "value_points": [[0.1, 0.2], [0.3, 0.4, 0.05, 9], "x", [0.5, "y", 1], [1, 2, 3]],
        "crack_size": 1})";
    const StoneLayerData odd = StoneLayerData::from_dict(eng::JsonReader::parse(text));
    EXPECT_EQ(odd.layout_type, StoneLayerData::LayoutType::CRACK) << "fractions are cut toward zero";
    EXPECT_EQ(odd.subtype, StoneLayerData::SeedSubtype::NUO);
    // Cutting toward zero gives -4; rounding down would give -5.
    EXPECT_EQ(odd.stamp_id, -4);
    EXPECT_EQ(odd.position_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(odd.rotation, 0.0);
    EXPECT_EQ(odd.crack_size, StoneLayerData::CrackSize::BIG);
    // An entry needs three leading numbers. The short one, the string and the one with "y" are
    // dropped, the extra 9 is ignored, whole numbers are accepted, and the order of the survivors
    // is kept.
    EXPECT_EQ(odd.value_points, (std::vector<eng::Vec3f>{{0.3f, 0.4f, 0.05f}, {1.0f, 2.0f, 3.0f}}));

    // A value that is not an object at all reads like an empty one.
    const StoneLayerData not_object = StoneLayerData::from_dict(eng::Json::array({1, 2}));
    EXPECT_EQ(not_object.position_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_TRUE(StoneLayerData::from_dict(eng::JsonReader::parse(R"({"value_points": 5})")).value_points.empty());
}

TEST(StoneBlockStats, JadeOrCrackCountsAnyContent) {
    lm::StoneBlockStats fresh;
    EXPECT_FALSE(fresh.has_jade_or_crack());
    lm::StoneBlockStats crack_only;
    crack_only.big_crack_refs = {1002};
    EXPECT_TRUE(crack_only.has_jade_or_crack());
    lm::StoneBlockStats negative;
    // Only counts above zero are content, so a test for "not zero" would be wrong here.
    negative.bo_count = -1;
    EXPECT_FALSE(negative.has_jade_or_crack());
    lm::StoneBlockStats copy = crack_only.duplicate_runtime();
    // The copy must own its list; with a shared one the original would grow to two entries.
    copy.big_crack_refs.push_back(5);
    EXPECT_EQ(crack_only.big_crack_refs.size(), 1u);
}

TEST(CraftShapeRecord, DefaultsAndIndependentCopy) {
    lm::CraftShapeData shape;
    EXPECT_EQ(shape.instance_id, 0);
    EXPECT_EQ(shape.position_uv, (eng::Vec2f{0.5f, 0.5f}));
    EXPECT_EQ(shape.scale, 1.0);
    EXPECT_FALSE(shape.is_valid);
    EXPECT_EQ(shape.crack_penalty, 1.0);
    EXPECT_EQ(shape.perfect_multiplier, 1.0);
    EXPECT_FALSE(shape.value_pending);
    shape.invalid_reason = lm::CraftShapeData::FIT_REASON_OVERLAP;
    lm::CraftShapeData copy = shape.duplicate_runtime();
    copy.position_uv = {0.1f, 0.2f};
    copy.invalid_reason = "";
    EXPECT_EQ(shape.position_uv, (eng::Vec2f{0.5f, 0.5f}));
    // The literal text is compared instead of the constant, so rewording the constant breaks this
    // check.
    EXPECT_EQ(shape.invalid_reason, "模具区域与其他模具重叠");
}

}  // namespace
