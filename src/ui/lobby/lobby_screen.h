// The home screen the main screen routes to between runs: the player chooses a field on its invoice
// card, starts a run there, or continues or abandons the saved one, opens settings and the rules help.
// It never starts a run itself: it asks the main screen through its signals. The screen is a function of
// a few members and is rebuilt whole after every change of them.
//
//   lobby_screen.cpp         members, entering the tree, the layout test and the rebuild, save lock and
//                            visible fields, settings and rules help, top bar, wall and title sign,
//                            the status bubble, the placement helpers
//   lobby_screen_fields.cpp  field selection: lock rule, browsing, portrait carousel, desktop level
//                            select, the card display and the history-best entry
//   lobby_screen_card.cpp    the field card invoice: panel, header, calendar badge, rows, locked veil
//   lobby_screen_dock.cpp    the start dock, run requests, button decorations, abandon confirmation
//   lobby_screen_assets.cpp  the pictures cached for the process and their warm-up
//   lobby_screen_menu.cpp    the desktop main menu: rows, wishlist, notice and version, quit confirmation
//   lobby_screen_permanent.cpp  the endless mode: mode switch, endless board and its start
//   lobby_screen_daily.cpp   the daily sign-in: its state by date, side entry, modal, claim and repair
//   lobby_screen_sidebar.cpp the host sidebar reward: side entry, modal, navigation and the paid return
//   lobby_screen_milestones.cpp the endless milestones: the board's reward row, the reward modal, claim all
//   lobby_screen_guide.cpp      the endless-mode onboarding guide: target, spotlight, hand and card
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/core/rect2f.h"
#include "engine/platform/content_scale.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/texture.h"
#include "ui/lobby/lobby_rules.h"
#include "ui/visual/paper_style.h"

namespace lm {

struct LobbyScreenOptions {
    // Script runs lay the lobby out as a window of their size would, also without a display.
    bool layout_follows_viewport = false;
    // Ends the game as closing the window does; none: the current app's quit.
    std::function<void()> quit_game;
};

class LobbyScreen : public eng::Control {
public:
    static constexpr const char* START_BUTTON_NAME = "LobbyStartButton";
    static constexpr const char* CONTINUE_BUTTON_NAME = "LobbyContinueButton";
    static constexpr const char* ABANDON_BUTTON_NAME = "LobbyAbandonButton";
    static constexpr const char* MODE_NORMAL = LobbyRules::MODE_NORMAL;
    static constexpr const char* MODE_PERMANENT = LobbyRules::MODE_PERMANENT;
    static constexpr float PC_LOBBY_TOP_MARGIN = 16;
    static constexpr const char* SETTINGS_ICON_PATH = "assets/ui/icons/settings.png";

    // Drawing order of the lobby's direct children.
    static constexpr int LAYER_WALL = -20;
    static constexpr int LAYER_CONTENT = 1;
    static constexpr int LAYER_TITLE = 2;
    static constexpr int LAYER_MENU_NOTICE = 9;
    static constexpr int LAYER_MENU_TITLE = 10;
    static constexpr int LAYER_MENU_ROWS = 12;
    static constexpr int LAYER_SIDEBAR_ENTRY = 30;
    static constexpr int LAYER_DAILY_ENTRY = 32;
    static constexpr int LAYER_TOP_BAR = 40;
    static constexpr int LAYER_BACK_TO_MENU = 44;
    static constexpr int LAYER_MODAL = 80;
    static constexpr int LAYER_QUIT_CONFIRM = 90;
    static constexpr int LAYER_PERMANENT_REWARD = 180;
    static constexpr int LAYER_HELP_POPUP = 190;
    static constexpr int LAYER_SETTINGS = 200;
    static constexpr int LAYER_STATUS = 220;
    static constexpr int LAYER_PERMANENT_GUIDE = 240;

