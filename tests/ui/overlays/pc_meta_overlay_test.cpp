/*
 * Drives the codex, the endings list and the picture gallery, with their popups, on a mounted main
 * screen. A fake build profile switches the whole surface on or off, the save service supplies
 * what has been met or unlocked, and the checks read the resulting node tree by name and label
 * text. Most tests open a screen, press a card through its button signal and look for the popup
 * among the screen's direct children; one test uses real mouse input and writes pictures. The last
 * part registers a builder that puts all the screens and popups up together for the English text
 * check.
 */
#include "ui/overlays/pc_meta_overlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/character_db.h"
#include "engine/core/png_codec.h"
#include "engine/ui/button.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "ui/main_screen_fixture.h"
#include "services/build_profile_switches.h"
#include "ui/overlays/pc_meta_gallery.h"
#include "ui/overlays/pc_meta_widgets.h"
#include "ui/overlays/sale_coin_flight.h"
#include "ui/services/english_ui_walker.h"
#include "ui/services/localization_service.h"
#include "ui/services/presentation_services.h"
#include "systems/runtime/pc_meta_config.h"

namespace {

using lm::PcMetaGallery;
using lm::PcMetaOverlay;
using lm::PcMetaWidgets;
using main_screen_testing::MainScreenTest;
using Texts = std::vector<std::string>;

// Stands in for the build's switches and answers true only for the meta surface, so other keys
// stay off whatever the flag says.
class MetaProfile : public lm::BuildProfileSwitches {
public:
    // The flag is read at each call, so a test may flip it after mounting and the next question
    // gets the new answer.
    bool is_public_surface_enabled(const std::string& key) const override { return on && key == PC_META_SYSTEM; }
    bool on = true;
};

// Every label's text under the node, depth first.
Texts texts_under(const eng::Node& node) {
    Texts out;
    // Held in a std::function because the lambda has to call itself for the children. Parents come
    // before children, which is why front() gives a popup's title and back() a row's last label.
    std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
        if (const auto* label = dynamic_cast<const eng::Label*>(&n)) out.push_back(label->text());
        for (const eng::Node* c : n.children()) walk(*c);
    };
    walk(node);
    return out;
}

// Compares whole labels, so \"CG 1\" is not found inside a longer line; expected texts have to be
// complete.
bool has_text(const eng::Node& node, const std::string& text) {
    const Texts all = texts_under(node);
    return std::find(all.begin(), all.end(), text) != all.end();
}

int count_named(const eng::Node& node, const std::string& name) {
    // The root itself counts too, then each subtree adds its own total.
    int n = node.name() == name ? 1 : 0;
    for (const eng::Node* c : node.children()) n += count_named(*c, name);
    return n;
}

// Gives nullptr for a card without a button, which is how a locked card shows that it cannot be
// opened.
eng::Button* card_button(const eng::Node& card) {
    return dynamic_cast<eng::Button*>(card.find_by_name(PcMetaWidgets::CARD_BUTTON_NAME));
}

