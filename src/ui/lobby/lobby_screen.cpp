// Members, entering the tree, the layout test and the rebuild, save lock and visible fields, the top
// bar, wall and title sign, the status bubble and the placement helpers.
#include "ui/lobby/lobby_screen.h"

#include <algorithm>

#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "engine/core/object_db.h"
#include "engine/core/service_registry.h"
#include "engine/platform/os.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/tween.h"
#include "platform/platform_service.h"
#include "services/build_profile_switches.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "ui/modals/settings_modal.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

// Put before the name of a node queued for deletion, so that a lookup by name finds its
// replacement and not the node on its way out.
constexpr const char* FREEING_PREFIX = "__freeing_";
// Room the portrait top bar leaves at its right for the host's own menu button.
constexpr float HOST_MENU_RESERVE = 104;
// Also the size of the square icon buttons in the bar, and part of the sum that keeps the portrait
// title below it.
constexpr float TOP_BAR_HEIGHT = 48;
constexpr float TOP_BAR_SIDE = 16;

SaveService* save_service() { return eng::find_service<SaveService>(); }

}  // namespace

LobbyScreen::LobbyScreen(LobbyScreenOptions options) : eng::Control("LobbyScreen"), _options(std::move(options)) {}

eng::Json LobbyScreen::run_request_for(const eng::Json& field) {
    // Works on a copy, so the configured record keeps its own values. Anything that is not an
    // object starts as an empty one, and the entry always begins unpaid and not waived.
    eng::Json request = field.is_object() ? field : eng::Json::object();
    request["entry_paid_diamonds"] = 0;
    request["entry_waived"] = false;
    return request;
}

eng::Json LobbyScreen::start_request_field() {
    const std::vector<eng::Json> fields = FieldConfig::fields();
    // The inner max keeps the upper bound at 0 for an empty list, where size - 1 would be -1; the
    // empty case is then caught before indexing.
    const int64_t index = eng::clampi(FieldConfig::default_selected_index(), 0,
                                      std::max<int64_t>(0, static_cast<int64_t>(fields.size()) - 1));
    return run_request_for(fields.empty() ? eng::Json::object() : fields[static_cast<size_t>(index)]);
}

// ---- Entering the tree ----------------------------------------------------------------------------------

void LobbyScreen::_enter_tree() {
    eng::Control::_enter_tree();
    // The flag is not cleared on leaving the tree, so entering again neither connects the signals
    // a second time nor builds the layout again.
    if (_entered) return;
    _entered = true;
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_theme(PaperStyle::create_default_theme());
    // Must come before the mode is resolved, because _resolve_initial_lobby_mode reads the unlock
    // that this call brings up to date.
    if (SaveService* saves = save_service()) saves->sync_permanent_mode_unlock_from_normal_progress();
    // The order matters: the save lock supplies the saved field that the visible list must
    // include, and the selection is an index into that list.
    _refresh_save_lock();
    _refresh_visible_lobby_fields();
    _resolve_initial_lobby_mode();
    _resolve_initial_selection();
    // Set before _create_layout, which reads it through current_layout. A desktop viewport
    // therefore opens on the main menu, a portrait one on the carousel.
    _pc_main_menu_active = _is_pc_landscape_viewport();
    if (auto* bus = eng::find_service<EventBus>()) {
        bus->permanent_gold_changed.connect(*this, [this](int64_t gold) { _on_permanent_gold_changed(gold); });
    }
    if (LocalizationService* l10n = LocalizationService::find()) {
        l10n->locale_changed.connect(*this, [this](const std::string&) { _on_locale_changed(); });
    }
    if (auto* platform = eng::find_service<PlatformService>()) {
        platform->sidebar_returned.connect(*this, [this](const eng::Json& info) { _on_sidebar_returned(info); });
    }
    resized.connect(*this, [this] { _on_resized(); });
    _create_layout();
    // The guide of a pending endless onboarding would cover the sign-in modal.
    SaveService* saves = save_service();
    if (saves && saves->daily_login_enabled() && !saves->permanent_onboarding_pending()) {
        tree()->scheduler().call_deferred(*this, [this] { _show_daily_if_claimable(); });
    }
}