    // The desktop main menu. The endless row needs this and the endless-mode switch.
    static constexpr bool PC_MAIN_MENU_INFINITE_ENTRY_VISIBLE = false;
    // The full game's store page the wishlist row opens (a build setting; empty: none configured).
    static const char* const FULL_GAME_STEAM_STORE_URL;
    static constexpr const char* PC_MAIN_MENU_VERSION_TEXT = "v1.0.0 · PC DEMO";
    static constexpr float PC_MAIN_MENU_COLUMN_WIDTH = 420;
    static constexpr float PC_MENU_PRIMARY_ROW_HEIGHT = 76;
    static constexpr float PC_MENU_SECONDARY_ROW_HEIGHT = 50;

    // The size the desktop layouts are laid out for.
    static constexpr eng::Vec2f PC_DESIGN_SIZE{eng::ContentScale::DESIGN_WIDTH, eng::ContentScale::DESIGN_HEIGHT};
    // The field card and the desktop level select.
    static constexpr eng::Vec2f LOBBY_INVOICE_CARD_SIZE{455, 520};
    static constexpr float LOBBY_INVOICE_FIELD_TILT = -1.35f;
    static constexpr float LOBBY_INVOICE_PERMANENT_TILT = 1.05f;
    static constexpr float PC_LEVEL_SELECT_CARD_SCALE = 0.96f;
    static constexpr float PC_LEVEL_SELECT_TOP = 56;
    static constexpr float PC_LEVEL_SELECT_BOTTOM = 690;
    static constexpr eng::Vec2f PC_LEVEL_SELECT_CTA_SIZE{440, 62};
    static constexpr eng::Vec2f PC_LEVEL_SELECT_SECONDARY_CTA_SIZE{440, 48};
    // The writable area of the level board picture.
    static constexpr float BOARD_MARGIN_LEFT = 48, BOARD_MARGIN_RIGHT = 38, BOARD_MARGIN_TOP = 66,
                           BOARD_MARGIN_BOTTOM = 28;
    // Room the portrait page gives the title sign or note.
    static constexpr float PORTRAIT_TITLE_HEIGHT = 150;
    // Arrows while a run is saved.
    static constexpr float LOCKED_ARROW_ALPHA = 0.35f;

    // The status bubble: it rises 34 px over 1.35 s, stays opaque 0.65 s, then fades over 0.75 s.
    static constexpr float STATUS_RISE = 34;
    static constexpr double STATUS_RISE_SECONDS = 1.35;
    static constexpr double STATUS_HOLD_SECONDS = 0.65;
    static constexpr double STATUS_FADE_SECONDS = 0.75;

    explicit LobbyScreen(LobbyScreenOptions options = {});
    const char* class_name() const override { return "LobbyScreen"; }

    // ---- Signals to the main screen ------------------------------------------------------------------
    // A start on the shown field: a copy of its record with "entry_paid_diamonds" 0 and "entry_waived"
    // false.
    eng::Signal<const eng::Json&> start_run_requested;
    eng::Signal<> permanent_run_requested;
    eng::Signal<> continue_run_requested;
    // Sent at the end of the frame after the local progress was deleted from the settings, when no run
    // is saved and the tutorial is not completed.
    eng::Signal<> local_progress_reset_requested;
    // "codex", "endings" or "cg".
    eng::Signal<const std::string&> pc_meta_screen_requested;

