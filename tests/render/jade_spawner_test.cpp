/*
 * Checks how JadeSpawner turns a StoneData into sprites under a node: a base slab first, then one
 * sprite for each layer it can draw, with picture, placement and shader inputs. The helpers build
 * stones with fixed numbers, and the tests compare the resulting children or materials with values
 * worked out from those numbers. The JadeSpawning tests read the pictures of the normal resource
 * root, while the JadeAssetRoot tests switch to an empty scratch root and copy in single files to
 * try missing and broken assets. The texture cache, the memory of missing files and the once-given
 * warnings are static state shared by the whole process, so both fixtures clear what they touch
 * before and after each test.
 */
#include "render/jade_spawner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/unusable_file_log.h"
#include "engine/ui/node2d.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/sprite2d.h"
#include "render/jade_shaders.h"
#include "render/stone_picture.h"
#include "render/stone_texture_factory.h"
#include "support/test_support.h"
#include "systems/runtime/jade_gradient_generator.h"
#include "systems/runtime/stone_generator.h"

namespace {

using eng::Color;
using eng::Sprite2D;
using eng::Texture;
using eng::Vec2f;
using lm::JadeSpawner;
using lm::StoneData;
using lm::StoneLayerData;
using Layout = StoneLayerData::LayoutType;
using Subtype = StoneLayerData::SeedSubtype;

// Expected positions and sizes below are derived from this size: uv x is multiplied by 512 and uv
// y by 384, and layer scales start from the height of 384.
const Vec2f STONE_SIZE(512, 384);

// Every layer gets the same placement, so one set of expected numbers serves for all kinds: centre
// at (0.4, 0.55) of the stone, rotated by 0.6 radians, at 0.8 of the kind's base scale.
StoneLayerData layer(Layout type, Subtype subtype = Subtype::NUO, int64_t sprite = 0) {
    StoneLayerData l;
    l.layout_type = type;
    l.subtype = subtype;
    l.sprite_index = sprite;
    l.position_uv = Vec2f(0.4f, 0.55f);
    l.rotation = 0.6;
    l.scale = 0.8;
    return l;
}

StoneLayerData crack(StoneLayerData::CrackSize size, int64_t sprite) {
    StoneLayerData l = layer(Layout::CRACK, Subtype::NUO, sprite);
    l.crack_size = size;
    return l;
}

// The defaults, tier 2 and variant 1, select jade_base_cotton_01. The small offset moves the slab
// off the centre, so a test can tell whether it is applied.
StoneData stone_with(std::vector<StoneLayerData> layers, int64_t tier = 2) {
    StoneData s;
    s.seed = 4242;
    s.base_tier = tier;
    s.base_variant = 1;
    s.base_offset_uv = Vec2f(0.02f, -0.01f);
    s.color_profile_id = "qing";
    s.layers = std::move(layers);
    return s;
}

// Keeps one entry per child, in child order. A child that is not a Sprite2D becomes a null entry
// instead of being dropped, so indices still match the children.
std::vector<Sprite2D*> sprites(const eng::Node& content) {
    std::vector<Sprite2D*> out;
    for (eng::Node* c : content.children()) out.push_back(dynamic_cast<Sprite2D*>(c));
    return out;
}

class JadeSpawning : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests can rely on the
    // silhouette being there.
    void SetUp() override {
        JadeSpawner::clear_runtime_texture_cache();
        silhouette = lm::StoneTextureFactory::variant_texture(4);
        ASSERT_TRUE(silhouette);
    }
    void TearDown() override { JadeSpawner::clear_runtime_texture_cache(); }

    eng::Node2D content;
    Texture silhouette;
};

