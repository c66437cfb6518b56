#include "ui/overlays/pc_meta_overlay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/character_db.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "ui/main_screen_fixture.h"
#include "services/build_profile_switches.h"
#include "ui/overlays/pc_meta_gallery.h"
#include "ui/overlays/pc_meta_widgets.h"
#include "ui/services/presentation_services.h"

namespace {

using lm::PcMetaGallery;
using lm::PcMetaOverlay;
using lm::PcMetaWidgets;
using main_screen_testing::MainScreenTest;
using Texts = std::vector<std::string>;

class MetaProfile : public lm::BuildProfileSwitches {
public:
    bool is_public_surface_enabled(const std::string& key) const override { return on && key == PC_META_SYSTEM; }
    bool on = true;
};

// Every label's text under the node, depth first.
Texts texts_under(const eng::Node& node) {
    Texts out;
    std::function<void(const eng::Node&)> walk = [&](const eng::Node& n) {
        if (const auto* label = dynamic_cast<const eng::Label*>(&n)) out.push_back(label->text());
        for (const eng::Node* c : n.children()) walk(*c);
    };
    walk(node);
    return out;
}

bool has_text(const eng::Node& node, const std::string& text) {
    const Texts all = texts_under(node);
    return std::find(all.begin(), all.end(), text) != all.end();
}

int count_named(const eng::Node& node, const std::string& name) {
    int n = node.name() == name ? 1 : 0;
    for (const eng::Node* c : node.children()) n += count_named(*c, name);
    return n;
}

eng::Button* card_button(const eng::Node& card) {
    return dynamic_cast<eng::Button*>(card.find_by_name(PcMetaWidgets::CARD_BUTTON_NAME));
}

class PcMetaOverlayTest : public MainScreenTest {
protected:
    void SetUp() override {
        MainScreenTest::SetUp();
        lm::CharacterDb::set_art_loader(lm::PresentationServices::texture_art_loader());
        scope = std::make_unique<eng::ServiceRegistry::Override>(eng::ServiceRegistry::main(),
                                                                 lm::BuildProfileSwitches::SERVICE_NAME, profile);
        complete_tutorial();
        mount();
        ASSERT_EQ(screen->shown_screen(), "lobby");
    }
    void TearDown() override {
        lm::CharacterDb::set_art_loader(nullptr);
        MainScreenTest::TearDown();
        scope.reset();
    }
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
        return found ? *found : overlay;
    }
    // A popup on the screen (a direct child), nullptr once closed.
    eng::Control* popup(const char* name) {
        auto* found = dynamic_cast<eng::Control*>(screen->find_child(name));
        return found && !found->is_queued_for_deletion() ? found : nullptr;
    }
    // The fixture's meta save: Mo Lan met with 7 points (tier 2) and her first picture, a forfeit ending.
    void fill_meta_save() {
        ASSERT_TRUE(saves().pc_mark_character_met("collector_mo_lan"));
        saves().pc_add_character_affinity("collector_mo_lan", 7);
        ASSERT_EQ(saves().pc_affinity_tier("collector_mo_lan"), 2);
        saves().pc_unlock_cg("cg_collector_mo_lan_l0");
        saves().pc_unlock_ending("ending_bust");
    }

    MetaProfile profile;
    std::unique_ptr<eng::ServiceRegistry::Override> scope;
};

TEST_F(PcMetaOverlayTest, WithTheSurfaceOffNothingOpens) {
    profile.on = false;
    screen->lobby()->pc_meta_screen_requested.emit("codex");
    screen->_open_pc_meta_screen("endings");
    frame();
    EXPECT_EQ(screen->pc_meta_overlay(), nullptr);
    EXPECT_EQ(screen->find_by_name(PcMetaGallery::REVEAL_NAME), nullptr);
    EXPECT_EQ(count_named(*screen, "PCMetaPanel"), 0);
}