void LobbyScreen::_exit_tree() {
    ++_daily_modal_arm_token;
    _daily_modal_input_armed = false;
    // With the open flag cleared, a later _create_layout does not bring the daily modal back.
    _daily_modal_open = false;
    eng::Control::_exit_tree();
}

void LobbyScreen::_on_resized() {
    // A rebuild is needed only when the viewport crosses between portrait and desktop. On a
    // display, going from 1280x720 to 1400x800 is left to the anchors, while 900x720 falls below
    // the desktop width and queues one rebuild, however many resizes follow before it runs.
    if (_layout_rebuild_queued || !tree() || _is_pc_landscape_viewport() == _built_pc_landscape) return;
    _layout_rebuild_queued = true;
    tree()->scheduler().call_deferred(*this, [this] {
        _layout_rebuild_queued = false;
        // Tested again because the size may have changed back since the call was queued; the
        // layout already standing then still fits.
        if (_is_pc_landscape_viewport() != _built_pc_landscape) _create_layout();
    });
}

// ---- The layout test and the rebuild ----------------------------------------------------------------

bool LobbyScreen::_is_pc_landscape_viewport() const {
    // A headless run counts as having no display and gets the portrait layout, unless the options
    // ask for the viewport to decide.
    const bool display_less = eng::OS::is_headless() && !_options.layout_follows_viewport;
    // Outside the tree there is no viewport to ask, so the control's own size stands in.
    const eng::Vec2f viewport = tree() ? tree()->viewport_size() : size();
    return LobbyRules::is_pc_landscape(viewport, display_less);
}

LobbyRules::Layout LobbyScreen::current_layout() const {
    return LobbyRules::layout_for(_is_pc_landscape_viewport(), _pc_main_menu_active);
}

float LobbyScreen::_lobby_top_y() const {
    if (_is_pc_landscape_viewport()) return PC_LOBBY_TOP_MARGIN;
    const auto* layout = eng::find_service<MiniGameLayoutService>();
    const int64_t notch = layout ? layout->get_notch_top_margin() : MiniGameLayoutService::DEFAULT_NOTCH_TOP_MARGIN;
    // Leaves 8 units below the notch: a notch margin of 40 puts the top bar at 48.
    return static_cast<float>(notch + 8);
}

std::string LobbyScreen::_pc_presentation_ad_text(const std::string& text) const {
    return LobbyRules::pc_presentation_ad_text(text, _is_pc_landscape_viewport());
}

void LobbyScreen::_create_layout() {
    // Remembers which shape is being built; _on_resized compares the viewport with this to decide
    // whether to rebuild.
    _built_pc_landscape = _is_pc_landscape_viewport();
    // The old children are queued for deletion and still exist while the new ones are built. The
    // references below are dropped right away so that no handler writes to a node that is going
    // away, and each builder sets its own again.
    _clear_children(*this);
    _wallet_label.reset();
    _floating_status.reset();
    _floating_status_label.reset();
    _tutorial_help_popup.reset();
    _start_button.reset();
    _continue_button.reset();
    _prev_arrow.reset();
    _next_arrow.reset();
    _pc_quit_confirm_overlay.reset();
    _permanent_guide_overlay.reset();
    _queue_permanent_guide_mount(false);

    _build_lobby_scene_background();
    const LobbyRules::Layout layout = current_layout();
    if (layout == LobbyRules::Layout::PC_MAIN_MENU) {
        // The menu shows no modal of its own.
        _build_pc_main_menu();
        _build_top_bar();
        return;
    }
    if (layout == LobbyRules::Layout::PORTRAIT_CAROUSEL) {
        _build_title_note();
        _build_field_carousel();
        _build_lobby_mode_switch_holder();
        _build_start_dock();
    } else {
        _build_pc_level_select_layout();
    }
    // Built after the layout's own content, so the bar is a later child than the title and
    // carousel; its z index places it as well.
    _build_top_bar();
    if (layout == LobbyRules::Layout::PC_LEVEL_SELECT) _build_pc_back_to_main_menu_button();
    if (SaveService* saves = save_service(); saves && saves->daily_login_enabled()) {
        _build_daily_sign_in_entry();
        // The open flags outlive the nodes, so a modal that was open when the layout flipped is
        // built again on top of the new one.
        if (_daily_modal_open) _build_daily_modal();
    }
    if (_sidebar_modal_open) _build_sidebar_modal();
    if (_abandon_modal_open) _build_abandon_modal();
    if (_permanent_reward_modal_open && _permanent_milestones_on()) _build_permanent_reward_modal();
}