TEST_F(JadeSpawning, StoneWithoutLayersShowsTheSlabAloneCoveringTheStone) {
    const StoneData stone = stone_with({});
    JadeSpawner::populate(&stone, &content, STONE_SIZE, silhouette, true);
    const auto s = sprites(content);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_TRUE(s[0]);
    EXPECT_EQ(s[0]->texture().resource_path(), "assets/stone/jade_bases/jade_base_cotton_01.png");
    EXPECT_EQ(s[0]->z_index(), JadeSpawner::Z_BASE);
    EXPECT_TRUE(s[0]->centered());
    // The offset is a share of the stone size added to its centre: 256 + 10.24 = 266.24 across and
    // 192 - 3.84 = 188.16 down.
    EXPECT_EQ(s[0]->position(), Vec2f(256.0f + 0.02f * 512.0f, 192.0f - 0.01f * 384.0f));
    EXPECT_FLOAT_EQ(s[0]->scale().x, 1.15f);  // a 512x512 slab: max(512 x 1.15, 384 x 1.15) / 512
    const eng::Material& m = *s[0]->material();
    EXPECT_EQ(m.shader_id(), JadeSpawner::BASE_NEUTRAL_SHADER_PATH);
    // The tint is not the table entry itself: the entry for the tier goes through the gradient
    // generator together with the seed, the tier and the colour profile.
    EXPECT_EQ(m.get_color("tier_tint"), lm::JadeGradientGenerator::base_tint(4242, 2, JadeSpawner::BASE_TIER_TINT[2], "qing"));
    EXPECT_EQ(m.get_float("max_alpha"), 1.0);
    EXPECT_EQ(m.get_float("low_density_floor"), 0.48);
    EXPECT_EQ(m.get_texture("shell_silhouette"), silhouette);
    // Nine pixels on each axis: 9 / 512 = 0.017578125 and 9 / 384 = 0.0234375.
    EXPECT_EQ(m.get_vec2("inner_clip_uv"), Vec2f(0.017578125f, 0.0234375f));
}

// Tier 7 is held to 4 and variant 5 to 1 when the picture and the table entry are chosen, but
// base_tint still receives the raw 7. Passing it the clamped tier would change the inputs of the
// stone's colour.
TEST_F(JadeSpawning, TierAndVariantAreClampedForThePictureButNotForTheTint) {
    StoneData stone = stone_with({}, 7);
    stone.base_variant = 5;
    EXPECT_EQ(JadeSpawner::base_path_for_stone(stone), "assets/stone/jade_bases/jade_base_crystal_01.png");
    JadeSpawner::populate(&stone, &content, STONE_SIZE, silhouette, true);
    const auto s = sprites(content);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->material()->get_color("tier_tint"),
              lm::JadeGradientGenerator::base_tint(4242, 7, JadeSpawner::BASE_TIER_TINT[4], "qing"));
    // Below the range both values are held to 0, which gives the first variant of the tier 0 slab.
    stone.base_tier = -2;
    stone.base_variant = -1;
    EXPECT_EQ(JadeSpawner::base_path_for_stone(stone), "assets/stone/jade_bases/jade_base_ice_00.png");
}