TEST_F(PcMetaOverlayTest, AFreshCodexShowsEightStrangersAndSixteenPassersby) {
    for (const std::string id : {"codex", "anything"}) {
        eng::Control& overlay = open(id);
        EXPECT_EQ(overlay.name(), "PCMetaOverlay_" + id);
        EXPECT_EQ(overlay.z_index(), lm::ScreenContext::LAYER_PC_META);
        EXPECT_TRUE(has_text(overlay, "好感图鉴"));
        EXPECT_TRUE(has_text(overlay, "核心角色 0/8 · CG 0"));
    }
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
    EXPECT_EQ(count_named(mo, "PCBeadGold"), 3);
    EXPECT_EQ(count_named(mo, "PCBeadGrey"), 2);
    // Her regular-stage standing art, taller than its frame and sitting on its bottom edge.
    auto* art = dynamic_cast<eng::TextureRect*>(mo.find_by_name(PcMetaWidgets::PORTRAIT_ART_NAME));
    ASSERT_NE(art, nullptr);
    EXPECT_NE(art->texture().resource_path().find("l2/collector_mo_lan_l2.png"), std::string::npos);
    EXPECT_NEAR(art->size().y, 132.0f * 1.16f, 0.01f);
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
    const Row rows[] = {{"L1 · 初见", "", true},
                        {"L2 · 眼熟", "议价 +5%", true},
                        {"L3 · 熟客", "议价 +12%", true},
                        {"L4 · 偏爱", "议价 +20%", false},
                        {"L5 · 私藏", "议价 +30%", false}};
    for (int level = 0; level < 5; ++level) {
        eng::Node& row = card(*detail, "PCCodexLadderRow_" + std::to_string(level));
        const Texts texts = texts_under(row);
        EXPECT_EQ(texts.front(), rows[level].badge);
        EXPECT_EQ(has_text(row, rows[level].bonus), *rows[level].bonus != '\0') << level;
        EXPECT_EQ(texts.size(), *rows[level].bonus ? 4u : 3u) << level;
        const std::string quote = texts.back();
        if (rows[level].unlocked) {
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
    EXPECT_EQ(screen->pc_meta_overlay(), &overlay);
}

TEST_F(PcMetaOverlayTest, FullAffinityLightsEveryBeadAndRung) {
    ASSERT_TRUE(saves().pc_mark_character_met("customer_bai_zhi"));
    saves().pc_add_character_affinity("customer_bai_zhi", 12);
    eng::Control& overlay = open("codex");
    eng::Node& bai = card(overlay, "PCCodexCard_customer_bai_zhi");
    EXPECT_EQ(count_named(bai, "PCBeadGold"), 5);
    card_button(bai)->pressed.emit();
    ASSERT_NE(popup(PcMetaOverlay::DETAIL_NAME), nullptr);
    const Texts texts = texts_under(*popup(PcMetaOverlay::DETAIL_NAME));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "··· 升到这一级后解锁"), 0);
    EXPECT_TRUE(has_text(*popup(PcMetaOverlay::DETAIL_NAME), "私藏 · 心意 12/12"));
}