    // ---- What the main screen and tests read -----------------------------------------------------
    // One message at a time in the floating bubble; an empty text shows nothing.
    void show_status(const std::string& text) { _show_status(text); }
    // The text of the bubble on screen ("" without one).
    std::string status_text() const;
    // ---- Pictures, loaded once per process and kept (the loading screen warms them) ----------------
    static constexpr const char* WALL_BACKGROUND_PATH = "assets/ui/lobby_scene/lobby_wall_background.png";
    static constexpr const char* LEVEL_BOARD_PATH = "assets/ui/lobby_scene/level_info_board_container.png";
    static constexpr const char* SIDEBAR_REWARD_ICON_PATH = "assets/ui/sidebar/sidebar_reward_icon.png";
    static constexpr const char* SIDEBAR_GUIDE_PATH = "assets/ui/sidebar/sidebar_guide.png";
    static constexpr const char* DAILY_SIGN_ICON_PATH = "assets/ui/sidebar/sign_in_daily.png";
    // Each getter loads its picture on first use; a missing file answers an empty picture for the
    // rest of the process.
    static eng::Texture lobby_wall_background_texture();
    // The sign of the current language: "zh_CN", "zh_TW" or "en".
    static eng::Texture lobby_title_sign_texture();
    static eng::Texture lobby_level_board_texture();
    static eng::Texture sidebar_reward_icon_texture();
    static eng::Texture sidebar_guide_texture();
    static eng::Texture daily_sign_icon_texture();
    static std::string title_sign_locale_key(const std::string& locale);
    static std::string title_sign_path(const std::string& locale_key);
    using WarmupProgress = std::function<void(int64_t done, int64_t total, const std::string& label)>;
    // Loads the pictures above step by step (five, six with the daily sign-in on), reporting each; once
    // the frame budget is spent it waits a frame after every step but the last.
    static eng::Task<void> preload_lobby_assets_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {});
    // The resources of that warm-up, in its order, for a decode started ahead of it.
    static std::vector<std::string> warm_up_picture_paths();
    // The pictures the desktop main menu and the level select draw first (the loaded ones only).
    static std::vector<eng::Texture> first_drawn_pictures();
    // Makes their drawing surfaces on a worker and hands them to the shared surface cache, so the first
    // draw converts none; a picture replaced meanwhile is left to its draw. Frames go on while it works.
    static eng::Task<void> warm_first_drawn_surfaces_async();
    // The font sizes the desktop main menu and the level select lay out, in their order of first use,
    // for their fonts to be loaded ahead of the build.
    static std::vector<int> warm_up_font_sizes();
    static void reset_asset_caches_for_tests();
    // The top bar's settings picture, loaded once (null when missing).
    static const eng::Texture& settings_icon_texture();
    // The record a start on the configured default field sends.
    static eng::Json start_request_field();
    // The record a start sends for a field: a deep copy with the two entry keys.
    static eng::Json run_request_for(const eng::Json& field);

    eng::Button* start_button() const { return eng::alive(_start_button); }
    eng::Button* continue_button() const { return eng::alive(_continue_button); }
    const std::vector<eng::Json>& fields() const { return _fields; }
    int64_t selected_index() const { return _selected_index; }
    const std::string& lobby_mode() const { return _lobby_mode; }
    bool abandon_modal_open() const { return _abandon_modal_open; }
    LobbyRules::Layout current_layout() const;

    // ---- Presses (buttons call these; tests may too) ---------------------------------------------------
    void _on_prev_field();
    void _on_next_field();
    void _on_start_pressed();
    void _on_continue_pressed();
    void _on_abandon_pressed();
    void _close_abandon_modal();
    void _confirm_abandon();
    void _on_settings_pressed();
    void _open_tutorial_help_popup();
    // Opens the host's leaderboard of the field, or says in the bubble why it cannot; one request at a
    // time.
    void _on_field_rank_pressed(const eng::Json& field);
    // The settings popup deleted the local saves.
    void _on_save_deleted();

    // ---- Desktop main menu -------------------------------------------------------------------------
    void _on_pc_start_menu_pressed();
    void _on_pc_permanent_menu_pressed();
    void _on_pc_meta_button_pressed(const std::string& screen_id);
    void _on_pc_rank_menu_pressed();
    void _on_pc_quit_menu_pressed();
    void _on_pc_wishlist_menu_pressed();
    void _on_pc_back_to_main_menu_pressed();
    void _close_pc_quit_confirm();
    void _confirm_pc_quit();
    bool pc_quit_confirm_open() const { return eng::alive(_pc_quit_confirm_overlay) != nullptr; }

    // ---- Endless mode ------------------------------------------------------------------------------
    void _select_lobby_mode(const std::string& mode);
    void _on_locked_permanent_segment_pressed();
    bool _permanent_switch_red_dot_visible() const;
    void _on_permanent_start_pressed();
    void _on_permanent_rank_pressed();