// Mounts a lobby with the tutorial done and the surface on. Tests that need progress write it to
// the save before they open a screen, as the screens show the save as it stood when they were
// built.
class PcMetaOverlayTest : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        // Installed before the mount so that character art can be loaded as textures; the loader
        // is global, so TearDown has to take it out again.
        lm::CharacterDb::set_art_loader(lm::PresentationServices::texture_art_loader());
        // From here the registry answers with this fixture's profile. It has to be in place before
        // the screen is mounted and used.
        scope = std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                 lm::BuildProfileSwitches::SERVICE_NAME, profile);
        // Has to come before the mount: with the tutorial still open the screen would go to a run
        // and the lobby check below would fail.
        complete_tutorial();
        mount();
        ASSERT_EQ(screen->shown_screen(), "lobby");
    }
    void TearDown() override {
        lm::CharacterDb::set_art_loader(nullptr);
        // The base fixture is torn down while the profile override still stands, so the override
        // is released only after that. Member order backs this up: profile is declared before
        // scope and so outlives it.
        MainScreenTest::TearDown();
        scope.reset();
    }
    // Opens by id through the screen's own entry point and runs a frame, so that the overlay is
    // laid out before it is measured or clicked.
    eng::Control& open(const std::string& id) {
        screen->_open_pc_meta_screen(id);
        frame();
        eng::Control* overlay = screen->pc_meta_overlay();
        EXPECT_NE(overlay, nullptr);
        return *overlay;
    }
    eng::Node& card(eng::Control& overlay, const std::string& name) {
        eng::Node* found = overlay.find_by_name(name);
        EXPECT_NE(found, nullptr) << name;
        // After a failed lookup the overlay stands in for the card, so the test goes on to report
        // its other failures instead of dereferencing null.
        return found ? *found : overlay;
    }
    // A popup on the screen (a direct child), nullptr once closed.
    eng::Control* popup(const char* name) {
        auto* found = dynamic_cast<eng::Control*>(screen->find_child(name));
        // A popup that was closed in this frame may still be in the tree, so one queued for
        // deletion counts as closed.
        return found && !found->is_queued_for_deletion() ? found : nullptr;
    }
    // The fixture's meta save: Mo Lan met with 7 points (tier 2) and her first picture, a forfeit ending.
    void fill_meta_save() {
        ASSERT_TRUE(saves().pc_mark_character_met("collector_mo_lan"));
        saves().pc_add_character_affinity("collector_mo_lan", 7);
        // Stops the setup if the tier thresholds move, because the bead and ladder counts in the
        // tests are worked out from tier 2.
        ASSERT_EQ(saves().pc_affinity_tier("collector_mo_lan"), 2);
        saves().pc_unlock_cg("cg_collector_mo_lan_l0");
        saves().pc_unlock_ending("ending_bust");
    }

    MetaProfile profile;
    std::unique_ptr<eng::ServiceRegistry::Override> scope;
};

TEST_F(PcMetaOverlayTest, WithTheSurfaceOffNothingOpens) {
    profile.on = false;
    // Both ways in are tried, the lobby's signal and the direct call, so a check made in only one
    // of them would be caught.
    screen->lobby()->pc_meta_screen_requested.emit("codex");
    screen->_open_pc_meta_screen("endings");
    frame();
    EXPECT_EQ(screen->pc_meta_overlay(), nullptr);
    EXPECT_EQ(screen->find_by_name(PcMetaGallery::REVEAL_NAME), nullptr);
    EXPECT_EQ(count_named(*screen, "PCMetaPanel"), 0);
}

TEST_F(PcMetaOverlayTest, AFreshCodexShowsEightStrangersAndSixteenPassersby) {
    // An unknown id gets the codex's content, yet the overlay's name keeps the id that was asked
    // for.
    for (const std::string id : {"codex", "anything"}) {
        eng::Control& overlay = open(id);
        EXPECT_EQ(overlay.name(), "PCMetaOverlay_" + id);
        EXPECT_EQ(overlay.z_index(), lm::ScreenContext::LAYER_PC_META);
        EXPECT_TRUE(has_text(overlay, "好感图鉴"));
        EXPECT_TRUE(has_text(overlay, "核心角色 0/8 · CG 0"));
    }
    // Taken from the screen again, since the reference inside the loop has gone out of scope; this
    // is the overlay of the second pass.
    eng::Control& overlay = *screen->pc_meta_overlay();
    const Texts all = texts_under(overlay);
    EXPECT_EQ(std::count(all.begin(), all.end(), "未相识"), 8);
    EXPECT_EQ(std::count(all.begin(), all.end(), "尚未登场"), 8);
    EXPECT_EQ(std::count(all.begin(), all.end(), "在卖货或藏家出价中遇见后解锁。"), 8);
    EXPECT_EQ(std::count(all.begin(), all.end(), "?"), 8);
    EXPECT_EQ(std::count(all.begin(), all.end(), "低频来客"), 16);
    EXPECT_TRUE(has_text(overlay, "路人 01"));
    EXPECT_TRUE(has_text(overlay, "路人 16"));
    EXPECT_TRUE(has_text(overlay, "藏家 · 清冷"));  // the role shows for strangers too
    EXPECT_EQ(count_named(overlay, "PCBeadGold"), 0);
    // Eight characters with five beads each make 40, all grey while nobody has been met. The
    // sixteen passers-by have no beads.
    EXPECT_EQ(count_named(overlay, "PCBeadGrey"), 40);
    EXPECT_EQ(count_named(overlay, PcMetaWidgets::CARD_BUTTON_NAME), 0);  // no stranger opens anything
}

