// The lobby's decisions that need no screen: which of its three layouts a viewport gets, which fields
// are locked and offered, the first lobby mode, browsing, what the start button says, and the texts a
// field card derives from its record. LobbyScreen asks these at every rebuild; tests drive them as tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"

namespace lm {

class LobbyRules {
public:
    LobbyRules() = delete;

    static constexpr const char* MODE_NORMAL = "normal";
    static constexpr const char* MODE_PERMANENT = "permanent";
    // Smallest viewport width of the desktop layouts.
    static constexpr float PC_LANDSCAPE_MIN_WIDTH = 1000;
    // Dots of the risk scale on a field card.
    static constexpr int FIELD_RISK_MAX = 8;

    enum class Layout { PC_MAIN_MENU, PC_LEVEL_SELECT, PORTRAIT_CAROUSEL };

    // A display-less run is portrait; otherwise at least 1000 wide and wider than high.
    static bool is_pc_landscape(const eng::Vec2f& viewport, bool headless);
    static Layout layout_for(bool pc_landscape, bool main_menu_active);

    // The best final score of a completed run on a field id (0 when never completed).
    using ClearScore = std::function<int64_t(const std::string& field_id)>;
    // Unlocked unless "locked" is true; a locked record opens only through a clear score above 0 of the
    // field its "unlock_field_id" names.
    static bool is_field_locked(const eng::Json& field, const ClearScore& clear_score);
    // The fields the lobby offers, in configuration order: the saved run's field while a run is saved,
    // every unlocked field, and the first configured field alone when none of them qualifies.
    static std::vector<eng::Json> visible_fields(const std::vector<eng::Json>& configured, bool save_locked,
                                                 const eng::Json& saved_field, const ClearScore& clear_score);
    // MODE_PERMANENT when the endless mode is unlocked and the last played id names it, or nothing was
    // saved or played and an endless save exists; else MODE_NORMAL.
    static std::string first_mode(const std::string& last_played_field_id, bool run_saved, bool has_permanent_save,
                                  bool permanent_unlocked);
    // The index one step (+1 or -1) from index, wrapping at both ends; 0 for an empty list.
    static int64_t browse(int64_t index, int64_t count, int step);

    struct StartButton {
        std::string text;
        bool enabled = true;
        int icon_kind = 0;  // an IconSvg kind
    };
    static StartButton start_button(bool permanent_mode, bool field_locked, bool permanent_unlocked,
                                    int64_t permanent_current_day);

    // The desktop layouts speak of subsidies where the portrait one speaks of advertisements.
    static std::string pc_presentation_ad_text(const std::string& text, bool pc_landscape);
    // The multiplier a card's stamp shows: the record's whole "mult", at least 1 (1 when absent).
    static int64_t win_rate_percent(const eng::Json& field);
    // "mult" as stored (1 when absent), for the risk row.
    static int64_t stored_mult(const eng::Json& field);
    // Lit risk dots: "risk" (1 when absent) held to 0..FIELD_RISK_MAX.
    static int lit_risk_dots(const eng::Json& field);
    // "需 …" with the record's "unlock", or "解锁" when it has none.
    static std::string locked_veil_text(const eng::Json& field);
    // What the status bubble says after a leaderboard request: nothing when the host opened its list,
    // else the result's own message, else where the list can be seen and the local best.
    static std::string field_rank_message(const eng::Json& result, bool permanent_field, const std::string& board_id,
                                          int64_t best_score, int64_t highest_permanent_day);
    // "%d天" with the field's days once its best score is above 0, else "—".
    static std::string history_best_text(int64_t best_score, int64_t max_days);
};

}  // namespace lm