// ---- Save lock, visible fields, first selection and mode ---------------------------------------------

void LobbyScreen::_refresh_save_lock() {
    SaveService* saves = save_service();
    _save_locked = saves && saves->has_save();
    // An empty object when nothing is saved, so a field from an earlier save does not linger after
    // deletion.
    _saved_field = _save_locked ? saves->saved_field() : eng::Json::object();
}

bool LobbyScreen::_is_field_locked(const eng::Json& field) const {
    SaveService* saves = save_service();
    // The lambda holds the service pointer just for this call. Without a save service each score
    // is 0, so a field marked as locked stays locked.
    return LobbyRules::is_field_locked(field, [saves](const std::string& id) {
        return saves ? saves->field_clear_score(id) : int64_t{0};
    });
}

void LobbyScreen::_refresh_visible_lobby_fields() {
    SaveService* saves = save_service();
    _fields = LobbyRules::visible_fields(FieldConfig::fields(), _save_locked, _saved_field,
                                         [saves](const std::string& id) {
                                             return saves ? saves->field_clear_score(id) : int64_t{0};
                                         });
}

void LobbyScreen::_resolve_initial_selection() {
    SaveService* saves = save_service();
    const std::string last_played = saves ? saves->last_played_field_id() : std::string();
    // The index refers to _fields, the visible list, and not to the full configuration, so it has
    // to be resolved again whenever that list changes.
    _selected_index = FieldConfig::lobby_selected_index(_fields, _save_locked, _saved_field, last_played);
    // Index 0 is also the result for an empty list; _shown_field covers that case.
    if (_selected_index < 0 || _selected_index >= static_cast<int64_t>(_fields.size())) _selected_index = 0;
}

void LobbyScreen::_resolve_initial_lobby_mode() {
    SaveService* saves = save_service();
    if (!saves) {
        _lobby_mode = MODE_NORMAL;
        return;
    }
    _lobby_mode = LobbyRules::first_mode(saves->last_played_field_id(), saves->has_save(),
                                         saves->has_permanent_save(), saves->permanent_mode_unlocked());
}

const eng::Json& LobbyScreen::_shown_field() const {
    // Static so that the returned reference stays valid. A reference into _fields, by contrast,
    // lasts only until the visible list is next replaced, so callers should copy what they keep
    // longer.
    static const eng::Json none = eng::Json::object();
    if (_fields.empty()) return none;
    const int64_t index = eng::clampi(_selected_index, 0, static_cast<int64_t>(_fields.size()) - 1);
    return _fields[static_cast<size_t>(index)];
}

// ---- Settings and rules help ----------------------------------------------------------------------

const eng::Texture& LobbyScreen::settings_icon_texture() {
    // Looked up once per process. When the file is missing, the null texture is kept as well, and
    // the settings button appears without its picture.
    static const eng::Texture icon = eng::FileSystem::resource_exists(SETTINGS_ICON_PATH)
                                         ? eng::Texture::load(SETTINGS_ICON_PATH)
                                         : eng::Texture();
    return icon;
}

void LobbyScreen::_on_settings_pressed() {
    if (!_is_settings_entry_visible()) return;
    // One settings popup at a time; one on its way out was renamed and no longer counts.
    if (find_child("SettingsModal")) return;
    auto modal = std::make_unique<SettingsModal>();
    modal->set_name("SettingsModal");
    // Deleting the save can change the offered fields, the mode and the selection, so the lobby
    // listens for it as long as the modal exists.
    modal->save_deleted.connect(*this, [this] { _on_save_deleted(); });
    add(std::move(modal));
}

