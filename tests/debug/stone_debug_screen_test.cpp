/*
 * Drives the stone debug screen through its widgets and methods, then checks the stone, labels,
 * tuning and brush that result. The fixture mounts one screen in a 1280x720 tree, and tests that
 * depend on cracks or mould placement pin the stone with SEED. Caches and the service registry are
 * shared by the whole process, so they are cleared around each fixture test. Two text tests run
 * without the fixture, and a builder registered at static initialization gives the same screen to
 * the English UI walker.
 */
#include "debug/stone_debug_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "debug/stone_debug_slider_row.h"
#include "engine/core/log.h"
#include "engine/core/service_registry.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/check_button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/slider.h"
#include "engine/ui/spin_box.h"
#include "render/jade_spawner.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_value_config.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/ui/services/english_ui_walker.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/services/mini_game_layout_service.h"

namespace {

using lm::StoneDebugScreen;

// A seed whose stone has a crack at the shipped chances but none at a crack chance of 0.5, and on which
// the plain tablet (blueprint 2) finds a valid spot once the stone is open.
constexpr int64_t SEED = 1203;
// The id taken by add_blueprint, blueprint_button and get_blueprint alike; the opening test
// expects its button to read 无事牌.
constexpr int64_t PLAIN_TABLET = 2;

// The tree owns the screen and `screen` only borrows it. status() and stone() dereference that
// pointer unchecked, so a test must call open() first.
class StoneDebugScreenTest : public ui_test::UiFixture {
protected:
    StoneDebugScreenTest() {
        eng::ServiceRegistry::main().clear();
        lm::CraftBlueprintLibrary::reset_cache();
        tree.set_viewport_size(eng::Vec2f(1280, 720));
    }
    // Nodes leave the tree before the caches and services are cleared, so no mounted screen is
    // still using them when they go.
    ~StoneDebugScreenTest() override {
        while (tree.root()->child_count() > 0) tree.root()->remove_child(tree.root()->child(0));
        lm::JewelryThumbnailView::clear_runtime_caches();
        lm::JadeSpawner::clear_runtime_texture_cache();
        lm::StoneTextureFactory::clear_runtime_caches();
        lm::CraftBlueprintLibrary::reset_cache();
        eng::ServiceRegistry::main().clear();
    }

    // Runs one frame after mounting, so tests start from a screen that has been through the tree's
    // frame step.
    StoneDebugScreen& open() {
        screen = tree.root()->add(std::make_unique<StoneDebugScreen>());
        frame();
        return *screen;
    }
    std::string status() const { return screen->craft_status_label()->text(); }
    // Looks the stone up on each call because generating replaces the object; a reference kept
    // across regenerate() would still mean the old stone.
    lm::StoneData& stone() const { return *screen->stone(); }