TEST_F(PcMetaOverlayTest, EndingsCountAndRevealWhatWasUnlocked) {
    eng::Control& fresh = open("endings");
    EXPECT_TRUE(has_text(fresh, "结局图鉴"));
    EXPECT_TRUE(has_text(fresh, "已解锁 0/12 · 角色私藏结局需要好感 L4"));
    Texts all = texts_under(fresh);
    EXPECT_EQ(std::count(all.begin(), all.end(), "未解锁"), 12);
    EXPECT_EQ(std::count(all.begin(), all.end(), "锁 定"), 12);
    EXPECT_EQ(std::count(all.begin(), all.end(), "好感达到 L4 后解锁专属结局。"), 8);
    EXPECT_EQ(count_named(fresh, PcMetaWidgets::CARD_BUTTON_NAME), 0);

    // A real run given up with the surface on unlocks the bust ending.
    screen->lobby()->start_button()->pressed.emit();
    frame();
    ASSERT_TRUE(frames_until_screen("run"));
    game().forfeit_run();
    ASSERT_TRUE(saves().pc_ending_unlocked("ending_bust"));
    eng::Control& endings = open("endings");
    EXPECT_TRUE(has_text(endings, "已解锁 1/12 · 角色私藏结局需要好感 L4"));
    eng::Node& bust = card(endings, "PCEndingCard_ending_bust");
    EXPECT_TRUE(has_text(bust, "黯然离场"));
    EXPECT_TRUE(has_text(bust, "已 解 锁"));
    EXPECT_TRUE(has_text(card(endings, "PCEndingCard_ending_collector_su_ling"), "好感达到 L4 后解锁专属结局。"));
    card_button(bust)->pressed.emit();
    frame();
    eng::Control* reveal = popup(PcMetaGallery::REVEAL_NAME);
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->name(), PcMetaGallery::REVEAL_NAME);
    EXPECT_EQ(reveal->z_index(), lm::ScreenContext::LAYER_PC_META_POPUP);
    EXPECT_EQ(texts_under(*reveal).front(), "黯然离场");
    EXPECT_TRUE(has_text(*reveal, "结局 CG · 美术占位"));
    EXPECT_TRUE(has_text(*reveal, "现金断档或主动收摊，石摊故事提前结束。"));
    EXPECT_TRUE(has_text(*reveal, "结局已收录 · 可在结局图鉴随时回看。"));

    // With the surface off the reveal and the viewer open nothing.
    profile.on = false;
    lm::PcMetaGallery gallery(*screen);
    gallery.open_pc_cg_viewer("cg_story_first_trade");
    EXPECT_EQ(popup(PcMetaGallery::VIEWER_NAME), nullptr);
}

TEST_F(PcMetaOverlayTest, TheGalleryShowsThirtyPicturesAndOpensAnUnlockedOne) {
    eng::Control& fresh = open("cg");
    EXPECT_TRUE(has_text(fresh, "CG 图鉴"));
    EXPECT_TRUE(has_text(fresh, "已解锁 CG 0"));
    Texts all = texts_under(fresh);
    EXPECT_EQ(std::count(all.begin(), all.end(), "未解锁 CG"), 30);
    for (const char* heading : {"角色单品", "剧情场景", "里程碑"}) EXPECT_TRUE(has_text(fresh, heading)) << heading;

    fill_meta_save();
    eng::Control& gallery = open("cg");
    EXPECT_TRUE(has_text(gallery, "已解锁 CG 1"));
    eng::Node& first = card(gallery, "PCCgCard_cg_collector_mo_lan_l0");
    EXPECT_TRUE(has_text(first, "墨岚 · 初见"));
    EXPECT_TRUE(has_text(card(gallery, "PCCgCard_cg_collector_mo_lan_l2"), "未解锁 CG"));
    EXPECT_EQ(card_button(card(gallery, "PCCgCard_cg_collector_mo_lan_l2")), nullptr);
    card_button(first)->pressed.emit();
    eng::Control* viewer = popup(PcMetaGallery::VIEWER_NAME);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(texts_under(*viewer).front(), "墨岚 · 初见");
    EXPECT_TRUE(has_text(*viewer, "CG 大图 · 美术占位"));
    EXPECT_TRUE(has_text(*viewer, "美术占位，待补 · 单图查看器。"));
}

TEST(PcMetaGalleryNames, FixedNamesRosterNamesAndRawIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"cg_story_first_trade", "首次成交"},      {"cg_story_private_collection", "私藏邀约"},
        {"cg_story_market_night", "夜市收摊"},     {"cg_milestone_clear", "稳稳收摊"},
        {"cg_milestone_king", "玉市红人"},         {"cg_milestone_legend", "一摊成名"},
        {"cg_customer_ye_cheng_l2", "叶澄 · 熟客"}, {"cg_collector_su_ling_l9", "苏泠 · 私藏"},
        {"cg_nobody_l4", "角色 · 私藏"},           {"cg_collector_su_ling_lx", "苏泠 · 初见"},
        {"cg__l2", "cg__l2"},                       {"story_l2", "story_l2"},
        {"cg_plain", "cg_plain"},
    };
    for (const auto& [id, name] : cases) EXPECT_EQ(PcMetaGallery::pc_cg_display_name(id), name) << id;
}

}  // namespace