TEST_F(PcMetaOverlayTest, AMetCharacterShowsHerTierArtAndLadder) {
    fill_meta_save();
    eng::Control& overlay = open("codex");
    EXPECT_TRUE(has_text(overlay, "核心角色 1/8 · CG 1"));
    eng::Node& mo = card(overlay, "PCCodexCard_collector_mo_lan");
    EXPECT_TRUE(has_text(mo, "墨岚"));
    EXPECT_TRUE(has_text(mo, "熟客 · 7/12"));
    // Gold beads number the tier plus one: tier 2 lights 3 of the 5 and leaves 2 grey.
    EXPECT_EQ(count_named(mo, "PCBeadGold"), 3);
    EXPECT_EQ(count_named(mo, "PCBeadGrey"), 2);
    // Her regular-stage standing art, taller than its frame and sitting on its bottom edge.
    auto* art = dynamic_cast<eng::TextureRect*>(mo.find_by_name(PcMetaWidgets::PORTRAIT_ART_NAME));
    ASSERT_NE(art, nullptr);
    // The file is chosen by tier, so the path has to carry the l2 folder and suffix and not those
    // of the first stage.
    EXPECT_NE(art->texture().resource_path().find("l2/collector_mo_lan_l2.png"), std::string::npos);
    EXPECT_NEAR(art->size().y, 132.0f * 1.16f, 0.01f);
    // With a frame 132 high the art is 132 x 1.16 = 153.12, so its top sits at -21.12 and the two
    // add up to the frame's bottom edge.
    EXPECT_NEAR(art->position().y + art->size().y, 132.0f, 0.01f);

    eng::Button* press = card_button(mo);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->default_cursor_shape(), eng::CursorShape::POINTING_HAND);
    press->pressed.emit();
    frame();
    eng::Control* detail = popup(PcMetaOverlay::DETAIL_NAME);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->name(), PcMetaOverlay::DETAIL_NAME);
    EXPECT_EQ(detail->z_index(), lm::ScreenContext::LAYER_PC_META_POPUP);
    EXPECT_TRUE(has_text(*detail, "熟客 · 心意 7/12"));
    struct Row {
        const char* badge;
        const char* bonus;  // "" for none
        bool unlocked;
    };
    // The unlocked column follows from the 7 points: tier 2 opens rungs 0, 1 and 2. Badges count
    // from 1 while tiers count from 0, so L3 is tier 2.
    const Row rows[] = {{"L1 · 初见", "", true},
                        {"L2 · 眼熟", "议价 +5%", true},
                        {"L3 · 熟客", "议价 +12%", true},
                        {"L4 · 偏爱", "议价 +20%", false},
                        {"L5 · 私藏", "议价 +30%", false}};
    for (int level = 0; level < 5; ++level) {
        // Row names use the zero-based level, so the row named with 2 carries the badge L3.
        eng::Node& row = card(*detail, "PCCodexLadderRow_" + std::to_string(level));
        const Texts texts = texts_under(row);
        EXPECT_EQ(texts.front(), rows[level].badge);
        EXPECT_EQ(has_text(row, rows[level].bonus), *rows[level].bonus != '\0') << level;
        // A rung with a bonus has one more label than a rung without. The exact count also catches
        // a stray label that the text checks would pass over.
        EXPECT_EQ(texts.size(), *rows[level].bonus ? 4u : 3u) << level;
        const std::string quote = texts.back();
        if (rows[level].unlocked) {
            // rfind with position 0 tests only the start of the string, so this asks that the
            // quote opens with the bracket without fixing its words.
            EXPECT_EQ(quote.rfind("「", 0), 0u) << quote;
        } else {
            EXPECT_EQ(quote, "··· 升到这一级后解锁");
        }
    }

    // A tap on the codex's dim does nothing; a tap beside the detail panel closes the detail.
    EXPECT_EQ(overlay.find_by_name(PcMetaWidgets::POPUP_CLOSE_AREA_NAME), nullptr);
    auto* outside = dynamic_cast<eng::Button*>(detail->find_by_name(PcMetaWidgets::POPUP_CLOSE_AREA_NAME));
    ASSERT_NE(outside, nullptr);
    outside->pressed.emit();
    frame();
    EXPECT_EQ(popup(PcMetaOverlay::DETAIL_NAME), nullptr);
    // The same overlay object has to be there still: closing the detail must neither close nor
    // rebuild the codex underneath.
    EXPECT_EQ(screen->pc_meta_overlay(), &overlay);
}