TEST_F(JadeSpawning, EachLayerGetsItsPictureOrderScaleAndMaterial) {
    // Sprite indices are held to the range of their picture set: 12 becomes Lie_05, 9 becomes
    // Se_07, and -4 and -1 become 00. The layer of unknown kind stands last, so dropping it does
    // not shift the indices of the others.
    const StoneData stone = stone_with({
        layer(Layout::SEED_WATER, Subtype::BO, 3),
        crack(StoneLayerData::CrackSize::SMALL, 12),
        layer(Layout::COLOR_BAND, Subtype::DOU, 9),
        layer(Layout::SEED_WATER, Subtype::DOU, -4),
        crack(StoneLayerData::CrackSize::BIG, -1),
        layer(static_cast<Layout>(7)),
    });
    JadeSpawner::populate(&stone, &content, STONE_SIZE, silhouette, true);
    const auto s = sprites(content);
    ASSERT_EQ(s.size(), 6u);  // the slab and five layers; the unknown kind draws nothing
    // The two seed-water layers each have their own alpha multiplied by 0.92 because they share
    // the stone: 0.96 x 0.92 = 0.8832 for BO. The single colour band keeps 1.0. A max_alpha of 0
    // marks the crack rows, which skip the remap checks.
    const struct {
        const char* path;
        int z;
        double base_scale;
        const char* shader;
        double max_alpha;  // remap only
        double edge_threshold;
    } expected[] = {
        {"assets/stone/jade_sprites/BoLi_03.png", -5, 0.9, JadeSpawner::REMAP_SHADER_PATH, 0.96 * 0.92, 0.045},
        {"assets/stone/jade_sprites/Lie_05.png", -1, 0.5, JadeSpawner::CRACK_SHADER_PATH, 0, 0},
        {"assets/stone/jade_sprites/Se_07.png", -3, 0.62, JadeSpawner::REMAP_SHADER_PATH, 1.0, 0.055},
        {"assets/stone/jade_sprites/Dou_00.png", -5, 0.65, JadeSpawner::REMAP_SHADER_PATH, 0.76 * 0.92, 0.09},
        {"assets/stone/jade_sprites/Lie_00.png", -1, 0.5, JadeSpawner::CRACK_SHADER_PATH, 0, 0},
    };
    for (size_t i = 0; i < 5; ++i) {
        // Child 0 is the slab, so layer i is child i + 1.
        const Sprite2D& sp = *s[i + 1];
        const auto& e = expected[i];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(sp.texture().resource_path(), e.path);
        EXPECT_EQ(sp.z_index(), e.z);
        EXPECT_EQ(sp.position(), Vec2f(0.4f * 512, 0.55f * 384));
        EXPECT_FLOAT_EQ(sp.rotation(), 0.6f);
        // The picture is scaled from its 256 texels to a share of the stone's height. For the
        // first layer that is 384 x 0.9 x 0.8 / 256 = 1.08.
        EXPECT_NEAR(sp.scale().x, 384.0 * e.base_scale * 0.8 / 256.0, 1e-5);
        const eng::Material& m = *sp.material();
        EXPECT_EQ(m.shader_id(), e.shader);
        if (e.max_alpha > 0) {
            EXPECT_NEAR(m.get_float("max_alpha"), e.max_alpha, 1e-12);
            EXPECT_EQ(m.get_float("edge_threshold"), e.edge_threshold);
            EXPECT_TRUE(m.get_texture("gradient_lut"));
        }
        // Every sprite knows where it lies on the stone.
        EXPECT_EQ(m.get_vec2("sprite_center_uv"), Vec2f(0.4f, 0.55f));
        // Half the drawn size as a share of the stone, on each axis by itself. At scale 1.08 the
        // half side is 138.24 px, which gives 138.24 / 512 = 0.27 across and 138.24 / 384 = 0.36
        // down.
        EXPECT_NEAR(m.get_vec2("sprite_half_size_uv").x, 256.0 * sp.scale().x * 0.5 / 512.0, 1e-6);
        EXPECT_NEAR(m.get_vec2("sprite_half_size_uv").y, 256.0 * sp.scale().x * 0.5 / 384.0, 1e-6);
        EXPECT_NEAR(m.get_vec2("sprite_rot_cs").x, std::cos(0.6), 1e-6);
        EXPECT_NEAR(m.get_vec2("sprite_rot_cs").y, std::sin(0.6), 1e-6);
    }
    // Children 2 and 5 are the small and the big crack, layers 1 and 4 of the stone. The crack
    // size decides the ink values, while both use the same shader.
    const eng::Material& small = *s[2]->material();
    EXPECT_EQ(small.get_color("ink_color"), Color(0.22, 0.19, 0.15));
    EXPECT_EQ(small.get_float("ink_opacity"), 0.42);
    EXPECT_EQ(small.get_float("stroke_radius_px"), 0.85);
    // One texel of the 256x256 crack picture in uv units.
    EXPECT_EQ(small.get_vec2("crack_texel"), Vec2f(1.0f / 256, 1.0f / 256));
    const eng::Material& big = *s[5]->material();
    EXPECT_EQ(big.get_color("edge_color"), Color(0.29, 0.25, 0.19));
    EXPECT_EQ(big.get_float("soft_radius_px"), 2.75);
    // Equal z keeps the layer order: the seed waters stay in stone order when drawn.
    EXPECT_EQ(eng::CanvasItem::children_in_draw_order(content)[0], s[0]);
}

TEST_F(JadeSpawning, OneLayerOfAKindKeepsItsAlphaAndSeedWaterCanBeLeftOut) {
    const StoneData stone = stone_with({layer(Layout::SEED_WATER, Subtype::NUO), layer(Layout::SEED_WATER, Subtype::BO),
                                        layer(Layout::COLOR_BAND)});
    // With seed water left out, both of those layers are skipped and the band moves up to child 1.
    JadeSpawner::populate(&stone, &content, STONE_SIZE, silhouette, false);
    auto s = sprites(content);
    ASSERT_EQ(s.size(), 2u);  // the slab and the band
    EXPECT_EQ(s[1]->material()->get_float("max_alpha"), 1.0);
    const StoneData one = stone_with({layer(Layout::SEED_WATER, Subtype::NUO)});
    JadeSpawner::populate(&one, &content, STONE_SIZE, silhouette, true);
    // Fetched again because populate replaces the children, so the pointers gathered before must
    // not be used any more.
    s = sprites(content);
    ASSERT_EQ(s.size(), 2u);  // the old children are gone
    EXPECT_EQ(s[1]->material()->get_float("max_alpha"), 0.94);
    JadeSpawner::clear(&content);
    EXPECT_EQ(content.child_count(), 0);
}

