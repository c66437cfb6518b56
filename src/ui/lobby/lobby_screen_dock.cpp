// The start dock under the shown field: the start button, or with a saved run the continue and abandon
// buttons; the run requests it sends; the button decorations; the abandon confirmation.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"

namespace lm {

namespace {

// Names double as lookup keys: the decoration methods find an icon or badge under its button with
// find_child, so a decoration has to carry exactly this name.
constexpr const char* LEAD_ICON_NAME = "_lead_icon";
constexpr const char* AD_BADGE_NAME = "_ad_badge";
constexpr int LEAD_ICON_SIZE = 28;
constexpr float PORTRAIT_DOCK_WIDTH = 520;
constexpr eng::Vec2f PORTRAIT_CTA_SIZE{0, 78};
constexpr eng::Vec2f PORTRAIT_SECONDARY_CTA_SIZE{0, 56};

SaveService* save_service() { return eng::find_service<SaveService>(); }

// Retires an icon or badge that may be absent; null does nothing. The node is freed later, not at
// once, so it is renamed first: "_lead_icon" becomes "__freeing__lead_icon". A search by the old
// name then misses it, and a replacement can take the name right away.
void drop_decoration(eng::Node* decoration) {
    if (!decoration) return;
    decoration->set_name(std::string("__freeing_") + decoration->name());
    decoration->queue_free();
}

}  // namespace

// ---- Building the dock ---------------------------------------------------------------------------------

std::unique_ptr<eng::VBoxContainer> LobbyScreen::_make_start_dock(const eng::Vec2f& primary_size,
                                                                  const eng::Vec2f& secondary_size, int primary_font,
                                                                  int secondary_font) {
    // Both references are cleared because a layout holds either the start or the continue button.
    // In the saved-run branch _start_button stays empty, which makes _refresh_start_area return
    // early.
    _start_button.reset();
    _continue_button.reset();
    auto dock = std::make_unique<eng::VBoxContainer>("StartDock");
    dock->set_alignment(eng::BoxContainer::Alignment::CENTER);
    dock->set_separation(12);
    dock->set_mouse_filter(eng::MouseFilter::IGNORE);

    SaveService* saves = save_service();
    if (_lobby_mode == MODE_NORMAL && _save_locked) {
        // A missing save service or a stored day below 1 is shown as day 1.
        const int64_t day = saves ? std::max<int64_t>(1, saves->saved_day()) : 1;
        auto resume = LobbyHomeStyle::make_home_button(
            eng::Log::format("继续 · 第 %lld 天", eng::lld(day)), PaperStyle::Tone::JADE, primary_font,
            primary_size);
        resume->set_name(CONTINUE_BUTTON_NAME);
        resume->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        resume->pressed.connect(*this, [this] { _on_continue_pressed(); });
        // The dock owns the button; the lobby keeps a weak reference that goes dead when a rebuild
        // destroys the dock.
        _continue_button = eng::WeakRef<eng::Button>(dock->add(std::move(resume)));

        auto abandon = LobbyHomeStyle::make_home_button("放弃这局", PaperStyle::Tone::WARM_RED, secondary_font,
                                                        secondary_size);
        abandon->set_name(ABANDON_BUTTON_NAME);
        abandon->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
        abandon->pressed.connect(*this, [this] { _on_abandon_pressed(); });
        dock->add(std::move(abandon));
        return dock;
    }
    // Created without text: label, enabled state and icon come from _refresh_start_area. That
    // method works through _start_button, so the reference must be set before the call below.
    auto start = LobbyHomeStyle::make_home_button("", PaperStyle::Tone::GOLD, primary_font, primary_size);
    start->set_name(START_BUTTON_NAME);
    start->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    start->pressed.connect(*this, [this] { _on_start_pressed(); });
    _start_button = eng::WeakRef<eng::Button>(dock->add(std::move(start)));
    _refresh_start_area();
    return dock;
}

void LobbyScreen::_build_start_dock() {
    const eng::Vec2f area = size().x > 0.0f ? size() : eng::Vec2f(static_cast<float>(MiniGameLayoutService::DESIGN_WIDTH), 1280.0f);
    // Leaves at least 24 units free on both sides. An area 720 wide gives min(520, 672) = 520; one
    // 500 wide gives 452.
    const float width = std::min(PORTRAIT_DOCK_WIDTH, area.x - 48.0f);
    auto dock = _make_start_dock(eng::Vec2f(width, PORTRAIT_CTA_SIZE.y), eng::Vec2f(width, PORTRAIT_SECONDARY_CTA_SIZE.y),
                                 32, 24);
    dock->set_z_index(LAYER_CONTENT + 10);
    eng::VBoxContainer* placed = add(std::move(dock));
    const float left = std::floor((area.x - width) / 2.0f);
    // _portrait_dock_top is written by _build_field_carousel, so the carousel has to be built
    // earlier in the same layout pass, or the dock lands at an outdated height. The saved-run
    // height is 78 + 12 + 56 = 146: primary button, separation, secondary button.
    _place(*placed, left, _portrait_dock_top, left + width, _portrait_dock_top + (_save_locked ? 146.0f : 78.0f));
}

std::unique_ptr<eng::VBoxContainer> LobbyScreen::_build_pc_centered_start_dock() {
    auto dock = _make_start_dock(PC_LEVEL_SELECT_CTA_SIZE, PC_LEVEL_SELECT_SECONDARY_CTA_SIZE, 28, 21);
    dock->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    return dock;
}

// Brings the existing start button in line with the mode, the shown field and the save, without
// rebuilding the layout. Does nothing when the dock has no living start button.
void LobbyScreen::_refresh_start_area() {
    eng::Button* button = eng::alive(_start_button);
    if (!button) return;
    SaveService* saves = save_service();
    const bool permanent = _lobby_mode == MODE_PERMANENT;
    // The field lock counts only outside permanent mode. Without a save service, permanent mode is
    // treated as locked and its day as 1.
    const LobbyRules::StartButton state = LobbyRules::start_button(
        permanent, !permanent && _is_field_locked(_shown_field()), saves && saves->permanent_mode_unlocked(),
        saves ? saves->permanent_current_day() : 1);
    button->set_text(state.text);
    button->set_disabled(!state.enabled);
    button->set_default_cursor_shape(state.enabled ? eng::CursorShape::POINTING_HAND : eng::CursorShape::ARROW);
    _set_start_button_icon(state.icon_kind);
}

void LobbyScreen::_set_start_button_icon(int kind_id) {
    _attach_button_lead_icon(eng::alive(_start_button), LEAD_ICON_NAME, kind_id, LEAD_ICON_SIZE);
}

// ---- Button decorations ------------------------------------------------------------------------------

void LobbyScreen::_attach_button_lead_icon(eng::Button* button, const std::string& child_name, int kind_id,
                                           int icon_size) {
    if (!button) return;
    eng::Node* existing = button->find_child(child_name);
    // A negative kind means no icon, so the old one is removed and nothing replaces it.
    if (kind_id < 0) {
        drop_decoration(existing);
        return;
    }
    // An icon of the wanted kind stays in place, so repeated refreshes do not recreate the node.
    if (auto* icon = dynamic_cast<IconSvg*>(existing); icon && icon->kind() == kind_id) return;
    drop_decoration(existing);
    auto icon = IconSvg::make(kind_id, icon_size);
    icon->set_name(child_name);
    icon->set_mouse_filter(eng::MouseFilter::IGNORE);
    const float side = static_cast<float>(icon_size);
    // Pinned to the middle of the left edge. For size 28 the offsets are 22, -14, 50 and 14: a 28
    // x 28 square that starts 22 in from the edge and is centred vertically.
    _pin(*icon, {0.0f, 0.5f, 0.0f, 0.5f, 22.0f, -side / 2.0f, 22.0f + side, side / 2.0f});
    button->add(std::move(icon));
}

void LobbyScreen::_attach_ad_badge(eng::Button* button, bool visible) const {
    if (!button) return;
    eng::Node* existing = button->find_child(AD_BADGE_NAME);
    // The badge is not used in the PC landscape view, whatever the caller asks for; a badge left
    // from an earlier state is removed.
    if (_is_pc_landscape_viewport() || !visible) {
        drop_decoration(existing);
        return;
    }
    // Repeated calls must not stack badges.
    if (existing) return;
    auto tag = std::make_unique<eng::PanelContainer>(AD_BADGE_NAME);
    eng::StyleBox plate = eng::StyleBox::flat(PaperStyle::WARM_RED_DEEP);
    plate.border_color = PaperStyle::GOLD;
    plate.set_border_width_all(2);
    plate.set_corner_radius_all(6);
    plate.content_margin[eng::SIDE_LEFT] = plate.content_margin[eng::SIDE_RIGHT] = 6;
    plate.content_margin[eng::SIDE_TOP] = plate.content_margin[eng::SIDE_BOTTOM] = 1;
    tag->add_theme_stylebox_override("panel", eng::make_style_box(plate));
    tag->set_mouse_filter(eng::MouseFilter::IGNORE);
    tag->set_z_index(1);
    tag->add(PaperLabel::make("广告", 14, PaperStyle::PAPER, PaperLabel::Layout::CENTRED));
    // Pinned to the top right corner: 48 wide and 24 high, reaching 8 past the right edge and 10
    // above the top.
    _pin(*tag, {1.0f, 0.0f, 1.0f, 0.0f, -40.0f, -10.0f, 8.0f, 14.0f});
    button->add(std::move(tag));
}

// ---- Start and continue ------------------------------------------------------------------------------

void LobbyScreen::_on_start_pressed() {
    if (_lobby_mode == MODE_PERMANENT) {
        _on_permanent_start_pressed();
        return;
    }
    const eng::Json& field = _shown_field();
    // The lock is tested again at the press, so a locked field gives a message and no run request,
    // whatever state the button was in.
    if (_is_field_locked(field)) {
        _show_status("该摊位还没解锁");
        return;
    }
    start_run_requested.emit(run_request_for(field));
}

void LobbyScreen::_on_permanent_start_pressed() {
    SaveService* saves = save_service();
    // Permanent mode needs both a save service and the unlock; otherwise the unlock hint is shown
    // and nothing below runs.
    if (!saves || !saves->permanent_mode_unlocked()) {
        _show_status(PermanentModeConfig::UNLOCK_COPY);
        return;
    }
    // Completion is recorded before the run is requested, and only while the onboarding is still
    // pending.
    if (saves->permanent_onboarding_pending()) saves->mark_permanent_onboarding_completed();
    // The lobby is about to be replaced; the guide's mask must not outlive the onboarding meanwhile.
    if (eng::Control* guide = permanent_guide_overlay()) guide->queue_free();
    _permanent_guide_overlay.reset();
    permanent_run_requested.emit();
}

void LobbyScreen::_on_continue_pressed() { continue_run_requested.emit(); }

// ---- Abandon confirmation ----------------------------------------------------------------------------

void LobbyScreen::_on_abandon_pressed() {
    // The open state lives in this flag, so it has to be set before the layout is rebuilt.
    _abandon_modal_open = true;
    _create_layout();
}

void LobbyScreen::_build_abandon_modal() {
    _add_confirm_popup({LAYER_MODAL, PaperStyle::Tone::PAPER_WARM, {0.08f, 0.35f, 0.92f, 0.63f}, "LobbyAbandonModal",
                        "LobbyAbandonCard", "确定放弃这一局？", "存档会被清掉。\n现金、库存、道具都会清空。",
                        "LobbyAbandonButtons", {"继续这局", "LobbyAbandonKeepButton", [this] { _close_abandon_modal(); }},
                        {"放弃存档", "LobbyAbandonConfirmButton", [this] { _confirm_abandon(); }}});
}

// Builds a modal with a title, a body and two equally stretched buttons, and adds it to the lobby,
// which owns it. The returned pointer is the overlay and is not for the caller to delete.
eng::Control* LobbyScreen::_add_confirm_popup(const ConfirmPopup& popup) {
    auto overlay = PopupStyle::make_overlay(popup.layer);
    overlay->set_name(popup.overlay_name);
    // The anchors are stored as left, top, right, bottom, but make_card takes left, right, top,
    // bottom, hence the indices 0, 2, 1, 3. The abandon popup passes 0.08, 0.92, 0.35, 0.63.
    auto card = PopupStyle::make_card(popup.tone, popup.anchors[0], popup.anchors[2], popup.anchors[1], popup.anchors[3]);
    card->set_name(popup.card_name);
    PopupStyle::add_tape_strips(*card);
    auto column = PopupStyle::make_column();
    column->add(PopupStyle::make_title(popup.title, true));
    column->add(PopupStyle::make_body_panel(popup.body));
    column->add(PopupStyle::make_dashed_divider());
    auto row = std::make_unique<eng::HBoxContainer>(popup.row_name);
    row->set_separation(14);
    for (const auto& [choice, tone] : {std::pair{&popup.keep, PaperStyle::Tone::PAPER},
                                       std::pair{&popup.confirm, PaperStyle::Tone::WARM_RED}}) {
        auto button = LobbyHomeStyle::make_home_button(choice->text, tone, 22, eng::Vec2f(0, 56));
        button->set_name(choice->name);
        button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        button->pressed.connect(*this, choice->action);
        row->add(std::move(button));
    }
    column->add(std::move(row));
    PopupCard* placed_card = overlay->add(std::move(card));
    placed_card->add(std::move(column));
    eng::Control* placed = add(std::move(overlay));
    // The corner close runs the keep action, so dismissing the popup never confirms it.
    PopupStyle::add_corner_close(*placed_card, popup.keep.action);
    return placed;
}

void LobbyScreen::_close_abandon_modal() {
    _abandon_modal_open = false;
    _create_layout();
}

void LobbyScreen::_confirm_abandon() {
    // Order matters from here on: first the delete, then the lock is read again, then fields and
    // selection are updated, and the layout is rebuilt last because it draws from all of that
    // state.
    if (auto* game = eng::find_service<GameService>()) game->abandon_saved_run();
    _abandon_modal_open = false;
    _refresh_save_lock();
    _refresh_visible_lobby_fields();
    _resolve_initial_selection();
    _create_layout();
    // The save is still there when it could not be deleted: say so instead of showing the same dock.
    if (_save_locked) _show_status("存档删除失败，请重试");
}

}  // namespace lm