TEST_F(PcMetaOverlayTest, FullAffinityLightsEveryBeadAndRung) {
    ASSERT_TRUE(saves().pc_mark_character_met("customer_bai_zhi"));
    // 12 points is the top of the scale, tier 4, so the tier plus one gives all five beads.
    saves().pc_add_character_affinity("customer_bai_zhi", 12);
    eng::Control& overlay = open("codex");
    eng::Node& bai = card(overlay, "PCCodexCard_customer_bai_zhi");
    EXPECT_EQ(count_named(bai, "PCBeadGold"), 5);
    card_button(bai)->pressed.emit();
    // No frame runs between the press and this check, so the detail has to be built inside the
    // button's handler.
    ASSERT_NE(popup(PcMetaOverlay::DETAIL_NAME), nullptr);
    const Texts texts = texts_under(*popup(PcMetaOverlay::DETAIL_NAME));
    // No rung may still carry the locked text, which ties the ladder to the same tier as the
    // beads.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "··· 升到这一级后解锁"), 0);
    EXPECT_TRUE(has_text(*popup(PcMetaOverlay::DETAIL_NAME), "私藏 · 心意 12/12"));
}

TEST_F(PcMetaOverlayTest, EndingsCountAndRevealWhatWasUnlocked) {
    eng::Control& fresh = open("endings");
    EXPECT_TRUE(has_text(fresh, "结局图鉴"));
    EXPECT_TRUE(has_text(fresh, "已解锁 0/12 · 角色私藏结局需要好感 L4"));
    Texts all = texts_under(fresh);
    // The twelve are eight character endings and four run endings. Only the eight share the
    // affinity hint counted below; the others need not show it.
    EXPECT_EQ(std::count(all.begin(), all.end(), "未解锁"), 12);
    EXPECT_EQ(std::count(all.begin(), all.end(), "锁 定"), 12);
    EXPECT_EQ(std::count(all.begin(), all.end(), "好感达到 L4 后解锁专属结局。"), 8);
    EXPECT_EQ(count_named(fresh, PcMetaWidgets::CARD_BUTTON_NAME), 0);

    // A real run given up with the surface on unlocks the bust ending.
    screen->lobby()->start_button()->pressed.emit();
    frame();
    ASSERT_TRUE(frames_until_screen("run"));
    // The ending is unlocked by the game's own forfeit path and not written to the save by the
    // test, so this covers the link between the two.
    game().forfeit_run();
    ASSERT_TRUE(saves().pc_ending_unlocked("ending_bust"));
    // Opened anew to pick up the unlock. The overlay opened at the start of the test is not used
    // past this point.
    eng::Control& endings = open("endings");
    EXPECT_TRUE(has_text(endings, "已解锁 1/12 · 角色私藏结局需要好感 L4"));
    eng::Node& bust = card(endings, "PCEndingCard_ending_bust");
    EXPECT_TRUE(has_text(bust, "黯然离场"));
    EXPECT_TRUE(has_text(bust, "已 解 锁"));
    // A character ending has to stay locked after the run ending opens, so unlocking one card must
    // not leak to others.
    EXPECT_TRUE(has_text(card(endings, "PCEndingCard_ending_collector_su_ling"), "好感达到 L4 后解锁专属结局。"));
    card_button(bust)->pressed.emit();
    frame();
    eng::Control* reveal = popup(PcMetaGallery::REVEAL_NAME);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->name(), PcMetaGallery::REVEAL_NAME);
    EXPECT_EQ(reveal->z_index(), lm::ScreenContext::LAYER_PC_META_POPUP);
    // The title has to be the first label in tree order, not merely somewhere in the popup.
    EXPECT_EQ(texts_under(*reveal).front(), "黯然离场");
    EXPECT_TRUE(has_text(*reveal, "结局 CG · 美术占位"));
    EXPECT_TRUE(has_text(*reveal, "现金断档或主动收摊，石摊故事提前结束。"));
    EXPECT_TRUE(has_text(*reveal, "结局已收录 · 可在结局图鉴随时回看。"));

    // With the surface off the reveal and the viewer open nothing.
    profile.on = false;
    // A gallery made here on the same screen is called directly, so the switch has to be asked
    // inside the viewer call itself and not only where the overlay is opened.
    lm::PcMetaGallery gallery(*screen);
    gallery.open_pc_cg_viewer("cg_story_first_trade");
    EXPECT_EQ(popup(PcMetaGallery::VIEWER_NAME), nullptr);
}