// The material boost is a subtype factor (BO 1.16, NUO 1, DOU 0.82) times a tier factor (0.4, 0.5,
// 0.68, 0.9, 1.1), so BO on tier 2 gives 0.7888; colour bands get 0. The light base boost applies
// to tiers 0 and 1 and is 0 from tier 2 up. Tiers -3 and 9 act as 0 and 4.
TEST_F(JadeSpawning, BaseTierSetsTheLightBaseAndMaterialBoosts) {
    const struct {
        int64_t tier;
        Subtype subtype;
        Layout type;
        double light_base, material;
    } cases[] = {
        {0, Subtype::BO, Layout::SEED_WATER, 0.46, 1.16 * 0.4},  {0, Subtype::NUO, Layout::COLOR_BAND, 1.28, 0.0},
        {-3, Subtype::DOU, Layout::SEED_WATER, 0.42, 0.82 * 0.4}, {1, Subtype::NUO, Layout::SEED_WATER, 0.58 * 0.42, 0.5},
        {2, Subtype::BO, Layout::SEED_WATER, 0.0, 1.16 * 0.68},  {2, Subtype::NUO, Layout::COLOR_BAND, 0.0, 0.0},
        {3, Subtype::NUO, Layout::SEED_WATER, 0.0, 0.9},         {9, Subtype::DOU, Layout::SEED_WATER, 0.0, 0.82 * 1.1},
    };
    for (const auto& c : cases) {
        const StoneData stone = stone_with({layer(c.type, c.subtype)}, c.tier);
        // The material is built without a node or a silhouette, so the boosts can be checked apart
        // from the spawn.
        const eng::MaterialRef m = JadeSpawner::remap_material_for_layer(stone, stone.layers[0], 1.0);
        EXPECT_NEAR(m->get_float("light_base_visibility"), c.light_base, 1e-12) << "tier " << c.tier;
        EXPECT_NEAR(m->get_float("material_visibility"), c.material, 1e-12) << "tier " << c.tier;
    }
}

// The expected tint and gradient come from calling the generator again with the same seed and
// profile. The comparison holds because equal inputs give equal bytes, and it would fail if the
// spawner used another profile than the stored one.
TEST_F(JadeSpawning, ColoursFollowTheStonesStoredProfile) {
    StoneData stone = stone_with({layer(Layout::SEED_WATER, Subtype::NUO)});
    stone.color_profile_id = "imperial_green";
    const eng::MaterialRef m = JadeSpawner::remap_material_for_layer(stone, stone.layers[0], 0.94);
    EXPECT_EQ(m->get_color("tint_modulate"), lm::JadeGradientGenerator::seed_water_tint(4242, 1, "imperial_green"));
    EXPECT_EQ(m->get_texture("gradient_lut").image()->bytes(),
              lm::JadeGradientGenerator::generate_seed_water(4242, 1, "imperial_green").bytes());
}

// The slab comes first, then the layers' pictures in the order they are first met. Both bands use
// index 2 and yield a single Se_02 although their subtypes differ, since the subtype does not
// choose a band's picture.
TEST_F(JadeSpawning, TexturePathsListEachPictureOnce) {
    const StoneData stone = stone_with({layer(Layout::COLOR_BAND, Subtype::NUO, 2), layer(Layout::SEED_WATER, Subtype::BO, 1),
                                        layer(Layout::COLOR_BAND, Subtype::BO, 2), crack(StoneLayerData::CrackSize::BIG, 3)});
    EXPECT_EQ(JadeSpawner::texture_paths_for_stone(&stone),
              (std::vector<std::string>{"assets/stone/jade_bases/jade_base_cotton_01.png",
                                        "assets/stone/jade_sprites/Se_02.png", "assets/stone/jade_sprites/BoLi_01.png",
                                        "assets/stone/jade_sprites/Lie_03.png"}));
    EXPECT_EQ(JadeSpawner::texture_paths_for_stone(&stone, false),
              (std::vector<std::string>{"assets/stone/jade_bases/jade_base_cotton_01.png",
                                        "assets/stone/jade_sprites/Se_02.png", "assets/stone/jade_sprites/Lie_03.png"}));
    EXPECT_TRUE(JadeSpawner::texture_paths_for_stone(nullptr).empty());
}