    StoneDebugScreen* screen = nullptr;
};

// The English check walks the screen with a priced preview, so every line has its composed form.
void build_debug_screen(eng::Node& root) {
    // The order matters: with SEED the tablet is known to fit once the stone is open, and the
    // preview refuses a closed stone or invalid moulds, so it runs last.
    auto* screen = root.add(std::make_unique<StoneDebugScreen>());
    screen->generate_for_seed(SEED);
    screen->force_open();
    screen->add_blueprint(PLAIN_TABLET);
    screen->add_blueprint(PLAIN_TABLET);
    screen->run_production_preview();
}

// The initializer does the work: add() runs during static initialization, so the builder is
// registered before gtest starts any test.
const int debug_screen_registered = presentation_testing::EnglishUiWalker::add("stone debug screen", build_debug_screen);

// The length test must come first: with a tail longer than the text the size_t subtraction would
// wrap and compare would throw. An empty tail matches any text.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// ------------------------------------------------------------------------------------------------ Opening

TEST_F(StoneDebugScreenTest, OpensOnAStoneFromTheClockWithTheShippedChancesAndTheDefaultBrush) {
    open();
    EXPECT_EQ(screen->current_seed(), 1000);  // the fixture's clock stands at 1000 ms
    EXPECT_EQ(screen->seed_input()->value(), 1000);
    EXPECT_EQ(stone().seed, 1000);
    // Pointer equality: the view shows the very object the screen holds, so scratches and moulds
    // need no copying between them.
    EXPECT_EQ(screen->stone_view()->stone, screen->stone());
    EXPECT_EQ(screen->mouse_filter(), eng::MouseFilter::STOP);
    EXPECT_EQ(screen->size(), eng::Vec2f(1280, 720));

    const auto shared = lm::StoneValueConfig::current_tuning();
    // This order fixes the row numbers: 0 is seed water, 1 is colour bands and 2 is cracks, which
    // is why the crack tests below move row 2.
    const double chances[] = {shared->seed_water_presence_chance, shared->color_band_presence_chance,
                              shared->crack_presence_chance};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(screen->presence_row(i)->slider()->value(), chances[i]);
        EXPECT_EQ(screen->presence_row(i)->value_label()->text(), lm::StoneDebugSliderRow::percent_text(chances[i]));
    }
    EXPECT_EQ(screen->presence_row(0)->value_label()->text(), "35%");
    // The slider shows a rounded position while the controller keeps the exact radius. The pairs
    // tested below fit radius = 0.02 + 0.08 × slider, so the default sits at 0.1875 and shows as
    // 0.19.
    EXPECT_DOUBLE_EQ(screen->brush_slider()->value(), 0.19);
    EXPECT_DOUBLE_EQ(screen->stone_ops().brush_radius, lm::GameConfig::BRUSH_RADIUS_DEFAULT);

    const std::vector<std::string> lines = StoneDebugScreen::stone_info_lines(stone(), 1000);
    const std::vector<eng::Label*> labels = screen->info_labels();
    ASSERT_EQ(labels.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(labels[i]->text(), lines[i]);
    // With no moulds the counts are 0/0, and the last part is the gate, which reads 未全开 while the
    // stone is closed.
    EXPECT_EQ(status(), "蓝图: 0/0 有效 · 预计 0 · 未全开");
    EXPECT_EQ(screen->craft_selected_label()->text(), "选中: --");
    EXPECT_EQ(screen->craft_detail_text(), "明细: --");
    EXPECT_EQ(screen->blueprint_button(PLAIN_TABLET)->text(), "无事牌");
}

TEST_F(StoneDebugScreenTest, TopMarginFollowsTheLayoutServiceWhenThereIsOne) {
    EXPECT_EQ(StoneDebugScreen::top_margin(), 50.0f);
    lm::MiniGameLayoutService layout;
    eng::ServiceRegistry::main().add_external(lm::MiniGameLayoutService::SERVICE_NAME, layout);
    EXPECT_EQ(StoneDebugScreen::top_margin(), 50.0f);  // the notch margin 42, plus 8
    // The status bar height replaces the default notch margin, and the same 8 is added: 30 + 8 =
    // 38.
    layout.set_test_metrics({{"statusBarHeight", 30}}, eng::Json::object());
    EXPECT_EQ(StoneDebugScreen::top_margin(), 38.0f);
    // `layout` dies with the test body, before the fixture's destructor clears the registry, so it
    // has to be taken out here.
    eng::ServiceRegistry::main().remove(lm::MiniGameLayoutService::SERVICE_NAME);
}

// ------------------------------------------------------------------------------------------------ Texts

TEST(StoneDebugTexts, InfoLinesShowTheStonesNumbersInTheirFormats) {
    lm::StoneData stone = lm::StoneGenerator::generate_stone(SEED);
    stone.purchase_price = 1500;
    stone.true_value = 1234.5;
    // The six counts all differ, so two fields swapped in a line would show up in the text.
    stone.bo_count = 1;
    stone.nuo_count = 2;
    stone.dou_count = 3;
    stone.color_band_count = 4;
    stone.small_crack_count = 5;
    stone.big_crack_count = 6;
    const std::vector<std::string> lines = StoneDebugScreen::stone_info_lines(stone, -35);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "买入价:  1500");
    EXPECT_EQ(lines[1], "现价:    1500  (盈亏 +0)");  // an unopened stone is worth its price
    // 1234.5 lies exactly on the half and must round up to 1235; printf's %.0f would usually give
    // the even 1234.
    EXPECT_EQ(lines[2], "真实总价: 1235  (全开后的最终价值)");
    EXPECT_EQ(lines[3], "刮开:    0.0%   risk×1.00");
    EXPECT_EQ(lines[4], "种水: BO 1  /  NUO 2  /  DOU 3   色带: 4");
    EXPECT_EQ(lines[5], eng::Log::format("裂: 小5  大6   crack_penalty×%.2f", stone.crack_penalty()));
    // The variant is the seed modulo 32, wrapped to be non-negative: -35 + 64 = 29. A plain C++ %
    // would leave -3.
    EXPECT_EQ(lines[6], "变体: #29   (seed = -35)");

