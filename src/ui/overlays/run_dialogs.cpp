/*
 * Shows and closes the four dialogs that can lie over a run: the pause menu, the two confirmations
 * and the notice that crafting is still locked. Each has its own weak slot, while the screen owns
 * the nodes. An opener does nothing while its slot is alive; closing queues the node for freeing
 * and empties the slot at once. Buttons that act on the run close their dialog first and then call
 * the game or the screen context. A phase change closes all four.
 */
#include "ui/overlays/run_dialogs.h"

#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel_container.h"
#include "services/game_service.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

using Tone = PaperStyle::Tone;

namespace {

// The usual dialog column on a paper card: binding, close disc, title, body, divider; the caller adds
// the buttons.
eng::VBoxContainer* dialog_column(PopupCard& card, std::function<void()> close, const std::string& title,
                                  bool danger, const std::string& body) {
    // The returned column belongs to the card, so the plain pointer is good only while the card
    // lives. Rows that the caller adds land below the divider.
    PopupStyle::add_tape_strips(card);
    PopupStyle::add_corner_close(card, std::move(close));
    auto* column = card.add(PopupStyle::make_column(14));
    column->add(PopupStyle::make_title(title, danger));
    column->add(PopupStyle::make_body_panel(body));
    column->add(PopupStyle::make_dashed_divider());
    return column;
}

// A confirmation's two buttons sharing the width: stay (paper) on the left, go on (warm red) on the right.
std::unique_ptr<eng::HBoxContainer> stay_or_go_row(const ScreenWidgets& widgets, const std::string& stay,
                                                   std::function<void()> on_stay, const std::string& go,
                                                   std::function<void()> on_go, int separation) {
    // Filled with push_back because a braced list would have to copy its elements, and unique_ptr
    // can only be moved.
    std::vector<std::unique_ptr<eng::Control>> buttons;
    buttons.push_back(widgets.make_cta(stay, Tone::PAPER, std::move(on_stay)));
    buttons.push_back(widgets.make_cta(go, Tone::WARM_RED, std::move(on_go)));
    return ScreenWidgets::button_row(std::move(buttons), separation);
}

}  // namespace

std::vector<PartRequest> RunDialogs::answers() const {
    return {PartRequest::TOGGLE_PAUSE_OVERLAY, PartRequest::OPEN_FINISH_PROCESSING_CONFIRM,
            PartRequest::IS_FINISH_PROCESSING_CONFIRM_OPEN, PartRequest::OPEN_RENT_ABANDON_CONFIRM,
            PartRequest::OPEN_CRAFT_LOCKED_REASON, PartRequest::IS_RUN_DIALOG_OPEN};
}

// ---- Requests -----------------------------------------------------------------------------------------------

void RunDialogs::toggle_pause_overlay() {
    // The click sounds whether the menu opens or closes. An overlay that was freed elsewhere
    // counts as closed, so the next toggle builds a new one.
    _context.play_ui_click();
    if (eng::alive(_pause_overlay)) {
        _close_pause_overlay();
    } else {
        _open_pause_overlay();
    }
}

// Answers false and opens nothing without a game, outside the CRAFT phase or when no stones are
// owned. It also answers true when the dialog was already up, since the opener then leaves it as
// it is.
bool RunDialogs::open_finish_processing_confirm() {
    GameService* game = _context.game();
    if (!game || game->phase != Phase::CRAFT || game->state.owned_stones.empty()) return false;
    _open_finish_processing_confirm();
    return true;
}

// No phase or game check is made here, unlike for the finish-processing dialog; the sender of the
// request decides when it applies.
void RunDialogs::open_rent_abandon_confirm() { _open_rent_abandon_confirm(); }

void RunDialogs::open_craft_locked_reason() { _open_craft_locked_reason(); }

// ---- Life -------------------------------------------------------------------------------------------------

void RunDialogs::on_phase_changed() {
    // Closing an empty slot does nothing, so all four can be closed without asking which one is
    // open.
    _close_pause_overlay();
    _close_finish_processing_confirm();
    _close_rent_abandon_confirm();
    _close_craft_locked_reason();
}

// Only forgets the references. Unlike on_phase_changed it queues no node for freeing, so removing
// the overlays is left to the routing itself.
void RunDialogs::reset_on_route() {
    _pause_overlay.reset();
    _finish_processing_overlay.reset();
    _rent_abandon_overlay.reset();
    _craft_locked_overlay.reset();
}

bool RunDialogs::_run_is_permanent() const {
    GameService* game = _context.game();
    if (!game) return false;
    // The run's own field counts once it is a non-empty object; until then the selected field
    // stands in. With state.field still {}, for example, selected_field decides. Without a game
    // the answer is false.
    const eng::Json& field = game->state.field.is_object() && !game->state.field.empty() ? game->state.field
                                                                                         : game->selected_field;
    return PermanentModeConfig::is_permanent_field(field);
}