void LobbyScreen::_open_tutorial_help_popup() {
    // Tested before the click sound, so pressing again while the popup is open is silent as well
    // as without effect.
    if (eng::alive(_tutorial_help_popup)) return;
    if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->play_guide_click();
    auto popup = std::make_unique<TutorialHelpPopup>();
    popup->set_name("TutorialHelpPopup");
    popup->set_field_context(_shown_field());
    if (_lobby_mode == MODE_PERMANENT) popup->set_permanent_mode(true);
    popup->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // Dropping the reference on close lets the next press open a new popup at once, whether or not
    // the closed node still exists.
    popup->closed.connect(*this, [this] { _tutorial_help_popup.reset(); });
    _tutorial_help_popup = eng::WeakRef<eng::Control>(add(std::move(popup)));
}

// ---- The settings' save deletion -----------------------------------------------------------------

void LobbyScreen::_on_save_deleted() {
    // Both lists of facts are read anew first, because the deleted save may have been what kept a
    // locked field visible.
    _refresh_save_lock();
    _refresh_visible_lobby_fields();
    SaveService* saves = save_service();
    // With no save left and the tutorial not completed, the progress counts as reset and the
    // request goes out instead of a rebuild. A missing save service takes this path too.
    if (!_save_locked && !(saves && saves->is_tutorial_completed())) {
        // The main screen starts the tutorial over; nothing to rebuild here.
        if (tree()) {
            // Deferred so that the receivers do not run inside the settings modal's own
            // save_deleted signal. Without a tree there is no scheduler, so the signal goes out
            // directly.
            tree()->scheduler().call_deferred(*this, [this] { local_progress_reset_requested.emit(); });
        } else {
            local_progress_reset_requested.emit();
        }
        return;
    }
    // The offered list may be shorter than before, so the old mode and index cannot be carried
    // over into the rebuild.
    _resolve_initial_lobby_mode();
    _resolve_initial_selection();
    _create_layout();
}

// ---- Public surfaces ----------------------------------------------------------------------------------

bool LobbyScreen::_is_leaderboard_visible() {
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    // Off without a build profile service, the opposite default to the settings entry.
    return profile && profile->is_public_surface_enabled("leaderboard");
}

bool LobbyScreen::_is_settings_entry_visible() {
    // The settings entry is on unless a build profile switches it off.
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    return !profile || profile->is_public_surface_enabled("settings_entry");
}

// ---- Top bar ----------------------------------------------------------------------------------------