TEST_F(JadeSpawning, NothingHappensWithoutAStoneOrANode) {
    const StoneData stone = stone_with({});
    JadeSpawner::populate(nullptr, &content, STONE_SIZE, silhouette, true);
    JadeSpawner::populate(&stone, nullptr, STONE_SIZE, silhouette, true);
    JadeSpawner::clear(nullptr);
    EXPECT_EQ(content.child_count(), 0);
    // Without a silhouette the materials carry no clip inputs.
    JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
    ASSERT_EQ(content.child_count(), 1);
    EXPECT_FALSE(sprites(content)[0]->material()->uniform("shell_silhouette"));
    EXPECT_FALSE(sprites(content)[0]->material()->uniform("sprite_center_uv"));
}

// A scratch resource root with only the pictures a test copies in.
class JadeAssetRoot : public ::testing::Test {
protected:
    // The old root has to be saved before it is replaced: copy_in reads from it and TearDown
    // restores it. The cache is keyed by relative path, so a texture left from the normal root
    // would hide that the file is missing here. The logs are reset because a warning already given
    // by an earlier test would not come again.
    void SetUp() override {
        _old = eng::FileSystem::resource_root();
        eng::FileSystem::set_resource_root(_dir.path());
        JadeSpawner::clear_runtime_texture_cache();
        JadeSpawner::reset_for_tests();
        eng::UnusableFileLog::reset_for_tests();
    }
    // Files found missing in the scratch root must be forgotten, or later tests would be refused
    // the same paths under the normal root.
    void TearDown() override {
        eng::FileSystem::set_resource_root(_old);
        JadeSpawner::clear_runtime_texture_cache();
        JadeSpawner::reset_for_tests();
    }
    // Copies from the normal root and keeps the relative path. The copy throws if the target
    // already exists, so a test may bring in each file once.
    void copy_in(const std::string& relative) {
        const auto to = std::filesystem::path(_dir.path()) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(_old) / relative, to);
    }
    testing_support::TempDir _dir;
    std::string _old;
};

TEST_F(JadeAssetRoot, MissingPicturesAreRememberedUntilAFullRelease) {
    const std::string se = "assets/stone/jade_sprites/Se_00.png";
    const std::string lie = "assets/stone/jade_sprites/Lie_00.png";
    EXPECT_FALSE(JadeSpawner::texture_for_path(se));
    EXPECT_FALSE(JadeSpawner::texture_for_path(""));
    copy_in(se);
    copy_in(lie);
    // The first lookup recorded this path as missing, so the file copied in since is not noticed.
    // The other path had not been asked for yet and loads at once.
    EXPECT_FALSE(JadeSpawner::texture_for_path(se));
    ASSERT_TRUE(JadeSpawner::texture_for_path(lie));
    const Texture kept = JadeSpawner::texture_for_path(lie);
    // A keep list trims the cache but keeps the memory of missing files.
    JadeSpawner::clear_runtime_texture_cache({"", lie});
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), 1);
    EXPECT_EQ(JadeSpawner::texture_for_path(lie), kept);
    EXPECT_FALSE(JadeSpawner::texture_for_path(se));
    // Only empty paths keep nothing: that is a full release.
    JadeSpawner::clear_runtime_texture_cache({"", ""});
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), 0);
    EXPECT_TRUE(JadeSpawner::texture_for_path(se));
}

TEST_F(JadeAssetRoot, WarmingLoadsWhatIsThereOnceAndLeavesMissingFilesToTheirReport) {
    const std::string se = "assets/stone/jade_sprites/Se_00.png";
    const std::string lie = "assets/stone/jade_sprites/Lie_00.png";
    const std::string gone = "assets/stone/jade_sprites/Lie_01.png";
    copy_in(se);
    copy_in(lie);
    const Texture held = JadeSpawner::texture_for_path(se);
    // Capturing starts before the warming, so the later check shows that warming itself did not
    // mention the missing file.
    testing_support::LogCapture log;
    JadeSpawner::warm_textures({se, lie, "", gone, lie});
    // Five entries leave two textures: the empty path and the missing file add none, and the
    // repeated one counts once.
    EXPECT_EQ(JadeSpawner::runtime_texture_cache_size_for_tests(), 2);
    // The same texture as before, so warming does not reload what is already cached.
    EXPECT_EQ(JadeSpawner::texture_for_path(se), held);
    EXPECT_TRUE(JadeSpawner::texture_for_path(lie));
    // The missing file is reported when it is asked for.
    EXPECT_FALSE(log.contains(gone));
    EXPECT_FALSE(JadeSpawner::texture_for_path(gone));
    EXPECT_TRUE(log.contains(gone));
}