    // Opened whole, the stone is worth what it revealed, less its cracks, whatever it cost.
    stone.force_open();
    // A price far above the stone's worth forces a loss, which checks the minus sign and shows
    // that the price no longer enters the value.
    stone.purchase_price = 1000000;
    const int64_t worth = static_cast<int64_t>(std::llround(stone.total_revealed_value * stone.crack_penalty()));
    const std::vector<std::string> opened = StoneDebugScreen::stone_info_lines(stone, 33);
    EXPECT_EQ(opened[1], "现价:    " + std::to_string(worth) + "  (盈亏 -" + std::to_string(1000000 - worth) + ")");
    // rfind with position 0 is a prefix test, used throughout these tests; here it leaves the risk
    // factor itself open.
    EXPECT_EQ(opened[3].rfind("刮开:    100.0%   risk×", 0), 0u) << opened[3];
    EXPECT_EQ(opened[6], "变体: #01   (seed = 33)");
}

TEST(StoneDebugTexts, SliderRowShowsWholePercentagesBeforeItsActionRuns) {
    lm::StoneDebugSliderRow row("裂", "CrackSlider", 0.85);
    EXPECT_EQ(row.value_label()->text(), "85%");
    std::string shown_when_acting;
    // -1 lies outside the slider's percentages, so an action that never ran would fail the check
    // below.
    double acted = -1;
    row.set_action([&](double v) {
        shown_when_acting = row.value_label()->text();
        acted = v;
    });
    // The row snaps to whole percent, so 0.354 becomes 0.35 for both label and action. The action
    // reads the label itself, which proves that the text is updated first.
    row.slider()->set_value(0.354);
    EXPECT_EQ(shown_when_acting, "35%");
    EXPECT_DOUBLE_EQ(acted, 0.35);
    EXPECT_EQ(lm::StoneDebugSliderRow::percent_text(0.0), "0%");
    EXPECT_EQ(lm::StoneDebugSliderRow::percent_text(1.0), "100%");
}

// ------------------------------------------------------------------------------------------------ Generation

TEST_F(StoneDebugScreenTest, PresenceSliderRegeneratesTheSameSeedUnderThePrivateChance) {
    open();
    // Writing the field is enough to generate: the seed is already current on the next line,
    // without a frame or a button.
    screen->seed_input()->set_value(SEED);
    ASSERT_EQ(screen->current_seed(), SEED);
    // Holding the old stone keeps its memory in use, so the new one cannot land at the same
    // address and the pointer comparison below means something.
    const std::shared_ptr<lm::StoneData> before = screen->stone();
    // The stone must have cracks at the shipped chance, or finding none after the slider moves
    // would prove nothing.
    ASSERT_GT(before->small_crack_count + before->big_crack_count, 0);

    screen->presence_row(2)->slider()->set_value(0.5);
    EXPECT_EQ(screen->presence_row(2)->value_label()->text(), "50%");
    EXPECT_EQ(screen->current_seed(), SEED);
    EXPECT_EQ(screen->seed_input()->value(), SEED);
    EXPECT_NE(screen->stone().get(), before.get());
    EXPECT_EQ(stone().seed, SEED);
    EXPECT_EQ(stone().small_crack_count + stone().big_crack_count, 0);
    // The slider writes to the screen's own tuning; the shared one must keep its 0.85, since other
    // generation reads it.
    EXPECT_DOUBLE_EQ(screen->tuning().crack_presence_chance, 0.5);
    EXPECT_DOUBLE_EQ(lm::StoneValueConfig::current_tuning()->crack_presence_chance, 0.85);

    // The chance stays for every later generation of this screen.
    screen->regenerate();
    EXPECT_EQ(stone().small_crack_count + stone().big_crack_count, 0);
    screen->seed_input()->set_value(SEED + 1);
    // A separate copy of the shared tuning, so setting 0.5 here leaves the game's value alone. It
    // rebuilds what the screen should be using.
    lm::StoneValueTuning half = lm::StoneValueConfig::current_tuning()->duplicate_runtime();
    half.crack_presence_chance = 0.5;
    const lm::StoneData expected = lm::StoneGenerator::generate_stone(SEED + 1, 0, &half);
    EXPECT_EQ(stone().purchase_price, expected.purchase_price);
    EXPECT_EQ(stone().small_crack_count, expected.small_crack_count);
    EXPECT_EQ(stone().big_crack_count, expected.big_crack_count);
}