bool RunDialogs::_run_is_settled() const {
    GameService* game = _context.game();
    // Either sign is enough: the RESULT phase, or a state already marked finished in another
    // phase.
    return game && (game->phase == Phase::RESULT || game->state.is_finished);
}

// The dialogs' own buttons call this, so the node must outlive the handler that is still running;
// queue_free puts the deletion off until later. The slot is emptied right away, which lets the
// same dialog be opened again before the old node is gone.
void RunDialogs::_close(eng::WeakRef<eng::Control>& overlay) {
    if (eng::Control* node = eng::alive(overlay)) node->queue_free();
    overlay.reset();
}

// ---- Pause ------------------------------------------------------------------------------------------------

void RunDialogs::_open_pause_overlay() {
    // A second overlay would overwrite the slot, leaving the first on the screen with nothing here
    // able to close it.
    if (eng::alive(_pause_overlay)) return;
    const ScreenWidgets& widgets = _context.widgets();
    const bool permanent = _run_is_permanent();
    // A permanent field or a settled run gets only continue and lobby; any other run also gets
    // restart and forfeit. The choice is made once, at opening, and the body text must match it
    // because it names the buttons offered.
    const bool short_form = permanent || _run_is_settled();
    auto overlay = PopupStyle::make_overlay(ScreenContext::LAYER_PAUSE);
    overlay->set_name("PauseOverlay");
    auto* centre = overlay->make_child<eng::CenterContainer>("PauseCentre");
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The container spans the whole screen only to centre the card, so presses beside the card are
    // left to the overlay beneath it.
    centre->set_mouse_filter(eng::MouseFilter::IGNORE);
    PopupCard* card = centre->add(PopupStyle::make_card(Tone::PAPER));
    card->set_name("PauseCard");
    // Only the width is prescribed, chosen for the viewport. The height of 0 leaves it to the
    // content, so the short form makes a lower card.
    card->set_custom_minimum_size(
        eng::Vec2f(PopupStyle::adaptive_center_width_for(_context.viewport_size(), PAUSE_MOBILE_WIDTH, PAUSE_PC_WIDTH), 0));
    // The callbacks here and below hold a bare this, so this part has to outlive the overlays it
    // puts on the screen.
    eng::VBoxContainer* column =
        dialog_column(*card, [this] { _close_pause_overlay(); }, "歇 一 歇", false,
                      short_form ? "本局进度已暂存。\n可以继续或回主界面。" : "本局进度已暂存。\n可以继续、回主界面或重新开一摊。");
    column->add(widgets.make_cta(permanent ? "继续" : "继续这局 ↩", Tone::GOLD, [this] { _close_pause_overlay(); }));
    column->add(widgets.make_cta("回主界面", Tone::PAPER, [this] { _pause_return_to_lobby(); }));
    if (!short_form) {
        column->add(widgets.make_cta("重新开一摊", Tone::PAPER, [this] { _pause_restart_run(); }));
        column->add(_build_pause_forfeit_section());
    }
    // The screen takes ownership of the finished overlay; the slot only watches the node, so it
    // notices when the node is freed from elsewhere.
    _pause_overlay = eng::WeakRef<eng::Control>(_context.screen().add(std::move(overlay)));
}

// Built only for the long form of the pause menu. Its button forfeits directly, without a further
// confirmation, which is why the terms are spelled out above it.
std::unique_ptr<eng::Control> RunDialogs::_build_pause_forfeit_section() {
    auto panel = std::make_unique<eng::PanelContainer>("PauseForfeitSection");
    eng::StyleBox box = PaperStyle::paper_box(Tone::PAPER_PINK, 3, 10);
    box.border_color = PaperStyle::WARM_RED_DEEP;
    box.set_content_margin_all(12);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(8);
    auto* head = column->make_child<eng::HBoxContainer>("PauseForfeitHead");
    head->set_separation(10);
    auto title = PaperLabel::make("中途收摊 · 认输", 20, PaperStyle::WARM_RED_DEEP);
    // The expanding title takes the spare width and pushes the stamp to the right edge.
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    head->add(std::move(title));
    auto stamp = PaperStyle::make_stamp("认输", PaperStyle::WARM_RED_DEEP, -6);
    stamp->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    head->add(std::move(stamp));
    // These terms are literal text and not read from the game, so a change to the forfeit rules
    // has to be repeated here.
    column->add(PaperLabel::make("现金 5 折回收 · 存货 5 折回收 · 当日租罚没", 17, PaperStyle::INK_SOFT,
                                 PaperLabel::Layout::WRAPPED));
    column->add(_context.widgets().make_cta("确定收摊 → 结算", Tone::WARM_RED, [this] { _pause_forfeit(); }));
    return panel;
}

void RunDialogs::_close_pause_overlay() { _close(_pause_overlay); }

void RunDialogs::_pause_forfeit() {
    // Closed before the run ends, so a phase change set off by the forfeit finds this slot already
    // empty. Without a game, closing is all that happens.
    _close_pause_overlay();
    // The phase change (or, after a tutorial forfeit, the route to the lobby) rebuilds the view.
    if (GameService* game = _context.game()) game->forfeit_run();
}