TEST_F(JadeAssetRoot, MissingAssetsLeaveTheNodeEmptyAndWarnOnce) {
    eng::Node2D content;
    content.make_child<eng::Node2D>("Old");
    const StoneData stone = stone_with({layer(Layout::COLOR_BAND)});
    testing_support::LogCapture log;
    JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
    // The old child is removed even though nothing can be spawned in its place.
    EXPECT_EQ(content.child_count(), 0);
    JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
    const std::string warning = "[JadeSpawner] Assets not yet present, skipping spawn. Drop the 42 PNGs into "
                                "assets/stone/jade_{bases,sprites}/ to enable.";
    ASSERT_EQ(log.count(eng::LogLevel::WARNING), 1);
    EXPECT_TRUE(log.contains(warning));

    // Once the probes exist the spawn runs; a layer whose picture is missing is skipped alone, and its
    // picture is named once however often it is asked for, across a full release of the cache too.
    copy_in(JadeSpawner::BASE_PROBE_PATH);
    copy_in(JadeSpawner::SPRITE_PROBE_PATH);
    copy_in("assets/stone/jade_bases/jade_base_cotton_01.png");
    const std::string sprite = JadeSpawner::sprite_path_for_layer(stone.layers[0]);
    for (int round = 0; round < 2; ++round) {
        JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
        EXPECT_EQ(content.child_count(), 1);
        // A full release forgets that the picture is missing, so the second round looks for it
        // again. The warning count still stays at two in total, because the log of unusable files
        // is kept separately.
        JadeSpawner::clear_runtime_texture_cache();
    }
    ASSERT_EQ(log.count(eng::LogLevel::WARNING), 2);
    EXPECT_TRUE(log.contains("[JadeSpawner] Cannot use jade sprite " + sprite + ": file not found"));
}

// The reason follows the file's content: nothing at all, a foreign signature, or a PNG signature
// with too little after it. The explicit length of 10 keeps the zero bytes in the string. For that
// last case the text is compared only up to the colon.
TEST_F(JadeAssetRoot, BrokenPicturesAreNamedWithWhyTheyCannotBeUsed) {
    struct Case {
        const char* path;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"assets/stone/jade_sprites/Se_01.png", "", "jade sprite assets/stone/jade_sprites/Se_01.png: empty file"},
        {"assets/stone/jade_sprites/Se_02.png", "GIF89a not a png", "jade sprite assets/stone/jade_sprites/Se_02.png: not a PNG file"},
        {"assets/stone/jade_bases/jade_base_ice_00.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         "jade base assets/stone/jade_bases/jade_base_ice_00.png: "},
    };
    testing_support::LogCapture log;
    for (const Case& c : cases) {
        _dir.write(c.path, c.bytes);
        EXPECT_FALSE(JadeSpawner::texture_for_path(c.path)) << c.path;
        EXPECT_TRUE(log.contains("[JadeSpawner] Cannot use " + std::string(c.said))) << c.path;
    }
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 3);
}

// The stone has no layers and would not draw a crack, yet the missing crack shader stops the whole
// spawn: the shaders are checked as a set. Installing them first ensures there is one to
// unregister, and registering it again also restores the registry for later tests.
TEST_F(JadeAssetRoot, MissingShaderStopsTheSpawnUntilItExists) {
    for (const char* p : {JadeSpawner::BASE_PROBE_PATH, JadeSpawner::SPRITE_PROBE_PATH}) copy_in(p);
    lm::JadeShaders::ensure_installed();
    ASSERT_TRUE(eng::ShaderRegistry::unregister_shader(JadeSpawner::CRACK_SHADER_PATH));
    eng::Node2D content;
    // Tier 0 and variant 0 select a slab that is among the probes, so no other picture has to be
    // copied.
    StoneData stone = stone_with({}, 0);
    stone.base_variant = 0;
    testing_support::LogCapture log;
    JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
    EXPECT_EQ(content.child_count(), 0);
    EXPECT_EQ(log.count(eng::LogLevel::WARNING), 1);
    eng::ShaderRegistry::register_shader(JadeSpawner::CRACK_SHADER_PATH, lm::JadeShaders::crack_ink_program());
    JadeSpawner::populate(&stone, &content, STONE_SIZE, Texture(), true);
    EXPECT_EQ(content.child_count(), 1);
}

}  // namespace
