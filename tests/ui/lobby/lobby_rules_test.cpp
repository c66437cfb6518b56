/*
 * Pins the lobby's decisions by calling LobbyRules directly, with no screen or tree built. Most
 * tests are tables: each row holds the inputs and the expected answer, a loop feeds it to the
 * rule, and SCOPED_TRACE labels the row that fails. The checks are EXPECT, so a failed row does
 * not stop the ones after it. The helpers ahead of the tests build JSON field records, turn a map
 * into the clear-score look-up the rules take, and cut result lists down to their ids.
 */
#include "ui/lobby/lobby_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/visual/icon_svg.h"

namespace {

using eng::Json;
using lm::LobbyRules;

// Leaves a key out instead of writing false or an empty string, so records built here also
// exercise how the rules treat absent keys.
Json field(const std::string& id, bool locked = false, const std::string& unlock_id = {}) {
    Json f = Json::object();
    f["id"] = id;
    if (locked) f["locked"] = true;
    if (!unlock_id.empty()) f["unlock_field_id"] = unlock_id;
    return f;
}

// The lambda copies the map, so the look-up stays valid after the argument is gone. An unknown id
// scores 0, so a rule cannot tell "never cleared" from "cleared with 0".
LobbyRules::ClearScore scores(std::map<std::string, int64_t> by_id) {
    return [by_id](const std::string& id) {
        const auto it = by_id.find(id);
        return it == by_id.end() ? int64_t{0} : it->second;
    };
}

// Keeps the order, and a record without an id still takes a place as an empty string, so comparing
// the lists also catches wrong order and extra entries.
std::vector<std::string> ids(const std::vector<Json>& fields) {
    std::vector<std::string> out;
    for (const Json& f : fields) out.push_back(f.value("id", std::string()));
    return out;
}

TEST(LobbyRules, LayoutFollowsTheViewportAndTheMenuFlag) {
    struct Case {
        eng::Vec2f viewport;
        bool headless;
        bool menu_active;
        LobbyRules::Layout layout;
    };
    using L = LobbyRules::Layout;
    // The rows sit on the edges of the desktop test: 1000x999 passes, 999x720 is too narrow
    // although wider than tall, and 1280x1280 fails because the width must exceed the height.
    // Headless gives the portrait layout even at 1920x1080. The menu flag only chooses between the
    // two desktop layouts.
    const Case cases[] = {
        {{1280, 720}, false, true, L::PC_MAIN_MENU},
        {{1280, 720}, false, false, L::PC_LEVEL_SELECT},
        {{1000, 999}, false, false, L::PC_LEVEL_SELECT},
        {{999, 720}, false, true, L::PORTRAIT_CAROUSEL},
        {{720, 720}, false, true, L::PORTRAIT_CAROUSEL},
        {{1280, 1280}, false, false, L::PORTRAIT_CAROUSEL},
        {{720, 1280}, false, false, L::PORTRAIT_CAROUSEL},
        {{1920, 1080}, true, true, L::PORTRAIT_CAROUSEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.x << "x" << c.viewport.y << " headless " << c.headless);
        EXPECT_EQ(LobbyRules::layout_for(LobbyRules::is_pc_landscape(c.viewport, c.headless), c.menu_active), c.layout);
    }
}

TEST(LobbyRules, LockedFieldsOpenOnlyThroughAClearScoreOfTheNamedField) {
    struct Case {
        const char* name;
        Json record;
        std::map<std::string, int64_t> clear_scores;
        bool locked;
    };
    // Set by hand because field() writes the key only when it is true; a present false must count
    // the same as no key.
    Json explicit_unlocked = field("a");
    explicit_unlocked["locked"] = false;
    // A locked record opens only if it names an unlock field and that field's score is above 0:
    // with "a" at 1 it opens, at 0 it stays shut. A score of 900 for "a" does nothing for a record
    // that names no field.
    const Case cases[] = {
        {"no lock key", field("a"), {}, false},
        {"locked false", explicit_unlocked, {}, false},
        {"locked, no unlock field", field("b", true), {{"a", 900}}, true},
        {"locked behind an uncleared field", field("b", true, "a"), {}, true},
        {"locked behind a field cleared with 0", field("b", true, "a"), {{"a", 0}}, true},
        {"locked behind a cleared field", field("b", true, "a"), {{"a", 1}}, false},
        {"cleared score of another field", field("b", true, "a"), {{"c", 500}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LobbyRules::is_field_locked(c.record, scores(c.clear_scores)), c.locked);
    }
}

TEST(LobbyRules, VisibleFieldsKeepTheSavedFieldAndNeverRunEmpty) {
    // Here "a" is open, "b" waits for a score on "a", and "c" names no unlock field, so only a
    // saved run can bring it into the list.
    const std::vector<Json> configured = {field("a"), field("b", true, "a"), field("c", true)};
    const std::vector<Json> all_locked = {field("x", true), field("y", true, "x")};
    struct Case {
        const char* name;
        std::vector<Json> fields;
        bool save_locked;
        Json saved;
        std::map<std::string, int64_t> clear_scores;
        std::vector<std::string> visible;
    };
    // The first field is the fallback only when the list would otherwise be empty: all_locked
    // gives "x", but with the save lock on "y" it gives "y" alone. Without the lock the saved
    // record has no effect.
    const Case cases[] = {
        {"unlocked only", configured, false, Json::object(), {}, {"a"}},
        {"b opens once a is cleared", configured, false, Json::object(), {{"a", 10}}, {"a", "b"}},
        {"saved run on a locked field", configured, true, field("c"), {}, {"a", "c"}},
        {"saved field ignored without the lock", configured, false, field("c"), {}, {"a"}},
        {"everything locked", all_locked, false, Json::object(), {}, {"x"}},
        {"everything locked, saved second", all_locked, true, field("y"), {}, {"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(LobbyRules::visible_fields(c.fields, c.save_locked, c.saved, scores(c.clear_scores))), c.visible);
    }
}

TEST(LobbyRules, BrowsingWrapsAtBothEnds) {
    EXPECT_EQ(LobbyRules::browse(2, 3, +1), 0);
    // Stepping back from 0 must give 2; a bare (0 - 1) % 3 is -1 in C++.
    EXPECT_EQ(LobbyRules::browse(0, 3, -1), 2);
    EXPECT_EQ(LobbyRules::browse(1, 3, +1), 2);
    EXPECT_EQ(LobbyRules::browse(0, 1, +1), 0);
    EXPECT_EQ(LobbyRules::browse(0, 1, -1), 0);
    // With no fields the answer is 0 whatever the index, and the count must not be used as a
    // divisor.
    EXPECT_EQ(LobbyRules::browse(4, 0, +1), 0);
}

TEST(LobbyRules, StartButtonStates) {
    struct Case {
        bool permanent;
        bool field_locked;
        bool permanent_unlocked;
        int64_t permanent_day;
        const char* text;
        bool enabled;
        int icon;
    };
    using K = lm::IconSvg::Kind;
    // In normal mode only the field lock matters: the second row stays locked despite the unlocked
    // endless mode and day 5. In endless mode day 1 offers a start and day 3 a continuation, while
    // a locked mode overrides day 4.
    const Case cases[] = {
        {false, false, false, 1, "开摊出发", true, K::HOME},
        {false, true, true, 5, "此摊位未解锁", false, K::LOCK},
        {true, false, true, 3, "继续经营", true, K::HOME},
        {true, false, true, 1, "开启无限", true, K::HOME},
        {true, true, false, 4, "通关第1关后开启", false, K::LOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LobbyRules::StartButton b =
            LobbyRules::start_button(c.permanent, c.field_locked, c.permanent_unlocked, c.permanent_day);
        EXPECT_EQ(b.text, c.text);
        EXPECT_EQ(b.enabled, c.enabled);
        EXPECT_EQ(b.icon_kind, c.icon);
    }
}

TEST(LobbyRules, FirstModeIsNormalUnlessTheUnlockedEndlessModeWasPlayedLast) {
    struct Case {
        const char* last_played;
        bool run_saved;
        bool permanent_save;
        bool unlocked;
        const char* mode;
    };
    // A locked endless mode always falls back to normal. Once unlocked, either endless name wins
    // even over a saved run. An empty name leaves it to the saves, where endless needs its own
    // save and no saved run; another name, as in "old_street", gives normal despite the endless
    // save.
    const Case cases[] = {
        {"permanent_stall", false, false, true, "permanent"},
        {"permanent", true, false, true, "permanent"},
        {"permanent_stall", false, true, false, "normal"},
        {"", false, true, true, "permanent"},
        {"", true, true, true, "normal"},
        {"old_street", false, true, true, "normal"},
        {"", false, false, true, "normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last_played << " saved " << c.run_saved);
        EXPECT_EQ(LobbyRules::first_mode(c.last_played, c.run_saved, c.permanent_save, c.unlocked), c.mode);
    }
}

TEST(LobbyRules, DesktopSpeaksOfSubsidiesWhereThePortraitLayoutSpeaksOfAdvertisements) {
    struct Case {
        const char* text;
        const char* desktop;
    };
    // Longer phrases have to be matched before the bare word for advertisement: replacing that
    // word first would leave a stray "看" in front of "补贴领取". Text without the word passes through
    // unchanged.
    const Case cases[] = {
        {"看广告 · 免门票", "免门票入场"},
        {"看广告 · 免费进", "免门票进入"},
        {"看广告 · 补签", "补签"},
        {"看广告领取", "补贴领取"},
        {"广告奖励", "补贴奖励"},
        {"开摊出发", "开摊出发"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LobbyRules::pc_presentation_ad_text(c.text, true), c.desktop);
        EXPECT_EQ(LobbyRules::pc_presentation_ad_text(c.text, false), c.text);
    }
}

TEST(LobbyRules, CardTextsFromTheRecord) {
    struct Case {
        const char* name;
        Json record;
        int64_t stamp;
        int64_t stored;
        int lit;
        const char* veil;
    };
    // An absent value and a 0 differ: absent risk lights 1 dot, 0 lights none. Mult 0 is stored as
    // 0 yet stamped as 1, and a text mult counts as absent. Dots are held within 0 to 8, so 12
    // gives 8 and -3 gives 0.
    const Case cases[] = {
        {"built-in", Json{{"mult", 2}, {"risk", 2}}, 2, 2, 2, "需 解锁"},
        {"mult and risk absent", Json::object(), 1, 1, 1, "需 解锁"},
        {"mult 0, risk 0", Json{{"mult", 0}, {"risk", 0}}, 1, 0, 0, "需 解锁"},
        {"risk above the scale", Json{{"risk", 12}, {"unlock", "通关老街口"}}, 1, 1, 8, "需 通关老街口"},
        {"negative risk, text mult", Json{{"risk", -3}, {"mult", "9"}}, 1, 1, 0, "需 解锁"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LobbyRules::win_rate_percent(c.record), c.stamp);
        EXPECT_EQ(LobbyRules::stored_mult(c.record), c.stored);
        EXPECT_EQ(LobbyRules::lit_risk_dots(c.record), c.lit);
        EXPECT_EQ(LobbyRules::locked_veil_text(c.record), c.veil);
    }
    // The score decides whether there is a record at all: with 0 the 6 days are not shown.
    EXPECT_EQ(LobbyRules::history_best_text(0, 6), "—");
    EXPECT_EQ(LobbyRules::history_best_text(1800, 6), "6天");
}

TEST(LobbyRules, LeaderboardAnswersBecomeStatusTexts) {
    struct Case {
        const char* name;
        Json result;
        bool permanent;
        int64_t best;
        const char* message;
    };
    // A skipped answer gets a composed text, whether or not it carries a message; a best of 0
    // drops the score part. The endless board shows the 12 days passed below instead of the score.
    // A failed answer's message is passed on as it is, without the best of 50.
    const Case cases[] = {
        {"the host opened its list", Json{{"ok", true}, {"action", "show"}}, false, 900, ""},
        {"no host, never completed", Json{{"ok", true}, {"skipped", true}, {"message", ""}}, false, 0, "RankA 榜需在抖音打开"},
        {"no host, a best score", Json{{"ok", true}, {"skipped", true}}, false, 2400, "RankA 榜需在抖音打开 · 本机最佳 2400"},
        {"no host, the endless board", Json{{"ok", true}, {"skipped", true}}, true, 0, "无限天数榜需在抖音打开 · 本机最高 12 天"},
        {"no board", Json{{"ok", false}, {"message", "当前摊位没有配置排行榜"}}, false, 0, "当前摊位没有配置排行榜"},
        {"login timed out", Json{{"ok", false}, {"message", "抖音登录超时"}}, false, 50, "抖音登录超时"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LobbyRules::field_rank_message(c.result, c.permanent, "RankA", c.best, 12), c.message);
    }
}

}  // namespace