TEST_F(StoneDebugScreenTest, TheGamesSharedTuningIsUnchangedFieldByField) {
    // Taken before the screen opens, so a change made while it is being constructed would be
    // caught as well.
    const eng::Json shared_before = lm::StoneValueConfig::current_tuning()->to_json();
    open();
    // Gives the rows 0.07, 0.37 and 0.67, three different values, so every chance the screen can
    // change is moved.
    for (int i = 0; i < 3; ++i) screen->presence_row(i)->slider()->set_value(0.07 + 0.3 * i);
    screen->generate_random();
    screen->force_open();
    screen->add_blueprint(PLAIN_TABLET);
    screen->run_production_preview();
    screen->regenerate();
    // Shows that the sliders did reach the private tuning; otherwise an unchanged shared tuning
    // would say nothing.
    ASSERT_DOUBLE_EQ(screen->tuning().seed_water_presence_chance, 0.07);

    const eng::Json shared_after = lm::StoneValueConfig::current_tuning()->to_json();
    // Equal sizes rule out added keys, and the loop then catches missing or changed ones.
    ASSERT_EQ(shared_after.size(), shared_before.size());
    for (const auto& [key, value] : shared_before.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(shared_after.contains(key));
        EXPECT_EQ(shared_after[key], value);
    }
}

TEST_F(StoneDebugScreenTest, RescratchShowsTheSameStoneClosedAndWithoutMoulds) {
    open();
    screen->generate_for_seed(SEED);
    const int64_t price = stone().purchase_price;
    // The stone needs both a scratch and a mould before the reset; the two asserts below make sure
    // of it.
    stone().stamp_scratch_detailed(eng::Vec2f(0.5f, 0.5f), 0.1, 16);
    screen->add_blueprint(PLAIN_TABLET);
    ASSERT_GT(stone().opened_ratio, 0.0);
    ASSERT_EQ(stone().craft_shapes.size(), 1u);

    // Generates the same seed afresh, so the price returns while scratches, moulds, selection and
    // preview go. The view must be handed the new object too, or it would keep showing the old
    // one.
    screen->regenerate();
    EXPECT_EQ(stone().seed, SEED);
    EXPECT_EQ(stone().purchase_price, price);
    EXPECT_EQ(stone().opened_ratio, 0.0);
    EXPECT_TRUE(stone().craft_shapes.empty());
    EXPECT_EQ(screen->selected_shape_id(), -1);
    EXPECT_EQ(screen->craft_preview()->jewelry(), nullptr);
    EXPECT_EQ(screen->stone_view()->stone, screen->stone());
}