    // ---- Side entries --------------------------------------------------------------------------------
    // Slot 0 holds the sidebar reward entry, slot 1 the daily sign-in entry.
    static constexpr float SIDE_ENTRY_WIDTH = 92;
    static constexpr float SIDE_ENTRY_HEIGHT = 116;
    static constexpr float SIDE_ENTRY_GAP = 10;
    static constexpr float SIDE_ENTRY_LEFT = 8;
    static constexpr float SIDE_ENTRY_TOP_OFFSET = 190;
    // The paper slip along an entry's bottom that carries its name and state.
    static constexpr float SIDE_ENTRY_SLIP_HEIGHT = 50;
    // Places a side entry at its slot: down the right edge on the desktop, down the left in portrait.
    void _place_side_entry(eng::Control& slot, int index, const eng::Vec2f& slot_size) const;
    // A pill or round patch with a 2 px border that takes no input.
    static std::unique_ptr<eng::Control> _round_patch(const char* name, const eng::Color& fill, const eng::Color& border);
    // The small red circle that says something waits on the parent, added under that name with its
    // top-right corner at `corner` from the parent's top-right corner.
    static eng::Control& _add_red_dot(eng::Control& parent, const char* name, const eng::Color& rim, eng::Vec2f corner);

    // ---- Daily sign-in (inert while the save service's switch is off) ---------------------------------
    static constexpr double DAILY_MODAL_DIAMOND_SCALE = 1.5;
    static constexpr const char* DAILY_CLAIM_BUTTON_NAME = "_daily_claim_button";
    static constexpr const char* DAILY_REPAIR_BUTTON_NAME = "_daily_repair_button";
    // The modal's buttons accept presses this long after it opened.
    static constexpr double DAILY_MODAL_ARM_SECONDS = 0.16;
    struct DailyRewardParts {
        int64_t base_reward = 0;
        int64_t streak_bonus = 0;
        int64_t reward = 0;
    };
    // Computed afresh from the stored claim and today's local date; all 0 and false while switched off.
    struct DailyLoginState {
        int64_t day_index = 0;
        int64_t streak_count = 0;
        int64_t next_streak_count = 0;
        int64_t base_reward = 0, streak_bonus = 0, reward = 0;
        bool claimable = false;
        bool broken_streak = false;
        bool repair_available = false;
        int64_t repair_next_streak_count = 0;
        int64_t repair_reward = 0;
        int64_t permanent_gold_reward = 0;
        int64_t repair_permanent_gold_reward = 0;
    };
    DailyLoginState _daily_login_state() const;
    static DailyRewardParts _daily_login_reward_parts(int64_t streak_count);
    bool _daily_login_has_pending() const;
    void _show_daily_if_claimable();
    void _open_daily_modal();
    void _close_daily_modal();
    void _claim_daily_reward();
    void _repair_daily_login_streak();
    static std::unique_ptr<eng::TextureRect> _daily_modal_diamond_icon(int base_size);
    bool daily_modal_open() const { return _daily_modal_open; }
    bool daily_modal_input_armed() const { return _daily_modal_input_armed; }

    // ---- Host sidebar reward -------------------------------------------------------------------------
    static constexpr const char* SIDEBAR_REWARD_ID = "douyin_sidebar_reward";
    static constexpr const char* SIDEBAR_REWARD_SOURCE = "armed_sidebar_return";
    static constexpr int64_t SIDEBAR_REWARD_DIAMONDS = 100;
    // No layout builds the entry; the modal opens only from it.
    void _build_sidebar_entry();
    void _open_sidebar_modal();
    void _close_sidebar_modal();
    void _on_sidebar_navigate_pressed();
    void _arm_sidebar_reward_return() { _sidebar_reward_return_armed = true; }
    void _on_sidebar_returned(const eng::Json& info);
    // Judges one return after a navigation; true when the reward was paid.
    bool _try_claim_sidebar_reward(const eng::Json& info);
    static bool _can_claim_sidebar_reward_on_current_platform();
    static bool _sidebar_reward_claim_is_verified();
    static bool _sidebar_reward_claimed_for_display();
    bool sidebar_modal_open() const { return _sidebar_modal_open; }
    bool sidebar_reward_return_armed() const { return _sidebar_reward_return_armed; }