TEST_F(PcMetaOverlayTest, TheGalleryShowsThirtyPicturesAndOpensAnUnlockedOne) {
    eng::Control& fresh = open("cg");
    EXPECT_TRUE(has_text(fresh, "CG 图鉴"));
    EXPECT_TRUE(has_text(fresh, "已解锁 CG 0"));
    Texts all = texts_under(fresh);
    // Locked pictures are listed as well, so with nothing unlocked the count of placeholders is
    // the count of cards.
    EXPECT_EQ(std::count(all.begin(), all.end(), "未解锁 CG"), 30);
    for (const char* heading : {"角色单品", "剧情场景", "里程碑"}) EXPECT_TRUE(has_text(fresh, heading)) << heading;

    fill_meta_save();
    eng::Control& gallery = open("cg");
    EXPECT_TRUE(has_text(gallery, "已解锁 CG 1"));
    eng::Node& first = card(gallery, "PCCgCard_cg_collector_mo_lan_l0");
    EXPECT_TRUE(has_text(first, "墨岚 · 初见"));
    // Mo Lan stands at tier 2 here, yet her l2 picture stays locked: the gallery goes by the
    // picture ids in the save, not by affinity.
    EXPECT_TRUE(has_text(card(gallery, "PCCgCard_cg_collector_mo_lan_l2"), "未解锁 CG"));
    EXPECT_EQ(card_button(card(gallery, "PCCgCard_cg_collector_mo_lan_l2")), nullptr);
    card_button(first)->pressed.emit();
    eng::Control* viewer = popup(PcMetaGallery::VIEWER_NAME);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(texts_under(*viewer).front(), "墨岚 · 初见");
    EXPECT_TRUE(has_text(*viewer, "CG 大图 · 美术占位"));
    EXPECT_TRUE(has_text(*viewer, "美术占位，待补 · 单图查看器。"));
}