TEST_F(StoneDebugScreenTest, ARandomSeedAboveTheFieldsRangeIsUsedInFull) {
    open();
    // Lies above SEED_MAX, so the field can only show the clamped value while the screen keeps the
    // full seed. If that field update triggered generation, the current seed would drop to
    // SEED_MAX.
    screen->generate_for_seed(2000000033);
    EXPECT_EQ(screen->current_seed(), 2000000033);
    EXPECT_EQ(stone().seed, 2000000033);
    EXPECT_EQ(screen->seed_input()->value(), StoneDebugScreen::SEED_MAX);
    // 2000000000 divides evenly by 32, so the variant comes from the remaining 33: 33 - 32 = 1.
    EXPECT_EQ(screen->info_labels().back()->text(), "变体: #01   (seed = 2000000033)");
    // Showing the clamped value did not generate again.
    EXPECT_EQ(screen->current_seed(), 2000000033);

    screen->generate_random();
    // The seed is random, so only its range can be checked: both ends, 0 and SEED_MASK, are
    // allowed.
    EXPECT_GE(screen->current_seed(), 0);
    EXPECT_LE(screen->current_seed(), StoneDebugScreen::SEED_MASK);
}

// ------------------------------------------------------------------------------------------------ Brush

TEST_F(StoneDebugScreenTest, BrushSliderAndControllerFollowEachOtherWithoutBouncing) {
    open();
    int announced = 0;
    // Counts every announcement: if slider and controller answered each other, one change would
    // count more than once.
    screen->stone_ops().brush_radius_changed.connect([&](double) { ++announced; });
    screen->brush_slider()->set_value(0.5);
    EXPECT_DOUBLE_EQ(screen->stone_ops().brush_radius, 0.06);
    EXPECT_DOUBLE_EQ(screen->stone_view()->brush_radius, 0.06);
    EXPECT_EQ(announced, 1);

    // Now the controller leads and the slider follows, again with one announcement and no rounded
    // value written back.
    screen->stone_ops().set_brush_radius(0.1);
    EXPECT_DOUBLE_EQ(screen->brush_slider()->value(), 1.0);
    EXPECT_EQ(announced, 2);
    EXPECT_DOUBLE_EQ(screen->stone_ops().brush_radius, 0.1);
}

// A wheel notch at the middle of the stone view, in screen coordinates.
void notch_over_view(eng::SceneTree& tree, lm::StoneView& view, bool down) {
    // Events are pushed in screen coordinates, so the aim is taken from the global rectangle. The
    // notch is a press and a release; a view that acted on both would move the brush twice.
    const eng::Vec2f at = view.global_rect().center();
    const eng::MouseButton b = down ? eng::MouseButton::WHEEL_DOWN : eng::MouseButton::WHEEL_UP;
    tree.push_input(eng::InputEvent::mouse_button(b, true, at));
    tree.push_input(eng::InputEvent::mouse_button(b, false, at));
}

TEST_F(StoneDebugScreenTest, AWheelNotchOverTheStoneMovesTheBrushSliderOnceAndInCraftModeScrollsThePage) {
    open();
    frame();
    int announced = 0;
    screen->stone_ops().brush_radius_changed.connect([&](double) { ++announced; });
    notch_over_view(tree, *screen->stone_view(), false);
    EXPECT_EQ(announced, 1);
    EXPECT_DOUBLE_EQ(screen->brush_slider()->value(), 0.25);  // 0.1875 + 0.0625
    // One notch is 0.0625 of the slider, or 0.0625 × 0.08 = 0.005 of radius, which takes 0.035 to
    // 0.04.
    EXPECT_NEAR(screen->stone_ops().brush_radius, 0.04, 1e-9);
    EXPECT_EQ(screen->scroll()->v_scroll(), 0);

    screen->craft_toggle()->set_pressed(true);
    EXPECT_TRUE(screen->stone_view()->craft_mode);
    // The notch goes down because the page is still at offset 0 and could not scroll further up.
    // In craft mode the brush must stay put and the scroll container gets the wheel.
    notch_over_view(tree, *screen->stone_view(), true);
    frame();
    EXPECT_EQ(announced, 1);
    EXPECT_DOUBLE_EQ(screen->brush_slider()->value(), 0.25);
    EXPECT_GT(screen->scroll()->v_scroll(), 0);
}

// ------------------------------------------------------------------------------------------------ Craft