    // ---- Endless milestones --------------------------------------------------------------------------
    bool permanent_reward_modal_open() const { return _permanent_reward_modal_open; }
    void _open_permanent_reward_modal();
    void _close_permanent_reward_modal();
    // Pays every claimable milestone at once and says what it paid.
    void _claim_all_permanent_rewards();
    // The diamonds of the claimable milestones (0 with the milestone rewards off).
    int64_t _permanent_unclaimed_reward_total() const;

    // ---- Endless-mode onboarding guide ---------------------------------------------------------------
    static constexpr float PERMANENT_GUIDE_CARD_WIDTH = 320;
    static constexpr const char* PERMANENT_GUIDE_NAME = "PermanentOnboardingGuide";
    eng::Control* permanent_guide_overlay() const { return eng::alive(_permanent_guide_overlay); }
    // While the onboarding is pending, dims the lobby but for the control the player should press next.
    void _mount_permanent_onboarding_guide_if_needed();
    // Guide geometry in the lobby's coordinates for a lobby of the given size: the hole around the target,
    // the hand's top left beside the hole, the card's top left beside the hand.
    static eng::Rect2f _permanent_guide_hole_rect(const eng::Rect2f& target_rect, const eng::Vec2f& lobby_size);
    static eng::Vec2f _permanent_guide_hand_position(const eng::Rect2f& hole, float hand_size,
                                                     const eng::Vec2f& lobby_size);
    static eng::Vec2f _permanent_guide_card_position(const eng::Vec2f& hand_position, const eng::Vec2f& card_min_size,
                                                     const eng::Vec2f& lobby_size, float top_safe_margin);
    // The first visible control of exactly that name, depth first, the root before its children.
    static eng::Control* _find_lobby_control_by_name(eng::Node* root, std::string_view name);

    // ---- Frame operations the lobby's parts share ----------------------------------------------------
    void _create_layout();
    // Rebuilds the page when the window crosses between the desktop and the portrait layouts.
    void _on_resized();
    void _show_status(const std::string& text);
    bool _is_pc_landscape_viewport() const;
    float _lobby_top_y() const;
    std::string _pc_presentation_ad_text(const std::string& text) const;
    bool _is_field_locked(const eng::Json& field) const;
    static bool _is_leaderboard_visible();
    static bool _is_settings_entry_visible();
    // Places a control in the lobby's coordinates; right above 0 is an x coordinate, 0 or less is
    // measured back from the lobby's right edge, so the control stretches with the lobby.
    void _place(eng::Control& control, float left, float top, float right, float bottom) const;
    // Anchors as fractions of the parent (left, top, right, bottom) and the offsets from them.
    struct Pin {
        float anchor_left, anchor_top, anchor_right, anchor_bottom;
        float left, top, right, bottom;
    };
    static void _pin(eng::Control& control, const Pin& pin);
    // Renames each child "__freeing_…", hides it and frees it at the end of the frame.
    static void _clear_children(eng::Node& node);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    // ---- State refreshes ---------------------------------------------------------------------------
    void _refresh_save_lock();
    void _refresh_visible_lobby_fields();
    void _resolve_initial_selection();
    void _resolve_initial_lobby_mode();
    const eng::Json& _shown_field() const;

    // ---- Frame pieces ------------------------------------------------------------------------------
    void _build_lobby_scene_background();
    void _build_title_note();
    float _portrait_title_top() const;
    void _build_top_bar();
    void _on_locale_changed();
    void _on_permanent_gold_changed(int64_t gold);
    void _finish_floating_status(eng::ObjectId bubble);

    // ---- Field selection ---------------------------------------------------------------------------
    void _build_field_carousel();
    void _build_pc_level_select_layout();
    std::unique_ptr<eng::Control> _build_pc_level_info_section();
    std::unique_ptr<eng::Control> _make_pc_level_card_display(std::unique_ptr<eng::Control> card,
                                                              const std::string& public_name);
    std::unique_ptr<eng::Button> _make_field_arrow(bool next, const std::string& name);
    // The leaderboard button of the shown field over the card's lower right corner (at the given point).
    void _add_field_rank_entry(const eng::Json& field, const eng::Vec2f& card_corner);
    static eng::Task<> _open_field_rank(eng::WeakRef<LobbyScreen> self, eng::Json field);
    std::unique_ptr<eng::Button> _build_history_best_entry(const std::string& value_text,
                                                           const std::string& node_name,
                                                           std::function<void()> action = {});