void RunDialogs::_pause_return_to_lobby() {
    // The menu goes first here and in _pause_restart_run, since the call that follows leaves the
    // current view.
    _close_pause_overlay();
    _context.return_to_lobby();
}

void RunDialogs::_pause_restart_run() {
    _close_pause_overlay();
    _context.restart_run();
}

// ---- Confirmations ------------------------------------------------------------------------------------------

eng::VBoxContainer* RunDialogs::_mount_confirmation(eng::WeakRef<eng::Control>& slot, const std::string& name,
                                                    float top, float bottom, std::function<void()> close,
                                                    const std::string& title, bool danger, const std::string& body) {
    // The common frame of the three confirmations. The slot is overwritten without a check, so
    // each opener first makes sure that it is not alive. The overlay is already on the screen when
    // the column comes back, and the caller then adds its buttons to it.
    auto overlay = PopupStyle::make_overlay(ScreenContext::LAYER_CONFIRMATIONS);
    overlay->set_name(name + "Overlay");
    // top and bottom are shares of the height: 0.34 to 0.64 on a 1000 px high screen runs from 340
    // to 640. The one-button notice uses the narrower band from 0.37 to 0.61.
    PopupCard* card = overlay->add(PopupStyle::make_card(Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                                         PopupStyle::DEFAULT_ANCHOR_RIGHT, top, bottom));
    card->set_name(name + "Card");
    eng::VBoxContainer* column = dialog_column(*card, std::move(close), title, danger, body);
    slot = eng::WeakRef<eng::Control>(_context.screen().add(std::move(overlay)));
    return column;
}

void RunDialogs::_open_finish_processing_confirm() {
    if (eng::alive(_finish_processing_overlay)) return;
    const ScreenWidgets& widgets = _context.widgets();
    eng::VBoxContainer* column = _mount_confirmation(
        _finish_processing_overlay, "FinishProcessingConfirm", 0.34f, 0.64f, [this] { _close_finish_processing_confirm(); },
        "这就收摊去卖货？", false, "没切完的料子留着。\n出去就直接开摊卖货。");
    auto row = stay_or_go_row(widgets, "继续制作", [this] { _close_finish_processing_confirm(); }, "去卖货",
                              [this] { _finish_processing_confirmed(); }, 14);
    // Named before the move into the margin wrapper, because row is empty afterwards.
    row->set_name("FinishProcessingConfirmActionRow");
    column->add(ScreenWidgets::with_top_margin(std::move(row), 8, "FinishProcessingConfirmActionMargin"));
}

// The refresh comes last so that the view is rebuilt from the state finish_processing leaves
// behind. It runs even without a game.
void RunDialogs::_finish_processing_confirmed() {
    _close_finish_processing_confirm();
    if (GameService* game = _context.game()) game->finish_processing();
    _context.refresh();
}

void RunDialogs::_close_finish_processing_confirm() { _close(_finish_processing_overlay); }

void RunDialogs::_open_rent_abandon_confirm() {
    if (eng::alive(_rent_abandon_overlay)) return;
    const ScreenWidgets& widgets = _context.widgets();
    eng::VBoxContainer* column = _mount_confirmation(
        _rent_abandon_overlay, "RentAbandonConfirm", 0.34f, 0.64f, [this] { _close_rent_abandon_confirm(); },
        "放弃这局？", true, "交不起租会结束这局。\n放弃后先进入结算，再从结算回大厅。");
    column->add(stay_or_go_row(widgets, "继续想办法", [this] { _close_rent_abandon_confirm(); }, "确认放弃",
                               [this] { _confirm_rent_abandon(); }, 8));
}

// Ends the run with the same forfeit_run call as the pause menu, but then asks for the route
// explicitly. Routing must follow the forfeit, or the screen would be chosen from the state before
// it.
void RunDialogs::_confirm_rent_abandon() {
    _close_rent_abandon_confirm();
    if (GameService* game = _context.game()) game->forfeit_run();
    _context.route();
}

void RunDialogs::_close_rent_abandon_confirm() { _close(_rent_abandon_overlay); }

// Purely a notice: the gold button and the corner disc both just close it, and the run is left
// unchanged.
void RunDialogs::_open_craft_locked_reason() {
    if (eng::alive(_craft_locked_overlay)) return;
    eng::VBoxContainer* column = _mount_confirmation(
        _craft_locked_overlay, "CraftLockedReason", 0.37f, 0.61f, [this] { _close_craft_locked_reason(); },
        "还不能下模制作", false, "这块还没开完。\n先刮完整块，才能放模具下刀。");
    column->add(_context.widgets().make_cta("继续刮石", Tone::GOLD, [this] { _close_craft_locked_reason(); }));
}

void RunDialogs::_close_craft_locked_reason() { _close(_craft_locked_overlay); }

}  // namespace lm