TEST_F(StoneDebugScreenTest, AddingABlueprintSwitchesCraftModeOnAndSelectsTheNewMould) {
    open();
    screen->generate_for_seed(SEED);
    ASSERT_FALSE(screen->craft_toggle()->is_pressed());
    // Goes through the button rather than add_blueprint(), so its connection is tested as well.
    screen->blueprint_button(PLAIN_TABLET)->pressed.emit();

    EXPECT_TRUE(screen->craft_toggle()->is_pressed());
    EXPECT_TRUE(screen->stone_ops().craft_mode);
    EXPECT_TRUE(screen->stone_view()->craft_mode);
    ASSERT_EQ(stone().craft_shapes.size(), 1u);
    const lm::CraftShapeData& mould = *stone().craft_shapes.front();
    EXPECT_EQ(screen->selected_shape_id(), mould.instance_id);
    EXPECT_EQ(screen->stone_view()->selected_shape_id, mould.instance_id);
    EXPECT_FALSE(mould.value_pending);  // evaluated in full
    // The expected text is built from the mould itself, so it holds wherever the search placed it.
    // Rotation is stored in radians and shown in whole degrees.
    EXPECT_EQ(screen->craft_selected_label()->text(),
              "选中: #1 无事牌  scale " + eng::Log::format("%.2f", mould.scale) +
                  eng::Log::format("  rot %.0f°  valid=", mould.rotation * 180.0 / 3.14159265358979323846) +
                  (mould.is_valid ? "true" : "false"));
    // Not open yet: the gate says so unless the mould itself is invalid.
    EXPECT_TRUE(ends_with(status(), mould.is_valid ? "未全开" : mould.invalid_reason)) << status();
    EXPECT_EQ(screen->craft_detail_text().rfind("明细: #1 无事牌  ", 0), 0u);

    // Empties the list that holds `mould`, so that reference must not be read after this call.
    screen->clear_blueprints();
    EXPECT_TRUE(stone().craft_shapes.empty());
    EXPECT_EQ(screen->selected_shape_id(), -1);
    EXPECT_EQ(screen->craft_selected_label()->text(), "选中: --");
    EXPECT_EQ(screen->craft_detail_text(), "明细: --");
    EXPECT_EQ(status(), "蓝图: 0/0 有效 · 预计 0 · 未全开");
}

TEST_F(StoneDebugScreenTest, ProductionPreviewRefusesUntilOpenAndValidThenPricesWithoutTouchingTheStone) {
    open();
    screen->generate_for_seed(SEED);
    screen->add_blueprint(PLAIN_TABLET);
    // The stone is still closed, and that refusal must be the one reported, whether or not the
    // mould is valid.
    screen->run_production_preview();
    EXPECT_EQ(status(), StoneDebugScreen::NEEDS_FULL_OPEN_TEXT);
    EXPECT_EQ(screen->craft_preview()->jewelry(), nullptr);

    screen->clear_blueprints();
    screen->force_open();
    EXPECT_EQ(stone().opened_ratio, 1.0);
    EXPECT_EQ(status(), "蓝图: 0/0 有效 · 预计 0 · 可生产");
    // The gate reads 可生产 as soon as the stone is open, but the preview also needs a mould, so an
    // empty list is refused here.
    screen->run_production_preview();
    EXPECT_EQ(status(), StoneDebugScreen::INVALID_MOULDS_TEXT);

    screen->add_blueprint(PLAIN_TABLET);
    ASSERT_EQ(stone().craft_shapes.size(), 1u);
    const lm::CraftShapeData& mould = *stone().craft_shapes.front();
    ASSERT_TRUE(mould.is_valid) << mould.invalid_reason;
    // The estimate on the status line has to come from the same pricing function: region value,
    // workmanship and crack penalty of the one valid mould.
    const int64_t estimate = lm::JewelryData::price_for(
        mould.region_value, lm::CraftBlueprintLibrary::get_blueprint(PLAIN_TABLET)->workmanship_coeff, mould.crack_penalty);
    EXPECT_EQ(status(), "蓝图: 1/1 有效 · 预计 " + std::to_string(estimate) + " · 可生产");

    screen->run_production_preview();
    // Built straight from the stone and mould, so the preview's price is checked against the
    // jewelry code and not against the screen's own sum.
    const lm::JewelryData expected = lm::JewelryData::create_from_shape(stone(), mould, 1, 1.0);
    EXPECT_EQ(status(), "生产预览: 1 件，总标价 " + std::to_string(expected.sell_price));
    ASSERT_NE(screen->craft_preview()->jewelry(), nullptr);
    EXPECT_EQ(screen->craft_preview()->jewelry()->sell_price, expected.sell_price);
    EXPECT_EQ(stone().craft_shapes.size(), 1u);  // the stone keeps its mould

    // An invalid mould next to it: the gate names its reason and the preview refuses.
    ASSERT_NE(screen->stone_ops().add_blueprint_shape(PLAIN_TABLET, mould.position_uv), nullptr);
    // The second mould was put at the first one's position, so it must overlap. It was added
    // through the controller, so the screen also has to refresh on changes it did not make itself.
    EXPECT_TRUE(ends_with(status(), lm::CraftShapeData::FIT_REASON_OVERLAP)) << status();
    const std::string details = screen->craft_detail_text();
    EXPECT_EQ(details.rfind("明细: #1 无事牌  ", 0), 0u) << details;
    // The leading newline checks that each mould gets its own line in the details.
    EXPECT_NE(details.find("\n#2 无事牌  "), std::string::npos) << details;
    EXPECT_TRUE(ends_with(details, lm::CraftShapeData::FIT_REASON_OVERLAP)) << details;
    screen->run_production_preview();
    EXPECT_EQ(status(), StoneDebugScreen::INVALID_MOULDS_TEXT);
}