// Plays the three meta screens and their popups with the mouse at the desktop, portrait and smallest sizes,
// and the coins of a sale, writing a shot of each to build/ui_shots/pc_meta_overlays/ for looking at.
TEST_F(PcMetaOverlayTest, ShotsOfEveryScreenAndPopupAtBothSizes) {
    fill_meta_save();
    const std::filesystem::path shots =
        std::filesystem::path(LUMATRA_GAME_PATH).parent_path() / "ui_shots" / "pc_meta_overlays";
    std::filesystem::create_directories(shots);
    // Runs two frames before each picture. The assertion inside returns only from this lambda, so
    // a failed write is reported while the test carries on with the next screen.
    const auto shot = [&](const std::string& name) {
        frame();
        frame();
        ASSERT_TRUE(eng::PngCodec::write_file((shots / name).string(),
                                              eng::ScreenRenderer::render_to_image(*tree, eng::Color(0, 0, 0, 1))));
    };
    // A real click at the centre of a visible control.
    const auto click = [&](const eng::Control& control) {
        const eng::Vec2f at = control.global_rect().center();
        tree->push_input(eng::InputEvent::mouse_motion(at, eng::Vec2f()));
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, at, 1));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, at, 0));
        frame();
    };
    // Falls back to the screen after reporting a missing name, so a reference can be returned in
    // either case.
    const auto find = [&](const eng::Node& root, const std::string& name) -> eng::Control& {
        auto* found = dynamic_cast<eng::Control*>(root.find_by_name(name));
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : *screen;
    };
    // Each size repeats the whole round, and the tag becomes part of the file name, so no size
    // overwrites another's pictures.
    for (const auto& [size, tag] : {std::pair{eng::Vec2f(1280, 720), "landscape"}, {eng::Vec2f(600, 1067), "portrait"},
                                    {eng::Vec2f(960, 540), "small"}}) {
        tree->set_viewport_size(size);
        frame();
        const std::string suffix = std::string("-") + tag + ".png";
        eng::Control& codex = open("codex");
        shot("codex" + suffix);
        click(find(codex, "PCCodexCard_collector_mo_lan"));
        ASSERT_NE(popup(PcMetaOverlay::DETAIL_NAME), nullptr);
        shot("codex-detail" + suffix);
        // A tap beside the panel closes the detail; the codex stays.
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true, eng::Vec2f(6, 6), 1));
        frame();
        tree->push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, eng::Vec2f(6, 6), 0));
        frame();
        EXPECT_EQ(popup(PcMetaOverlay::DETAIL_NAME), nullptr);
        EXPECT_EQ(screen->pc_meta_overlay(), &codex);
        // Closed before the next screen so that no codex is left behind the endings picture.
        screen->_close_pc_meta_overlay();

        eng::Control& endings = open("endings");
        shot("endings" + suffix);
        // The run endings sit at the foot of the list.
        static_cast<eng::ScrollContainer&>(find(endings, PcMetaOverlay::SCROLL_NAME)).set_v_scroll(100000);
        // The scroll has to be laid out before the click below, which reads the card's position on
        // the screen.
        frame();
        click(find(endings, "PCEndingCard_ending_bust"));
        ASSERT_NE(popup(PcMetaGallery::REVEAL_NAME), nullptr);
        shot("ending-reveal" + suffix);
        // Freed directly to clear the way for the gallery. popup() already treats it as gone,
        // though the node itself goes later.
        popup(PcMetaGallery::REVEAL_NAME)->queue_free();

        eng::Control& gallery = open("cg");
        shot("gallery" + suffix);
        click(find(gallery, "PCCgCard_cg_collector_mo_lan_l0"));
        ASSERT_NE(popup(PcMetaGallery::VIEWER_NAME), nullptr);
        shot("gallery-viewer" + suffix);
        popup(PcMetaGallery::VIEWER_NAME)->queue_free();
        screen->_close_pc_meta_overlay();
        frame();
    }
    // Coins in the air over the run view.
    tree->set_viewport_size(eng::Vec2f(1280, 720));
    screen->lobby()->start_button()->pressed.emit();
    frame();
    ASSERT_TRUE(frames_until_screen("run"));
    // The sale is announced straight to the part that answers for it, with the point on the screen
    // where the coins start, so no stone has to be sold.
    screen->answerer(lm::PartRequest::ON_SALE_PAID)->on_sale_paid(eng::Vec2f(640, 500), 5000);
    // Lets the flight get under way, as a shot taken at once would miss the coins in the air.
    frames_for(450);
    shot("coins-landscape.png");
}