    // ---- The field card ----------------------------------------------------------------------------
    std::unique_ptr<eng::Control> _build_field_card(const eng::Json& field);
    std::unique_ptr<eng::Control> _build_field_card_header(const eng::Json& field);
    std::unique_ptr<eng::Control> _make_lobby_invoice_panel(std::unique_ptr<eng::Control> content, int tone,
                                                            const eng::Vec2f& minimum_size, float tilt_deg);
    std::unique_ptr<eng::Control> _build_lobby_invoice_header(const std::string& title_text,
                                                              const std::string& title_node_name,
                                                              const std::string& stamp_text,
                                                              const std::string& stamp_node_name,
                                                              const eng::Color& stamp_color);
    std::unique_ptr<eng::Control> _build_lobby_invoice_calendar_badge(int64_t day, const std::string& node_name);
    void _attach_lobby_invoice_calendar_badge(eng::Control& card, std::unique_ptr<eng::Control> badge);
    static eng::Control* _lobby_invoice_tilt_holder(eng::Control& card);
    void _add_lobby_invoice_locked_overlay(eng::Control& card, const eng::Json& field);
    std::unique_ptr<eng::HBoxContainer> _field_invoice_row(const std::string& label_text,
                                                           std::unique_ptr<eng::Control> value_node);
    std::unique_ptr<eng::HBoxContainer> _field_invoice_total_row(const std::string& label_text, int64_t value);
    std::unique_ptr<eng::HBoxContainer> _field_risk_invoice_value(const eng::Json& field);
    std::unique_ptr<eng::HBoxContainer> _invoice_plain_value(const std::string& text, int font_size = 27,
                                                             const eng::Color& font_color = PaperStyle::INK);
    std::unique_ptr<eng::Control> _invoice_hairline(bool heavy);

    // ---- The start dock ----------------------------------------------------------------------------
    void _build_start_dock();
    std::unique_ptr<eng::VBoxContainer> _build_pc_centered_start_dock();
    std::unique_ptr<eng::VBoxContainer> _make_start_dock(const eng::Vec2f& primary_size,
                                                         const eng::Vec2f& secondary_size, int primary_font,
                                                         int secondary_font);
    void _refresh_start_area();
    void _set_start_button_icon(int kind_id);
    void _build_abandon_modal();
    // A confirmation over the lobby: title, body, a keep and a confirm button; the corner close keeps.
    struct ConfirmChoice {
        std::string text;
        std::string name;
        std::function<void()> action;
    };
    struct ConfirmPopup {
        int layer;
        int tone;
        float anchors[4];  // left, top, right, bottom
        std::string overlay_name, card_name, title, body, row_name;
        ConfirmChoice keep, confirm;
    };
    eng::Control* _add_confirm_popup(const ConfirmPopup& popup);

    // ---- Desktop main menu -------------------------------------------------------------------------
    void _build_pc_main_menu();
    void _build_pc_back_to_main_menu_button();
    std::unique_ptr<eng::Button> _pc_main_menu_row(const std::string& label, const std::string& second_line,
                                                   int icon_kind, int tone, bool primary,
                                                   std::function<void()> action);
    static eng::StyleBox _pc_menu_row_box(int tone, bool pressed);
    static eng::StyleBox _pc_menu_icon_chip_box();
    static eng::StyleBox _pc_menu_tag_box(int tone);
    std::unique_ptr<eng::Control> _build_pc_announcement_bar();
    void _build_pc_quit_confirm();
    static bool _is_public_surface_on(const std::string& key);

    // ---- Endless mode ------------------------------------------------------------------------------
    std::unique_ptr<eng::Control> _build_lobby_mode_switch();
    std::unique_ptr<eng::Button> _make_lobby_mode_segment(const std::string& text, const std::string& mode,
                                                          bool locked);
    std::unique_ptr<eng::Control> _build_permanent_board();
    std::unique_ptr<eng::Control> _build_permanent_card_header();
    std::unique_ptr<eng::Control> _permanent_locked_body();
    void _build_permanent_board_area();
    void _build_lobby_mode_switch_holder();
    eng::Json _permanent_field_record() const;
    void _add_permanent_rank_entry(const eng::Vec2f& card_corner);

