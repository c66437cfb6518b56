/*
 * Decides after a rebuild whether the day's processing is done and, if so, lays a popup over the
 * screen. The hook leads through a set of conditions and a comparison with the stored signature to
 * the building of the card, whose buttons lead back to closing it or on to finishing the phase.
 * The screen owns the popup while this part holds a weak reference, and the signature outlasts the
 * popup.
 */
#include "ui/processing/processing_complete_prompt.h"

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "services/game_service.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

}  // namespace

// Null entries are passed over, and a sold stone counts as done even if it was not processed.
bool ProcessingCompletePrompt::all_owned_stones_processed(const GameService& game) {
    for (const auto& stone : game.state.owned_stones) {
        if (stone && !stone->sold && !stone->processed) return false;
    }
    return true;
}

// Run seed 7 on day 2 with 1 piece made, 3 on display, stone 11 processed and stone 12 sold uncut
// gives "7:2:1:3:11:true:false,12:false:true".
std::string ProcessingCompletePrompt::processing_complete_signature(const GameService& game) {
    const RunState& run = game.state;
    std::string stones;
    for (const auto& stone : run.owned_stones) {
        if (!stone) continue;
        // Tested on the text rather than on an index, so a null first entry leaves no leading
        // comma.
        if (!stones.empty()) stones += ",";
        stones += eng::Log::format("%lld:%s:%s", eng::lld(stone->seed), flag(stone->processed), flag(stone->sold));
    }
    return eng::Log::format("%lld:%lld:%lld:%lld:", eng::lld(run.run_seed), eng::lld(run.day),
                            eng::lld(run.jewelry_produced_today), eng::lld(static_cast<int64_t>(run.display_jewelry.size()))) +
           stones;
}

// Pieces made today win over the display: 2 made and 5 shown gives the text naming 2, while 0 made
// and 5 shown gives the one about the showcase.
std::string ProcessingCompletePrompt::body_text(int64_t produced_today, size_t displayed) {
    if (produced_today > 0) {
        return eng::Log::format("今天做了 %lld 件首饰。\n这就开摊，还是再看看？", eng::lld(produced_today));
    }
    if (displayed > 0) return "原石都处理完了。\n展柜里还有货可以卖。";
    return "原石都处理完了。\n可以开摊收钱，再去交租。";
}

void ProcessingCompletePrompt::after_rebuild(Phase phase) {
    (void)phase;
    _maybe_open_processing_complete_overlay();
}

bool ProcessingCompletePrompt::_should_prompt_processing_complete() const {
    const GameService* game = _context.game();
    if (!game || game->in_lobby) return false;
    if (game->phase != Phase::SCRATCH && game->phase != Phase::CRAFT) return false;
    // A refusal here records no signature, so a rebuild after the other dialog has closed can
    // still open the prompt.
    if (eng::alive(_overlay) || _context.is_finish_processing_confirm_open() || _context.is_bid_overlay_open()) return false;
    return all_owned_stones_processed(*game);
}

void ProcessingCompletePrompt::_maybe_open_processing_complete_overlay() {
    if (!_should_prompt_processing_complete()) return;
    // The game is non-null here, because the test above fails without one.
    const std::string signature = processing_complete_signature(*_context.game());
    if (signature == _signature) return;
    _signature = signature;
    _open_processing_complete_overlay();
}

void ProcessingCompletePrompt::_open_processing_complete_overlay() {
    // A second popup would take over the reference and leave the first with nothing here to close
    // it.
    if (eng::alive(_overlay)) return;
    const GameService* game = _context.game();
    if (!game) return;
    auto overlay = PopupStyle::make_overlay(ScreenContext::LAYER_PROCESSING_COMPLETE);
    overlay->set_name(OVERLAY_NAME);
    PopupCard* card = overlay->add(PopupStyle::make_card(PaperStyle::Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                                         PopupStyle::DEFAULT_ANCHOR_RIGHT, ANCHOR_TOP, ANCHOR_BOTTOM));
    card->set_name("ProcessingCompleteCard");
    PopupStyle::add_tape_strips(*card);
    PopupStyle::add_corner_close(*card, [this] { _close_processing_complete_overlay(); });
    auto* column = card->add(PopupStyle::make_column());
    column->add(PopupStyle::make_title("今日加工完毕"));
    column->add(PopupStyle::make_dashed_divider());
    column->add(PopupStyle::make_body_panel(body_text(game->state.jewelry_produced_today, game->state.display_jewelry.size())));
    const ScreenWidgets& widgets = _context.widgets();
    std::vector<std::unique_ptr<eng::Control>> buttons;
    buttons.push_back(widgets.make_cta("继续看看", PaperStyle::Tone::PAPER, [this] { _close_processing_complete_overlay(); }));
    buttons.push_back(widgets.make_tutorial_named_cta("去开摊 →", PaperStyle::Tone::JADE,
                                                      [this] { _processing_complete_confirmed(); }, CONFIRM_NAME));
    column->add(ScreenWidgets::button_row(std::move(buttons), 14));
    _overlay = eng::WeakRef<eng::Control>(_context.screen().add(std::move(overlay)));
}

void ProcessingCompletePrompt::_processing_complete_confirmed() {
    _close_processing_complete_overlay();
    GameService* game = _context.game();
    if (!game) return;
    // Straight to selling: the finish-processing confirmation is not asked on this path.
    game->finish_processing();
    _context.refresh();
}

void ProcessingCompletePrompt::_close_processing_complete_overlay() {
    // The popup's own buttons call this, so it is queued for freeing while their handler runs; the
    // reset makes this part see no popup at once.
    if (eng::Control* overlay = eng::alive(_overlay)) overlay->queue_free();
    _overlay.reset();
}

}  // namespace lm