TEST(PcMetaGalleryNames, FixedNamesRosterNamesAndRawIds) {
    // Fixed ids have names of their own; character ids join a roster name and a stage name. Level
    // 9 is held to the last stage, a level that is not a number reads as the first, and an unknown
    // character becomes \"角色\". An id with no character part, no cg_ prefix or no level comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"cg_story_first_trade", "首次成交"},      {"cg_story_private_collection", "私藏邀约"},
        {"cg_story_market_night", "夜市收摊"},     {"cg_milestone_clear", "稳稳收摊"},
        {"cg_milestone_king", "玉市红人"},         {"cg_milestone_legend", "一摊成名"},
        {"cg_customer_ye_cheng_l2", "叶澄 · 熟客"}, {"cg_collector_su_ling_l9", "苏泠 · 私藏"},
        {"cg_nobody_l4", "角色 · 私藏"},           {"cg_collector_su_ling_lx", "苏泠 · 初见"},
        {"cg__l2", "cg__l2"},                       {"story_l2", "story_l2"},
        {"cg_plain", "cg_plain"},
    };
    // The id is added to the message because several rows differ only in their last character.
    for (const auto& [id, name] : cases) EXPECT_EQ(PcMetaGallery::pc_cg_display_name(id), name) << id;
}

// ---- The English check walks every meta screen and popup -------------------------------------------

void build_meta_screens(eng::Node& root) {
    // The services come from the registry here, as this builder is a plain function with no
    // fixture to lean on.
    auto* saves = eng::find_service<lm::SaveService>();
    ASSERT_NE(saves, nullptr);
    saves->pc_mark_character_met("collector_mo_lan");
    // Full points light every rung, so the quotes and bonuses are on show for the check and not
    // hidden behind the locked text.
    saves->pc_add_character_affinity("collector_mo_lan", 12);
    saves->pc_unlock_ending("ending_bust");
    saves->pc_unlock_cg("cg_collector_mo_lan_l4");
    MetaProfile profile;
    // Both the profile and its override are local, so the surface is on only while the screens are
    // being built and the earlier service returns when the function ends.
    eng::ServiceRegistry::Override scope(eng::ServiceRegistry::main(), lm::BuildProfileSwitches::SERVICE_NAME, profile);
    // The check installs the roster's translator, as the game does; the words come from this service.
    lm::LocalizationService words;
    eng::ServiceRegistry::Override words_scope(eng::ServiceRegistry::main(), lm::LocalizationService::SERVICE_NAME, words);
    lm::MainScreenOptions options;
    // Lets the host take its layout from whatever viewport the check has set.
    options.layout_follows_viewport = true;
    // Over a run view, which routes at once (a lobby would route at the end of the frame and free them).
    auto* game = eng::find_service<lm::GameService>();
    ASSERT_NE(game, nullptr);
    // Done before the run starts and the host is made, so the tutorial does not lay its own texts
    // over the screens.
    saves->set_tutorial_completed_for_tests(true);
    game->start_new_run(31);
    lm::MainScreen* host = root.add(std::make_unique<lm::MainScreen>(options));
    host->_dismiss_intro();
    // The built cards' handlers point at the builder: it lives for the process.
    static std::vector<std::unique_ptr<PcMetaOverlay>> builders;
    // Kept in a static list because the cards' handlers refer back to the builder; a local one
    // would be gone when a card is pressed later. Each call adds another builder and frees none.
    builders.push_back(std::make_unique<PcMetaOverlay>(*host, nullptr));
    PcMetaOverlay& meta = *builders.back();
    // All three overlays are built and added side by side, without the usual open call, so that
    // one walk of the tree sees all their labels at once.
    for (const char* id : {"codex", "endings", "cg"}) host->add(meta.build_pc_meta_overlay(id));
    meta.open_pc_codex_detail(lm::CharacterDb::character_by_id("collector_mo_lan"));
    // Held by value, so its name and summary stay valid while the reveal is built, even if the
    // list came back as a temporary.
    const lm::PcMetaConfig::RunEnding bust = lm::PcMetaConfig::run_endings().front();
    meta.gallery().open_pc_ending_reveal(bust.name, bust.summary);
    // This picture was unlocked above, so the viewer has a real entry to show.
    meta.gallery().open_pc_cg_viewer("cg_collector_mo_lan_l4");
}

// Registers the builder during static initialisation, before the tests run. The constant exists
// only to make the call happen and is not read, hence maybe_unused.
[[maybe_unused]] const int meta_screens_registered =
    presentation_testing::EnglishUiWalker::add("meta screens", build_meta_screens);

}  // namespace