    // ---- Daily sign-in and the sidebar reward ----------------------------------------------------------
    void _build_daily_sign_in_entry();
    // A side entry without a background of its own: its picture above, its lines on a paper slip below.
    std::unique_ptr<eng::Button> _make_side_entry(const char* name, int layer, const eng::Texture& icon,
                                                  const char* icon_name, int icon_size,
                                                  std::unique_ptr<eng::Control> lines);
    void _build_daily_modal();
    void _arm_daily_modal_actions_later(int64_t arm_token);
    static eng::Task<> _await_daily_repair_ad(eng::WeakRef<LobbyScreen> self, DailyLoginState state,
                                              std::string placement_name);
    // After a paid claim or repair: closes the modal and says what was paid.
    void _finish_daily_claim(int64_t streak, int64_t diamonds, int64_t gold, bool repaired);
    void _build_sidebar_modal();

    // ---- Endless milestones and the onboarding guide -------------------------------------------------
    static bool _permanent_milestones_on();
    std::unique_ptr<eng::Control> _permanent_reward_action_row(int64_t highest_day);
    void _build_permanent_reward_modal();
    std::unique_ptr<eng::Control> _build_permanent_reward_summary();
    std::unique_ptr<eng::Control> _build_permanent_onboarding_guide(const std::string& title, const std::string& body,
                                                                    const eng::Rect2f& target_rect);
    // Mounts the guide at the end of this frame, or of the next one when the target had no size yet.
    void _queue_permanent_guide_mount(bool next_frame);
    static eng::Task<> _mount_permanent_guide_next_frame(eng::WeakRef<LobbyScreen> self);

public:
    // Button decorations: a lead icon near the left edge (a negative kind removes it; the same kind
    // keeps the icon there), and the advertisement tag (never in the desktop layouts).
    static void _attach_button_lead_icon(eng::Button* button, const std::string& child_name, int kind_id,
                                         int icon_size);
    void _attach_ad_badge(eng::Button* button, bool visible) const;

private:
    LobbyScreenOptions _options;

    // Kept across rebuilds.
    std::vector<eng::Json> _fields;
    int64_t _selected_index = 1;
    std::string _lobby_mode = MODE_NORMAL;
    bool _save_locked = false;
    eng::Json _saved_field = eng::Json::object();
    bool _pc_main_menu_active = false;
    bool _abandon_modal_open = false;
    bool _permanent_reward_modal_open = false;
    bool _permanent_guide_mount_queued = false;
    bool _rank_opening = false;
    bool _entered = false;
    // The layout family (desktop or portrait) the page was built for; a resize across it rebuilds at the
    // end of the frame.
    bool _built_pc_landscape = false;
    bool _layout_rebuild_queued = false;
    // Where the portrait carousel leaves room for the dock.
    float _portrait_dock_top = 0;
    // The daily sign-in modal; raising the token cancels a pending arming.
    bool _daily_modal_open = false;
    bool _daily_modal_input_armed = false;
    int64_t _daily_modal_arm_token = 0;
    // The sidebar modal, and a navigation from it waiting for the player's return (never saved).
    bool _sidebar_modal_open = false;
    bool _sidebar_reward_return_armed = false;

    // The controls of the latest build.
    eng::WeakRef<eng::Label> _wallet_label;
    eng::WeakRef<eng::Control> _tutorial_help_popup;
    eng::WeakRef<eng::Control> _floating_status;
    eng::WeakRef<eng::Label> _floating_status_label;
    eng::WeakRef<eng::Button> _prev_arrow;
    eng::WeakRef<eng::Button> _next_arrow;
    eng::WeakRef<eng::Button> _start_button;
    eng::WeakRef<eng::Button> _continue_button;
    eng::WeakRef<eng::Control> _pc_quit_confirm_overlay;
    eng::WeakRef<eng::Control> _permanent_guide_overlay;
};

}  // namespace lm