TEST_F(StoneDebugScreenTest, DeletingTheSelectedMouldWithItsHandleSelectsTheLastRemainingOne) {
    open();
    screen->generate_for_seed(SEED);
    screen->force_open();
    screen->add_blueprint(PLAIN_TABLET);
    screen->add_blueprint(1);
    screen->add_blueprint(0);
    ASSERT_EQ(stone().craft_shapes.size(), 3u);
    // Ids are copied before the deletion. Removing the middle of three tells "last remaining"
    // apart from "first remaining".
    const int64_t last = stone().craft_shapes.back()->instance_id;
    lm::CraftShapeData& middle = *stone().craft_shapes[1];
    // The newest mould is the selected one after adding, so the middle one has to be selected
    // before its delete handle is used.
    screen->stone_ops().set_selected_shape(middle.instance_id);
    frame();

    const eng::Vec2f local = screen->stone_view()->shape_handle_positions(middle).at(lm::StoneView::CRAFT_HANDLE_DELETE);
    // Handle positions are relative to the view, while press() and release() take screen
    // coordinates.
    const eng::Vec2f at = screen->stone_view()->global_position() + local;
    press(at);
    release(at);
    frame();
    ASSERT_EQ(stone().craft_shapes.size(), 2u);
    EXPECT_EQ(screen->selected_shape_id(), last);
    EXPECT_EQ(screen->stone_ops().selected_shape_id, last);
    const std::string details = screen->craft_detail_text();
    // The trailing space keeps a longer number such as #20 from matching.
    EXPECT_EQ(details.find("#2 "), std::string::npos) << details;
    EXPECT_EQ(screen->craft_selected_label()->text().rfind("选中: #" + std::to_string(last) + " ", 0), 0u);
    EXPECT_EQ(status().rfind("蓝图: ", 0), 0u);
    // Only the total is checked; how many of the remaining two moulds are valid depends on where
    // they were placed.
    EXPECT_NE(status().find("/2 有效"), std::string::npos) << status();
}

// ------------------------------------------------------------------------------------------------ Closing

TEST_F(StoneDebugScreenTest, BackAsksToCloseAndFreesTheScreenAtTheEndOfTheFrame) {
    open();
    int asked = 0;
    screen->close_requested.connect([&] { ++asked; });
    // After the frame below `screen` points to freed memory; the weak reference is what can still
    // be asked, and it turns null.
    eng::WeakRef<StoneDebugScreen> ref(screen);
    screen->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(screen->is_queued_for_deletion());
    frame();
    EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