void LobbyScreen::_build_top_bar() {
    // Stays empty when the endless mode is disabled and no wallet is built, which turns
    // _on_permanent_gold_changed into a no-op.
    _wallet_label.reset();
    auto bar = std::make_unique<eng::HBoxContainer>("LobbyTopBar");
    bar->set_z_index(LAYER_TOP_BAR);
    bar->set_separation(10);
    // The bar spans nearly the full width, so it and its spacer ignore the mouse and leave presses
    // between the buttons to whatever lies beneath.
    bar->set_mouse_filter(eng::MouseFilter::IGNORE);

    if (_is_settings_entry_visible()) {
        auto settings = LobbyHomeStyle::make_icon_button("", PaperStyle::Tone::PAPER, static_cast<int>(TOP_BAR_HEIGHT));
        settings->set_name("SettingsButton");
        settings->set_tooltip_text("设置");
        settings->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        auto* picture = settings->make_child<eng::TextureRect>("SettingsIcon");
        picture->set_texture(settings_icon_texture());
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        picture->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        // An inset of 9 on each side leaves a 30 by 30 picture inside the 48 by 48 button.
        picture->set_offset(eng::SIDE_LEFT, 9);
        picture->set_offset(eng::SIDE_TOP, 9);
        picture->set_offset(eng::SIDE_RIGHT, -9);
        picture->set_offset(eng::SIDE_BOTTOM, -9);
        // The picture covers most of the button, so it must let the mouse through or the button
        // would miss its presses.
        picture->set_mouse_filter(eng::MouseFilter::IGNORE);
        settings->pressed.connect(*this, [this] { _on_settings_pressed(); });
        bar->add(std::move(settings));
    }

    SaveService* saves = save_service();
    if (saves && saves->infinite_mode_enabled()) {
        auto column = std::make_unique<eng::VBoxContainer>();
        column->set_separation(0);
        column->set_mouse_filter(eng::MouseFilter::IGNORE);
        eng::Label* caption = column->add(PaperLabel::make("无限现金", 13, PaperStyle::INK_SOFT));
        caption->set_name("PermanentGoldWalletLabel");
        // A negative balance is shown as 0, here and in _on_permanent_gold_changed, so that the
        // first text and later updates agree.
        const int64_t gold = std::max<int64_t>(0, saves->permanent_gold_balance());
        eng::Label* value = column->add(PaperLabel::make(std::to_string(gold), 22, PaperStyle::INK));
        value->set_name("PermanentGoldWalletValue");
        _wallet_label = eng::WeakRef<eng::Label>(value);
        auto row = std::make_unique<eng::HBoxContainer>();
        row->set_separation(6);
        row->set_mouse_filter(eng::MouseFilter::IGNORE);
        row->add(PaperStyle::make_coin_icon(24))->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        row->add(std::move(column));
        auto wallet = LobbyHomeStyle::make_note_panel(std::move(row), PaperStyle::Tone::PAPER_WARM);
        wallet->set_name("PermanentGoldWallet");
        bar->add(std::move(wallet));
    }

    auto spacer = std::make_unique<eng::Control>();
    // Takes all the width left over, which pushes the help button to the right end of the bar.
    spacer->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    spacer->set_mouse_filter(eng::MouseFilter::IGNORE);
    bar->add(std::move(spacer));
    auto help = LobbyHomeStyle::make_icon_button("?", PaperStyle::Tone::PAPER_BLUE, static_cast<int>(TOP_BAR_HEIGHT));
    help->set_name("TutorialHelpButton");
    help->set_tooltip_text("玩法说明");
    help->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    help->pressed.connect(*this, [this] { _open_tutorial_help_popup(); });
    bar->add(std::move(help));

    const float top = _lobby_top_y();
    // Negative values make _place measure from the right edge. On a 720 wide portrait screen the
    // bar ends at 616; on a 1280 wide desktop it ends at 1264.
    const float right = _is_pc_landscape_viewport() ? -TOP_BAR_SIDE : -HOST_MENU_RESERVE;
    eng::HBoxContainer* placed = add(std::move(bar));
    _place(*placed, TOP_BAR_SIDE, top, right, top + TOP_BAR_HEIGHT);
}

void LobbyScreen::_on_permanent_gold_changed(int64_t gold) {
    // Changes the text in place, without a rebuild; when no wallet is standing, the signal is
    // ignored.
    if (eng::Label* label = eng::alive(_wallet_label)) label->set_text(std::to_string(std::max<int64_t>(0, gold)));
}

// ---- Wall background and title sign -------------------------------------------------------------------

void LobbyScreen::_build_lobby_scene_background() {
    const eng::Texture wall = lobby_wall_background_texture();
    std::unique_ptr<eng::Control> background;
    if (wall) {
        auto picture = std::make_unique<eng::TextureRect>("LobbyWallBackground");
        picture->set_texture(wall);
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_COVERED);
        // Covering the area while keeping the aspect makes the picture overhang on one axis, so
        // the excess has to be clipped.
        picture->set_clip_contents(true);
        background = std::move(picture);
    } else {
        background = LobbyHomeStyle::make_cutting_mat_background();
    }
    background->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    background->set_mouse_filter(eng::MouseFilter::IGNORE);
    background->set_z_index(LAYER_WALL);
    add(std::move(background));
}

