/*
 * Turns plain values and JSON field records into lobby decisions, keeping no state between calls.
 * Clear scores come in through a callback, so the lock test needs no save service, and
 * visible_fields builds on that same test. The remaining functions map flags, scores and record
 * entries to a layout, a mode, a button or a text, with absent entries replaced by defaults.
 */
#include "ui/lobby/lobby_rules.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "systems/runtime/permanent_mode_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/visual/icon_svg.h"

namespace lm {

using eng::Json;
using eng::JsonReader;

namespace {

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement containing the searched words
    // is not matched again. The searched text must not be empty.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace

bool LobbyRules::is_pc_landscape(const eng::Vec2f& viewport, bool headless) {
    if (headless) return false;
    if (viewport.x < PC_LANDSCAPE_MIN_WIDTH) return false;
    // Strictly wider than high: 1000 by 999 is desktop, 1000 by 1000 is portrait.
    return viewport.x > viewport.y;
}

LobbyRules::Layout LobbyRules::layout_for(bool pc_landscape, bool main_menu_active) {
    if (!pc_landscape) return Layout::PORTRAIT_CAROUSEL;
    return main_menu_active ? Layout::PC_MAIN_MENU : Layout::PC_LEVEL_SELECT;
}

bool LobbyRules::is_field_locked(const Json& field, const ClearScore& clear_score) {
    if (!JsonReader::read_bool(field, "locked", false)) return false;
    const std::string unlock_id = RuleFile::value_text(field, "unlock_field_id");
    // A locked record that names no unlocking field has no way to open.
    if (unlock_id.empty()) return true;
    // An unset callback counts as no clear, so the field stays locked.
    return !(clear_score && clear_score(unlock_id) > 0);
}

std::vector<Json> LobbyRules::visible_fields(const std::vector<Json>& configured, bool save_locked,
                                             const Json& saved_field, const ClearScore& clear_score) {
    const std::string saved_id = save_locked ? RuleFile::value_text(saved_field, "id") : std::string();
    std::vector<Json> offered;
    for (const Json& field : configured) {
        // The empty check keeps records without an id from matching when no run is saved.
        const bool saved = !saved_id.empty() && RuleFile::value_text(field, "id") == saved_id;
        if (saved || !is_field_locked(field, clear_score)) offered.push_back(field);
    }
    if (offered.empty() && !configured.empty()) offered.push_back(configured.front());
    return offered;
}

std::string LobbyRules::first_mode(const std::string& last_played_field_id, bool run_saved, bool has_permanent_save,
                                   bool permanent_unlocked) {
    if (!permanent_unlocked) return MODE_NORMAL;
    if (last_played_field_id == PermanentModeConfig::FIELD_ID || last_played_field_id == PermanentModeConfig::MODE_ID) {
        return MODE_PERMANENT;
    }
    // Reached when neither a normal run nor a last played id points elsewhere, so the endless save
    // alone decides.
    if (!run_saved && last_played_field_id.empty() && has_permanent_save) return MODE_PERMANENT;
    return MODE_NORMAL;
}

int64_t LobbyRules::browse(int64_t index, int64_t count, int step) {
    if (count <= 0) return 0;
    // With 5 entries, a step of -1 from index 0 gives 4, and +1 from 4 gives 0.
    return eng::posmod(index + step, count);
}

LobbyRules::StartButton LobbyRules::start_button(bool permanent_mode, bool field_locked, bool permanent_unlocked,
                                                 int64_t permanent_current_day) {
    if (!permanent_mode) {
        if (field_locked) return {"此摊位未解锁", false, IconSvg::Kind::LOCK};
        return {"开摊出发", true, IconSvg::Kind::HOME};
    }
    if (!permanent_unlocked) return {PermanentModeConfig::UNLOCK_COPY, false, IconSvg::Kind::LOCK};
    // Day 1 or lower still reads as a fresh start; from day 2 on the button offers to continue.
    if (permanent_current_day > 1) return {"继续经营", true, IconSvg::Kind::HOME};
    return {"开启无限", true, IconSvg::Kind::HOME};
}

std::string LobbyRules::pc_presentation_ad_text(const std::string& text, bool pc_landscape) {
    if (!pc_landscape) return text;
    // The words matched and put in are pieces of shown texts, never shown alone.
    const std::string ticket_ad = "看广告 · 免门票";  // l10n:skip
    const std::string entry_ad = "看广告 · 免费进";   // l10n:skip
    if (text == ticket_ad) return "免门票入场";
    if (text == entry_ad) return "免门票进入";
    // The longest phrase goes first: "看广告 · 双倍" becomes "双倍", whereas replacing "看广告" first would
    // leave "补贴 · 双倍". The bare "广告" comes last, or "看广告" would turn into "看补贴".
    std::string out = replace_all(text, "看广告 · ", "");  // l10n:skip
    out = replace_all(out, "看广告", "补贴");             // l10n:skip
    return replace_all(out, "广告", "补贴");              // l10n:skip
}

int64_t LobbyRules::win_rate_percent(const Json& field) {
    // A stored 0 shows as 1 here, while stored_mult passes the 0 on.
    return std::max<int64_t>(1, JsonReader::read_int(field, "mult", 1));
}

int64_t LobbyRules::stored_mult(const Json& field) { return JsonReader::read_int(field, "mult", 1); }

int LobbyRules::lit_risk_dots(const Json& field) {
    // A risk of 12 lights 8 dots and -3 lights none.
    return static_cast<int>(eng::clampi(JsonReader::read_int(field, "risk", 1), 0, FIELD_RISK_MAX));
}

std::string LobbyRules::locked_veil_text(const Json& field) {
    std::string unlock = RuleFile::value_text(field, "unlock");
    if (unlock.empty()) unlock = "解锁";
    return eng::Log::format("需 %s", unlock.c_str());
}

std::string LobbyRules::field_rank_message(const Json& result, bool permanent_field, const std::string& board_id,
                                           int64_t best_score, int64_t highest_permanent_day) {
    // A skipped request counts as not shown even when it is ok, so it goes on to the explaining
    // texts.
    if (JsonReader::read_bool(result, "ok", false) && !JsonReader::read_bool(result, "skipped", false)) return "";
    const std::string message = JsonReader::read_string(result, "message", "");
    if (!message.empty()) return message;
    if (permanent_field) {
        return eng::Log::format("无限天数榜需在抖音打开 · 本机最高 %lld 天", eng::lld(highest_permanent_day));
    }
    if (best_score > 0) {
        return eng::Log::format("%s 榜需在抖音打开 · 本机最佳 %lld", board_id.c_str(), eng::lld(best_score));
    }
    return eng::Log::format("%s 榜需在抖音打开", board_id.c_str());
}

std::string LobbyRules::history_best_text(int64_t best_score, int64_t max_days) {
    // The score merely tells whether the field was completed; the text shows the days, so a score
    // of 5000 with 30 days gives "30天".
    if (best_score <= 0) return "—";
    return eng::Log::format("%lld天", eng::lld(max_days));
}

}  // namespace lm
