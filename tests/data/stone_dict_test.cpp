/*
 * Writes stones to their saved dictionary and reads them back, with sound and with damaged data.
 * Four builders extend one another, from a fresh stone to a cut one with moulds, so that each
 * stage of a stone's life passes through the same checks. Most comparisons go through compact JSON
 * text, which also tests how numbers survive printing. A table of damaged dictionaries then checks
 * that loading drops or bounds bad values and that the result can still be used and saved. The
 * smaller jewelry dictionary is tested at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_test_support.h"
#include "engine/core/base64.h"
#include "engine/core/json_reader.h"
#include "systems/runtime/stone_value_config.h"

namespace {

using eng::Json;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneLayerData;

using StoneRunDict = stone_testing::StoneTest;
using StoneJewelryDict = stone_testing::StoneTest;

// Comparing the whole text covers keys, order and number formatting at once, without a check for
// each field.
std::string text_of(const Json& value) { return eng::JsonReader::dump_compact(value); }

// A stone with every kind of content: uneven outline, three layer kinds, crack references in blocks,
// compatibility arrays and market fields.
StoneData fresh_stone() {
    StoneData s = stone_testing::make_round_stone(0.9, 0.0);
    s.seed = -987654321;
    s.color_profile_id = "";
    s.display_name = "青玉原石";
    s.true_value = 1234.5678901234;
    s.quality_bonus = 0.125;
    s.bo_count = 1;
    s.color_band_count = 1;
    s.small_crack_count = 1;
    s.big_crack_count = 1;
    // Radii run between 0.75 and 0.95. The outline is changed after the round stone was made, so
    // the scratch data has to be initialised again below; otherwise the masks would still describe
    // the circle.
    for (size_t i = 0; i < s.outline_radii.size(); ++i) s.outline_radii[i] = 0.85 + 0.1 * std::sin(i * 0.37);
    s.initialize_scratch_runtime();

    StoneLayerData seed_water;
    seed_water.subtype = StoneLayerData::SeedSubtype::BO;
    seed_water.position_uv = {0.31f, 0.47f};
    seed_water.rotation = 0.7;
    seed_water.scale = 1.3;
    seed_water.value_points = {{0.3f, 0.45f, 0.05f}, {0.33f, 0.5f, 0.04f}};
    StoneLayerData band;
    band.layout_type = StoneLayerData::LayoutType::COLOR_BAND;
    band.stamp_id = 3;
    band.sprite_index = 5;
    band.position_uv = {0.6f, 0.4f};
    // The order fixes the crack references used later: the small crack is layer 2 and the big one
    // layer 3, so 2001 is the second point of the small crack and 3000 the one point of the big
    // one. Inserting a layer in front would shift them all.
    s.layers = {seed_water, band,
                stone_testing::crack_layer(StoneLayerData::CrackSize::SMALL, {{0.4f, 0.6f, 0.01f}, {0.45f, 0.62f, 0.01f}}),
                stone_testing::crack_layer(StoneLayerData::CrackSize::BIG, {{0.7f, 0.5f, 0.02f}})};
    s.jade_centers = {{0.31f, 0.47f}, {0.6f, 0.4f}};
    s.jade_radii = {0.156, 0.12};
    s.crack_starts = {{0.4f, 0.6f}};
    s.crack_ends = {{0.45f, 0.62f}};
    s.crack_sizes = {0};

    for (int64_t b = 0; b < stone_testing::BLOCKS; ++b) {
        auto& stats = s.block_stats[b];
        // Blocks with no scratchable pixel keep their empty statistics.
        if (s.block_total_counts[b] == 0) continue;
        stats.nuo_count = b % 5 == 0 ? 1 : 0;
        stats.bo_count = b % 11 == 0 ? 2 : 0;
        stats.color_band_count = b % 7 == 0 ? 1 : 0;
        // Block 35 is divisible by 5 and 7 but not by 11: 0.25 + 0.1 + 1/3, about 0.6833. The
        // third has no finite decimal form, so the text must carry enough digits to restore the
        // same double.
        stats.revealed_value = 0.25 + 0.1 * stats.nuo_count + 0.3 * stats.bo_count + 1.0 / 3.0 * stats.color_band_count;
    }
    // Gives row times 64 plus column, cutting off fractions: for (0.4, 0.6) row 28 and column 25,
    // so block 1817.
    const auto block_at = [](float u, float v) { return int64_t(v * 48) * 64 + int64_t(u * 64); };
    s.block_stats[block_at(0.4f, 0.6f)].small_crack_refs = {2000};
    // Reference 2000 is listed here as well as in the block above, as one crack point may belong
    // to several blocks.
    s.block_stats[block_at(0.45f, 0.62f)].small_crack_refs = {2000, 2001};
    s.block_stats[block_at(0.7f, 0.5f)].big_crack_refs = {3000};

    s.purchase_price = 1500;
    s.market_badge_text = "渠道优选";
    s.market_badge_note = "八折";
    s.loupe_checked = true;
    // Level 0 is a real level, while an unset one is -1, so the reader must not treat a stored 0
    // as missing.
    s.loupe_level_used = 0;
    s.appraised = true;
    s.appraisal_min_value = 900;
    s.appraisal_max_value = 1800;
    s.base_tier = 1;
    s.base_variant = 1;
    s.base_offset_uv = {-0.07f, 0.11f};
    s.variant_index = 15;
    s.prebaked_pack_path = "data/stone_packs/default.lmpack";
    s.prebaked_stone_id = 42;
    return s;
}

// Scratches a strip along v = 0.6, through the block that holds the first small crack point, so
// crack references get revealed. The stone stays less than half open, which leaves room for the
// test that goes on scratching it.
StoneData half_opened_stone() {
    StoneData s = fresh_stone();
    s.display_order = 2;
    for (float u = 0.2f; u < 0.8f; u += 0.03f) s.stamp_scratch_detailed({u, 0.6f}, 0.04);
    s.mark_bid_checkpoint(0);
    return s;
}

// Opens the rest by force on top of the strokes, so the stroke list and the bid checkpoint of the
// half-opened stone are still there.
StoneData fully_opened_stone() {
    StoneData s = half_opened_stone();
    s.force_open();
    return s;
}

// Adds three moulds in different states: one valid, one invalid on a crack, one with its value
// pending. The fields are written directly, without any evaluation, so they need not agree with
// the layers; a reader that evaluated them again would change them.
StoneData cut_stone() {
    StoneData s = fully_opened_stone();
    for (int64_t i = 0; i < 3; ++i) {
        auto shape = std::make_unique<CraftShapeData>();
        shape->instance_id = i + 1;
        shape->blueprint_id = i * 2;
        shape->position_uv = {0.3f + 0.2f * i, 0.5f};
        shape->scale = 0.83;
        shape->rotation = 0.785398 * i;
        shape->sorting_order = i;
        shape->is_valid = i != 1;
        shape->invalid_reason = i == 1 ? CraftShapeData::FIT_REASON_ON_CRACK : "";
        // Gives 137, 102.75 and 82.2, so each mould has its own value and a mix-up would show.
        shape->region_value = 411.0 / (i + 3);
        shape->small_crack_points = i;
        shape->big_crack_points = i == 1 ? 1 : 0;
        shape->crack_penalty = 0.55;
        shape->quality_score = 0.7;
        shape->perfect_score = 0.9575;
        shape->value_pending = i == 2;
        s.craft_shapes.push_back(std::move(shape));
    }
    // Must lie above the ids 1 to 3 in use, or the reader would raise it and the text would
    // differ.
    s.next_craft_shape_id = 4;
    s.processed = true;
    return s;
}

// Goes through text and not straight from one dictionary object to the other, so the parser and
// the number format are part of the trip.
StoneData round_trip(const StoneData& s) { return StoneData::from_run_dict(eng::JsonReader::parse(text_of(s.to_run_dict()))); }

// Holds a builder instead of a stone, so each test gets a new one that it may change.
struct NamedStone {
    const char* name;
    std::function<StoneData()> make;
};

const NamedStone STONES[] = {
    {"fresh", fresh_stone}, {"half_opened", half_opened_stone}, {"fully_opened", fully_opened_stone}, {"cut", cut_stone}};

TEST_F(StoneRunDict, WrittenTextReadsBackToTheSameText) {
    for (const auto& entry : STONES) {
        const StoneData source = entry.make();
        const std::string text = text_of(source.to_run_dict());
        const StoneData restored = StoneData::from_run_dict(eng::JsonReader::parse(text));
        EXPECT_EQ(text_of(restored.to_run_dict()), text) << entry.name;
        // The count is the same for all four stones, so a key is written even when its list is
        // empty. A new saved field has to change this number.
        EXPECT_EQ(restored.to_run_dict().size(), 57u) << entry.name;
    }
}

TEST_F(StoneRunDict, RestoredStoneKeepsMasksStateAndMouldsAndTakesTheConfiguredTuning) {
    for (const auto& entry : STONES) {
        StoneData source = entry.make();
        // Differs from the configured tuning, so the comparison at the end can tell which of the
        // two the restored stone took.
        source._value_tuning().auto_open_ratio = 0.5;  // the stone's own copy is not saved
        StoneData restored = round_trip(source);
        EXPECT_EQ(restored.opened_mask, source.opened_mask) << entry.name;
        EXPECT_EQ(restored.scratchable_mask, source.scratchable_mask) << entry.name;
        EXPECT_EQ(restored.block_state, source.block_state) << entry.name;
        EXPECT_EQ(restored.opened_ratio, source.opened_ratio) << entry.name;
        EXPECT_EQ(restored.revealed_small_crack_refs, source.revealed_small_crack_refs) << entry.name;
        EXPECT_EQ(restored.revealed_big_crack_refs, source.revealed_big_crack_refs) << entry.name;
        EXPECT_EQ(restored.scratch_points, source.scratch_points) << entry.name;
        EXPECT_EQ(restored.outline_radii, source.outline_radii) << entry.name;
        EXPECT_EQ(restored.base_offset_uv, source.base_offset_uv) << entry.name;
        ASSERT_EQ(restored.layers.size(), source.layers.size()) << entry.name;
        EXPECT_EQ(restored.layers[0].value_points, source.layers[0].value_points) << entry.name;
        ASSERT_EQ(restored.craft_shapes.size(), source.craft_shapes.size()) << entry.name;
        for (size_t i = 0; i < source.craft_shapes.size(); ++i) {
            EXPECT_EQ(restored.craft_shapes[i]->invalid_reason, source.craft_shapes[i]->invalid_reason);
            EXPECT_EQ(restored.craft_shapes[i]->rotation, source.craft_shapes[i]->rotation);
            EXPECT_EQ(restored.craft_shapes[i]->value_pending, source.craft_shapes[i]->value_pending);
        }
        // Beyond equal fields, the restored masks, block data and counts also have to agree among
        // themselves, since further scratching builds on them.
        EXPECT_TRUE(stone_testing::scratch_invariants_hold(restored)) << entry.name;
        EXPECT_EQ(restored.raw_current_appraisal_value(), source.raw_current_appraisal_value()) << entry.name;
        ASSERT_TRUE(restored.value_tuning.has_value());
        EXPECT_EQ(text_of(restored.value_tuning->to_json()), text_of(lm::StoneValueConfig::current_tuning()->to_json()))
            << entry.name;
    }
}

TEST_F(StoneRunDict, HalfOpenedStoneScratchesOnAfterRestoring) {
    StoneData source = half_opened_stone();
    // Preconditions of the case: some cracks are revealed, some blocks are fully open, and much is
    // still closed. Without them the extra stroke would test little.
    ASSERT_FALSE(source.revealed_small_crack_refs.empty());
    ASSERT_GT(source.fully_opened_block_count, 0);
    ASSERT_LT(source.opened_ratio, 0.5);
    StoneData restored = round_trip(source);
    // The same stroke goes to both stones through pointers, so neither is copied, which would
    // close it. Equal counts afterwards show that the restored state carries on where the source
    // does.
    for (StoneData* s : {&source, &restored}) s->stamp_scratch_detailed({0.45f, 0.4f}, 0.08);
    EXPECT_EQ(restored.opened_pixel_count, source.opened_pixel_count);
    EXPECT_EQ(restored.fully_opened_block_count, source.fully_opened_block_count);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(restored));
}

TEST_F(StoneRunDict, RevealedCrackCountsFollowTheListsNotTheStoredCounts) {
    Json d = half_opened_stone().to_run_dict();
    d["revealed_small_crack_refs"] = Json::array({2000, 2001});
    d["revealed_big_crack_refs"] = Json::array({3000});
    // Both stored counts contradict the lists. The lists win: 9 becomes 2 and -4 becomes 1, so
    // counts and lists can't drift apart through a save.
    d["revealed_small_cracks"] = 9;
    d["revealed_big_cracks"] = -4;
    const StoneData s = StoneData::from_run_dict(d);
    EXPECT_EQ(s.revealed_small_cracks, 2);
    EXPECT_EQ(s.revealed_big_cracks, 1);
}

TEST_F(StoneRunDict, MissingMaskGivesAnUnopenedStoneWhateverTheDictionarySays) {
    Json d = half_opened_stone().to_run_dict();
    // Without its mask the rest of the opening progress has no basis, so the ratio and revealed
    // cracks in the dictionary are ignored. The scratchable area is still there.
    d.erase("opened_mask");
    d["revealed_small_crack_refs"] = Json::array({2000});
    const StoneData s = StoneData::from_run_dict(d);
    EXPECT_EQ(s.opened_ratio, 0.0);
    EXPECT_EQ(s.opened_pixel_count, 0);
    EXPECT_TRUE(s.revealed_small_crack_refs.empty());
    EXPECT_EQ(s.revealed_small_cracks, 0);
    EXPECT_GT(s.total_scratchable_pixels, 0);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(s));
}

TEST_F(StoneRunDict, EmptyDictionaryReadsAsTheRecordDefaults) {
    const StoneData s = StoneData::from_run_dict(Json::object());
    EXPECT_EQ(s.display_name, "原石");
    EXPECT_EQ(s.loupe_level_used, -1);
    EXPECT_EQ(s.next_craft_shape_id, 1);
    EXPECT_EQ(s.prebaked_stone_id, -1);
    EXPECT_EQ(s.base_tier, 2);
    EXPECT_EQ(s.base_offset_uv, (eng::Vec2f{0.0f, 0.0f}));
    EXPECT_TRUE(s.layers.empty());
    // The scratch arrays have their full grid size even with no outline and so no scratchable
    // pixel; code that indexes them needs no special case for such a stone.
    EXPECT_TRUE(s.scratch_state_matches_grid());
    EXPECT_EQ(s.total_scratchable_pixels, 0);
}

TEST_F(StoneRunDict, MalformedListElementsAreDropped) {
    Json d = Json::object();
    // Only the two plain numbers survive. The boolean is dropped instead of being read as 1, and
    // the nested list is not flattened.
    d["outline_radii"] = Json::array({0.9, "x", true, nullptr, 0.8, Json::array({1})});
    // A pair needs two numbers, so [0.2, 0.3] is the one entry kept.
    d["jade_centers"] = Json::array({Json::array({0.1}), Json::array({0.2, 0.3}), "p", Json::array({"a", 0.1})});
    // A stamp needs three numbers; the first entry has two and is dropped.
    d["scratch_points"] = Json::array({Json::array({0.1, 0.2}), Json::array({0.1, 0.2, 0.03})});
    d["base_offset_uv"] = Json::array({0.1});
    // Entries that are not objects are dropped, while an empty object becomes a default layer.
    // Hence two layers, the second with layout type 2, a crack.
    d["layers"] = Json::array({1, Json::object(), "x", Json::object({{"layout_type", 2}})});
    const StoneData s = StoneData::from_run_dict(d);
    EXPECT_EQ(s.outline_radii, (std::vector<double>{0.9, 0.8}));
    EXPECT_EQ(s.jade_centers, (std::vector<eng::Vec2f>{{0.2f, 0.3f}}));
    EXPECT_EQ(s.scratch_points.size(), 1u);  // the scratch rebuild leaves the stamp list alone
    EXPECT_EQ(s.base_offset_uv, (eng::Vec2f{0.0f, 0.0f}));
    ASSERT_EQ(s.layers.size(), 2u);
    EXPECT_TRUE(s.layers[1].is_crack());
}

// ---- Damaged saves --------------------------------------------------------------------------------

std::string base64_of(size_t bytes, uint8_t value) { return eng::Base64::encode(std::vector<uint8_t>(bytes, value)); }

Json array_of(size_t count, const Json& value) {
    Json out = Json::array();
    for (size_t i = 0; i < count; ++i) out.push_back(value);
    return out;
}

// The damage function edits a copy of a valid dictionary, and the check runs on the loaded stone
// before anything else touches it.
struct DamagedCase {
    const char* name;
    std::function<void(Json&)> damage;
    std::function<void(const StoneData&)> check;
};

// Expected wherever a mask or block array has the wrong size or type: the scratch progress as a
// whole is given up, because keeping the sound arrays beside a rebuilt one would break the counts
// between them.
void expect_unopened(const StoneData& s) {
    EXPECT_EQ(s.opened_pixel_count, 0);
    EXPECT_EQ(s.opened_ratio, 0.0);
    EXPECT_TRUE(stone_testing::scratch_invariants_hold(s));
}

// Goes through the block lists and both revealed lists, since a reference may be followed from any
// of them to a layer and point that must exist.
void keep_only_named_refs(const StoneData& s) {
    for (const auto& stats : s.block_stats) {
        for (int64_t ref : stats.small_crack_refs) EXPECT_TRUE(s._crack_ref_names_crack_point(ref)) << ref;
        for (int64_t ref : stats.big_crack_refs) EXPECT_TRUE(s._crack_ref_names_crack_point(ref)) << ref;
    }
    for (int64_t ref : s.revealed_small_crack_refs) EXPECT_TRUE(s._crack_ref_names_crack_point(ref)) << ref;
    for (int64_t ref : s.revealed_big_crack_refs) EXPECT_TRUE(s._crack_ref_names_crack_point(ref)) << ref;
}

const DamagedCase DAMAGED[] = {
    {"not_an_object", [](Json& d) { d = Json::array({1, 2}); }, [](const StoneData& s) { EXPECT_EQ(s.display_name, "原石"); }},
    {"every_value_a_string",
     [](Json& d) {
         for (auto& item : d.items()) item.value() = "x";
     },
     [](const StoneData& s) {
         EXPECT_EQ(s.seed, 0);
         EXPECT_EQ(s.loupe_level_used, -1);
         EXPECT_TRUE(s.layers.empty());
     }},
    {"every_value_an_object",
     [](Json& d) {
         // An object with an unknown key is the wrong type for a number or text and tells the
         // reader nothing as an object either, so the defaults apply.
         for (auto& item : d.items()) item.value() = Json::object({{"k", 1}});
     },
     [](const StoneData& s) { EXPECT_EQ(s.display_name, "原石"); }},
    {"short_opened_mask", [](Json& d) { d["opened_mask"] = base64_of(100, 255); }, expect_unopened},
    {"oversized_scratchable_mask", [](Json& d) { d["scratchable_mask"] = base64_of(256 * 192 + 3, 255); }, expect_unopened},
    {"undecodable_mask", [](Json& d) { d["opened_mask"] = "@@not base64@@"; }, expect_unopened},
    {"mask_as_number_list", [](Json& d) { d["opened_mask"] = array_of(256 * 192, 255); }, expect_unopened},
    {"short_block_state", [](Json& d) { d["block_state"] = base64_of(64, 2); }, expect_unopened},
    {"short_block_totals", [](Json& d) { d["block_total_counts"] = array_of(10, 16); }, expect_unopened},
    {"oversized_block_opened_counts", [](Json& d) { d["block_opened_counts"] = array_of(5000, 3); }, expect_unopened},
    {"block_counts_not_numbers", [](Json& d) { d["block_opened_counts"] = array_of(3072, "3"); }, expect_unopened},
    {"short_block_stats",
     [](Json& d) { d["block_stats"] = array_of(10, Json::object({{"bo_count", 1}, {"revealed_value", 5.0}})); },
     [](const StoneData& s) { EXPECT_EQ(s.block_stats.size(), 10u); }},
    {"oversized_block_stats", [](Json& d) { d["block_stats"] = array_of(5000, Json::object()); },
     [](const StoneData& s) { EXPECT_EQ(s.block_stats.size(), 3072u); }},
    {"block_stats_with_garbage_entries",
     [](Json& d) {
         // The text entry is dropped and the later ones move up, which leaves 3071 of the 3072
         // blocks. Entry 0 is then the former entry 1, whose bo_count is text and reads as 0.
         d["block_stats"][0] = "x";
         d["block_stats"][1] = Json::object({{"small_crack_refs", "x"}, {"bo_count", "2"}, {"revealed_value", true}});
     },
     [](const StoneData& s) {
         EXPECT_EQ(s.block_stats.size(), 3071u);
         EXPECT_EQ(s.block_stats[0].bo_count, 0);
     }},
    {"negative_and_dangling_crack_refs",
     [](Json& d) {
         // Negative values name nothing, 2005 is past the last point and 99000 past the last
         // layer; 0 and 1000 name a seed and a band, not cracks. The second 2000 is a duplicate.
         // 3000 stays, although it is a big crack in the small list: the filter asks for a crack
         // point, not for its size.
         d["block_stats"][100]["small_crack_refs"] = Json::array({-1, -2000, 2000, 2005, 99000, 0, 1000, 2000, 3000});
         // The big crack has a single point, so 3001 fails, and the text is not a number. However
         // 3000.7 is read, the list must end up with one 3000.
         d["block_stats"][101]["big_crack_refs"] = Json::array({-5, 3001, 3000, "3000", 3000.7});
         // The repeated 2001 is kept once, so the count derived from the list is 1 and not 2.
         d["revealed_small_crack_refs"] = Json::array({-1000, 2001, 77777, 2001});
         // The layers end at index 3, so 4000 points past them.
         d["revealed_big_crack_refs"] = Json::array({-3, 3000, 4000});
     },
     [](const StoneData& s) {
         keep_only_named_refs(s);
         EXPECT_EQ(s.block_stats[100].small_crack_refs, (std::vector<int64_t>{2000, 3000}));
         EXPECT_EQ(s.block_stats[101].big_crack_refs, (std::vector<int64_t>{3000}));
         EXPECT_EQ(s.revealed_small_crack_refs, (std::vector<int64_t>{2001}));
         EXPECT_EQ(s.revealed_big_crack_refs, (std::vector<int64_t>{3000}));
         EXPECT_EQ(s.revealed_small_cracks, 1);
     }},
    {"too_low_next_mould_id",
     [](Json& d) {
         d["craft_shapes"] = Json::array({Json::object({{"instance_id", 3}}), Json::object({{"instance_id", 5}})});
         // The next id is raised above the highest in use: 5 + 1 = 6.
         d["next_craft_shape_id"] = 0;
     },
     [](const StoneData& s) { EXPECT_EQ(s.next_craft_shape_id, 6); }},
    {"duplicate_and_missing_mould_ids",
     [](Json& d) {
         // The first mould keeps 2. The repeated, missing and negative ids are replaced from the
         // counter, which starts at 3, giving 3, 4 and 5 and a next id of 6. The bare number is no
         // mould and uses up no id.
         d["craft_shapes"] = Json::array({Json::object({{"instance_id", 2}}), Json::object({{"instance_id", 2}}),
                                          Json::object(), Json::object({{"instance_id", -7}}), 4});
         d["next_craft_shape_id"] = 3;
     },
     [](const StoneData& s) {
         ASSERT_EQ(s.craft_shapes.size(), 4u);
         EXPECT_EQ(s.craft_shapes[0]->instance_id, 2);
         EXPECT_EQ(s.craft_shapes[1]->instance_id, 3);
         EXPECT_EQ(s.craft_shapes[2]->instance_id, 4);
         EXPECT_EQ(s.craft_shapes[3]->instance_id, 5);
         EXPECT_EQ(s.next_craft_shape_id, 6);
     }},
    {"huge_mould_id",
     [](Json& d) {
         // No 64-bit id lies above this one, so keeping it would leave nothing for the next mould
         // and adding 1 would overflow. The check asks just for the order of the two, not for a
         // certain id.
         d["craft_shapes"] = Json::array({Json::object({{"instance_id", INT64_MAX}})});
         d["next_craft_shape_id"] = INT64_MAX;
     },
     [](const StoneData& s) {
         ASSERT_EQ(s.craft_shapes.size(), 1u);
         EXPECT_LT(s.craft_shapes[0]->instance_id, s.next_craft_shape_id);
     }},
    {"mould_with_wrong_types",
     [](Json& d) {
         // Text for the scale gives the default 1.0, and the number 1 does not count as true. The
         // position does not fit in a float and must be bounded instead of turning into infinity.
         d["craft_shapes"] = Json::array({Json::object({{"instance_id", "1"}, {"position_uv", Json::array({1e300, -1e300})},
                                                        {"scale", "big"}, {"is_valid", 1}, {"invalid_reason", 5}})});
     },
     [](const StoneData& s) {
         ASSERT_EQ(s.craft_shapes.size(), 1u);
         EXPECT_EQ(s.craft_shapes[0]->scale, 1.0);
         EXPECT_FALSE(s.craft_shapes[0]->is_valid);
         EXPECT_TRUE(std::isfinite(s.craft_shapes[0]->position_uv.x));
     }},
    {"opened_ratio_out_of_range", [](Json& d) { d["opened_ratio"] = 7.5; },
     [](const StoneData& s) { EXPECT_EQ(s.opened_ratio, 1.0); }},
    {"numbers_beyond_every_range",
     [](Json& d) {
         // Far outside the 64-bit range, where a plain cast from double is undefined, so the
         // reader has to limit the value first. The seed ends at the largest integer and the price
         // at the smallest.
         d["seed"] = 1e300;
         d["purchase_price"] = -1e300;
         d["base_offset_uv"] = Json::array({1e300, -1e300});
         // 1e39 is an ordinary double but above the largest float, about 3.4e38, so checking the
         // double for infinity would not be enough.
         d["layers"][0]["position_uv"] = Json::array({1e39, 0.5});
         d["outline_radii"] = array_of(192, 1e300);
         d["scratch_points"] = array_of(3, Json::array({1e300, 1e300, 1e300}));
         // This is 2^64 - 1, stored as an unsigned number. Read as signed bits it would be -1, the
         // value of an unset id; it is limited to the largest signed value instead.
         d["prebaked_stone_id"] = 18446744073709551615ull;
     },
     [](const StoneData& s) {
         EXPECT_EQ(s.seed, INT64_MAX);
         EXPECT_EQ(s.purchase_price, INT64_MIN);
         EXPECT_TRUE(std::isfinite(s.base_offset_uv.x));
         EXPECT_TRUE(std::isfinite(s.layers[0].position_uv.x));
         EXPECT_EQ(s.prebaked_stone_id, INT64_MAX);
     }},
};

// Every damaged save loads, scratches, opens, values and saves again, and its sanitised form is stable.
TEST_F(StoneRunDict, DamagedSavesLoadIntoUsableStones) {
    const Json valid = half_opened_stone().to_run_dict();
    for (const auto& c : DAMAGED) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own copy, so damage from one can't reach the next.
        Json d = valid;
        c.damage(d);
        // The damaged dictionary is printed and parsed again, so the reader gets the number types
        // a real save would give.
        StoneData s = StoneData::from_run_dict(eng::JsonReader::parse(text_of(d)));
        EXPECT_TRUE(s.scratch_state_matches_grid());
        c.check(s);
        const std::string sanitised = text_of(s.to_run_dict());
        // Loading the cleaned save must change nothing more; otherwise a stone would drift a
        // little with each save and load.
        EXPECT_EQ(text_of(StoneData::from_run_dict(eng::JsonReader::parse(sanitised)).to_run_dict()), sanitised);
        s.stamp_scratch_detailed({0.5f, 0.5f}, 0.1, 16);
        // The results of this and the other value calls are dropped; the point is that they run to
        // the end on whatever the loader let through.
        s.raw_current_appraisal_value();
        s.force_open();
        // Must hold for all cases, including those where nothing in the dictionary was usable.
        EXPECT_EQ(s.opened_ratio, 1.0);
        s.raw_full_appraisal_value();
        s.processing_potential_breakdown();
    }
}

// ---- Jewelry stone dictionary ---------------------------------------------------------------------

TEST_F(StoneJewelryDict, WithoutMouldListsEveryLayerAndReadsBackAsADrawingStone) {
    const StoneData source = fully_opened_stone();
    const Json d = source.to_jewelry_dict();
    // Seven keys against the 57 of the full save: just what drawing the stone needs.
    EXPECT_EQ(d.size(), 7u);
    ASSERT_EQ(d["layers"].size(), source.layers.size());
    const std::string text = text_of(d);
    const StoneData reduced = StoneData::from_jewelry_dict(eng::JsonReader::parse(text));
    // The reduced stone writes the same text again, so repeated saving of a piece of jewelry loses
    // nothing further.
    EXPECT_EQ(text_of(reduced.to_jewelry_dict()), text);
    EXPECT_EQ(reduced.seed, source.seed);
    EXPECT_EQ(reduced.base_offset_uv, source.base_offset_uv);
    EXPECT_EQ(reduced.variant_index, 15);
    // No masks, block statistics or outline come back, so a stone read this way must not be handed
    // to code that expects the full scratch grid.
    EXPECT_TRUE(reduced.opened_mask.empty());
    EXPECT_TRUE(reduced.block_stats.empty());
    EXPECT_TRUE(reduced.outline_radii.empty());
    // The tuning is not among the saved data and is filled from the current configuration, as with
    // the full dictionary.
    ASSERT_TRUE(reduced.value_tuning.has_value());
    EXPECT_EQ(text_of(reduced.value_tuning->to_json()), text_of(lm::StoneValueConfig::current_tuning()->to_json()));
}

TEST_F(StoneJewelryDict, MalformedDictionaryGivesTheDefaults) {
    // Three kinds of damage: no object at all, wrong types under known keys, and a layer list with
    // bad entries. In the last one the empty object may become a default layer while the number
    // and the null do not, hence the limit of one layer.
    for (const Json& d : {Json("x"), Json::object({{"seed", "1"}, {"base_tier", Json::array()}, {"layers", 3},
                                                    {"base_offset_uv", Json::array({0.2})}}),
                          Json::object({{"layers", Json::array({1, Json::object(), nullptr})}})}) {
        const StoneData s = StoneData::from_jewelry_dict(d);
        EXPECT_EQ(s.seed, 0);
        EXPECT_EQ(s.base_tier, 2);
        EXPECT_EQ(s.base_offset_uv, (eng::Vec2f{0.0f, 0.0f}));
        EXPECT_LE(s.layers.size(), 1u);
    }
}

}  // namespace