void LobbyScreen::_build_title_note() {
    const eng::Texture sign = lobby_title_sign_texture();
    // Without a packaged sign the code goes on to a paper note that carries the title as text.
    if (sign) {
        auto picture = std::make_unique<eng::TextureRect>("LobbyTitleSign");
        picture->set_texture(sign);
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        picture->set_mouse_filter(eng::MouseFilter::IGNORE);
        picture->set_z_index(LAYER_TITLE);
        eng::TextureRect* placed = add(std::move(picture));
        const float top = _portrait_title_top();
        _place(*placed, 40.0f, top, -40.0f, top + PORTRAIT_TITLE_HEIGHT);
        return;
    }
    // The control has no width until it has been laid out, so the design width stands in for the
    // centring below.
    const float width = size().x > 0.0f ? size().x : static_cast<float>(MiniGameLayoutService::DESIGN_WIDTH);
    auto column = std::make_unique<eng::VBoxContainer>("LobbyTitleColumn");
    column->set_separation(4);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make("澄澜翡阁", 46, PaperStyle::INK, PaperLabel::Layout::CENTRED))->set_name("LobbyTitle");
    column->add(PaperLabel::make("买料 · 切货 · 卖个好价", 20, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED));
    auto note = LobbyHomeStyle::make_note_panel(std::move(column), PaperStyle::Tone::PAPER_WARM, eng::Vec2f(360, 0),
                                                true, true, -1.0f);
    note->set_name("LobbyTitleNote");
    note->set_z_index(LAYER_TITLE);
    note->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Control* placed = add(std::move(note));
    // At a width of 720 the note is 420 wide and starts at 150; at 480 it shrinks to 400 and
    // starts at 40. The right edge passed on is positive, so the note is fixed from the left edge
    // and does not recentre when the width changes.
    const float note_width = std::min(420.0f, width - 80.0f);
    const float left = std::floor((width - note_width) / 2.0f);
    const float top = _portrait_title_top() + 12.0f;
    _place(*placed, left, top, left + note_width, top + 118.0f);
}

float LobbyScreen::_portrait_title_top() const {
    // Below the host's safe margin and clear of the top bar (the note's pin reaches above its edge).
    const auto* layout = eng::find_service<MiniGameLayoutService>();
    const float safe = static_cast<float>(layout ? layout->get_top_safe_margin()
                                                 : MiniGameLayoutService::DEFAULT_TOP_SAFE_MARGIN);
    // The larger of two limits wins. A safe margin of 100 and a notch of 20 give max(112, 28 + 48
    // + 12 = 88) = 112; a notch of 60 raises the second to 128, and the title moves down to clear
    // the top bar.
    return std::max(safe + 12.0f, _lobby_top_y() + TOP_BAR_HEIGHT + 12.0f);
}

void LobbyScreen::_on_locale_changed() {
    const eng::Texture sign = lobby_title_sign_texture();
    // The sign has a different name in each layout, so both are tried and a missing one is
    // skipped. Signs being freed carry the prefix and are not found, and the text note has no
    // picture to swap.
    for (const char* name : {"PCMainMenuTitle", "LobbyTitleSign"}) {
        if (auto* picture = dynamic_cast<eng::TextureRect*>(find_child(name))) picture->set_texture(sign);
    }
}

// ---- Status bubble ------------------------------------------------------------------------------------

void LobbyScreen::_show_status(const std::string& text) {
    // An empty text leaves a bubble already showing as it is, so callers can pass on a result that
    // has nothing to say.
    if (text.empty()) return;
    if (eng::Control* old = eng::alive(_floating_status)) {
        // Renamed first, so that the new bubble alone answers to "FloatingStatus" while the old
        // one waits for deletion.
        old->set_name(FREEING_PREFIX + old->name());
        old->queue_free();
    }
    auto bubble = std::make_unique<eng::PanelContainer>("FloatingStatus");
    eng::StyleBox box = eng::StyleBox::flat(eng::Color(0.10, 0.08, 0.06, 0.84));
    box.set_corner_radius_all(16);
    box.content_margin[eng::SIDE_LEFT] = box.content_margin[eng::SIDE_RIGHT] = 22;
    box.content_margin[eng::SIDE_TOP] = box.content_margin[eng::SIDE_BOTTOM] = 12;
    bubble->add_theme_stylebox_override("panel", eng::make_style_box(box));
    bubble->set_mouse_filter(eng::MouseFilter::IGNORE);
    bubble->set_z_index(LAYER_STATUS);
    eng::Label* label = bubble->add(PaperLabel::make(text, 22, PaperStyle::CREAM, PaperLabel::Layout::WRAPPED_CENTRED));
    label->set_name("FloatingStatusLabel");

    eng::PanelContainer* placed = add(std::move(bubble));
    // Falls back from the control's own size to the viewport, then to a fixed size, so the bubble
    // has a sensible place even before the first layout.
    const eng::Vec2f area = size().x > 0.0f ? size() : (tree() ? tree()->viewport_size() : eng::Vec2f(1280, 720));
    // A tenth of the width on each side but at least 24: 72 at a width of 720, 24 at a width of
    // 200.
    const float side = std::max(24.0f, area.x * 0.1f);
    const float top = area.y * 0.72f;
    _place(*placed, side, top, -side, top + 56.0f);
    _floating_status = eng::WeakRef<eng::Control>(placed);
    _floating_status_label = eng::WeakRef<eng::Label>(label);

    // Outside the tree no tween can run, so the bubble stays in place until another message or a
    // rebuild replaces it.
    if (!tree()) return;
    // The callback keeps the id and not the pointer, because a newer message or a rebuild may have
    // destroyed the bubble by the time the tween ends.
    const eng::ObjectId id = placed->object_id();
    std::shared_ptr<eng::Tween> tween = tree()->create_tween(*this);
    // All three run side by side: top and bottom rise by the same amount, which keeps the height
    // of 56, while the fade waits out its hold time. The finished signal comes once the longest of
    // them is done.
    tween->set_parallel(true);
    tween->tween_property(*placed, "offset_top", static_cast<double>(top - STATUS_RISE), STATUS_RISE_SECONDS)
        .set_trans(eng::Tween::Trans::SINE);
    tween->tween_property(*placed, "offset_bottom", static_cast<double>(top + 56.0f - STATUS_RISE),
                          STATUS_RISE_SECONDS)
        .set_trans(eng::Tween::Trans::SINE);
    tween->tween_property(*placed, "modulate:a", 0.0, STATUS_FADE_SECONDS).set_delay(STATUS_HOLD_SECONDS);
    tween->finished.connect(*this, [this, id] { _finish_floating_status(id); });
}

void LobbyScreen::_finish_floating_status(eng::ObjectId bubble) {
    auto* node = dynamic_cast<eng::Control*>(eng::ObjectDB::get(bubble));
    if (node && !node->is_queued_for_deletion()) node->queue_free();
    // The references are cleared only if they still point to this bubble. When a newer message has
    // taken its place, the old tween's end must leave the newer one alone.
    if (_floating_status.get() == node) {
        _floating_status.reset();
        _floating_status_label.reset();
    }
}

std::string LobbyScreen::status_text() const {
    eng::Label* label = eng::alive(_floating_status_label);
    return label ? label->text() : std::string();
}

// ---- Placement helpers --------------------------------------------------------------------------------

void LobbyScreen::_place(eng::Control& control, float left, float top, float right, float bottom) const {
    // The sign of right picks the edge it is measured from. On a width of 720, left 16 and right
    // -104 span 16 to 616 and follow a resize, while left 150 and right 570 stay 420 wide. A right
    // of 0 means the right edge itself. Top and bottom count from the top.
    _pin(control, {0.0f, 0.0f, right > 0.0f ? 0.0f : 1.0f, 0.0f, left, top, right, bottom});
}

void LobbyScreen::_pin(eng::Control& control, const Pin& pin) {
    control.set_anchor(eng::SIDE_LEFT, pin.anchor_left);
    control.set_anchor(eng::SIDE_TOP, pin.anchor_top);
    control.set_anchor(eng::SIDE_RIGHT, pin.anchor_right);
    control.set_anchor(eng::SIDE_BOTTOM, pin.anchor_bottom);
    // Offsets are written after the anchors, so these values stand even if setting an anchor
    // adjusts them.
    control.set_offset(eng::SIDE_LEFT, pin.left);
    control.set_offset(eng::SIDE_TOP, pin.top);
    control.set_offset(eng::SIDE_RIGHT, pin.right);
    control.set_offset(eng::SIDE_BOTTOM, pin.bottom);
}

void LobbyScreen::_clear_children(eng::Node& node) {
    for (eng::Node* child : node.children()) {
        // A child queued by an earlier call is left alone, or its name would gain the prefix a
        // second time.
        if (child->is_queued_for_deletion()) continue;
        child->set_name(FREEING_PREFIX + child->name());
        // Deletion comes later, so the child is hidden now to keep it from being drawn together
        // with its replacement.
        if (auto* item = dynamic_cast<eng::CanvasItem*>(child)) item->hide();
        child->queue_free();
    }
}

}  // namespace lm
