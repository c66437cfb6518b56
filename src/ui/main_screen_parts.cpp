// The one place the main screen's collaborators are created and added: the phase screens, the overlay
// parts and the debug tools.
#include "debug/debug_tools_part.h"
#include "ui/main_screen.h"
#include "ui/overlays/pc_meta_overlay.h"
#include "ui/overlays/sale_coin_flight.h"
#include "ui/modals/tutorial_help_popup.h"
#include "ui/overlays/loupe_card.h"
#include "ui/overlays/run_dialogs.h"
#include "ui/overlays/tutorial_overlay.h"
#include "ui/processing/processing_collector_bids.h"
#include "ui/processing/processing_complete_prompt.h"
#include "ui/processing/processing_craft.h"
#include "ui/processing/processing_workspace.h"
#include "ui/trading/buy_phase_screen.h"
#include "ui/trading/item_shop_screen.h"
#include "ui/trading/rent_screen.h"
#include "ui/trading/result_screen.h"
#include "ui/trading/sell_screen.h"

namespace lm {

// Builds each part with the screen as its context and passes ownership on with the unique_ptr;
// pointers kept here only borrow. The order of the lines is also the order in which the hooks
// reach the parts, so the workspace comes before its two sides, and the tutorial overlay comes
// after the screens and dialogs. The meta overlay and the rules help are handed over as factories,
// which build their controls when called.
void MainScreen::_add_parts() {
    set_phase_screen({Phase::BUY}, std::make_unique<BuyPhaseScreen>(*this));
    if (auto* workspace = static_cast<ProcessingWorkspace*>(
            set_phase_screen({Phase::SCRATCH, Phase::CRAFT}, std::make_unique<ProcessingWorkspace>(*this)))) {
        // Both sides take the workspace by reference and it points back to them, so it has to be
        // added first. The casts hold because the object returned is the one just passed in.
        workspace->set_craft_side(
            static_cast<ProcessingCraft*>(add_part(std::make_unique<ProcessingCraft>(*this, *workspace))));
        workspace->set_scratch_side(static_cast<ProcessingCollectorBids*>(
            add_part(std::make_unique<ProcessingCollectorBids>(*this, *workspace))));
    }
    add_part(std::make_unique<ProcessingCompletePrompt>(*this));
    set_phase_screen({Phase::SELL}, std::make_unique<SellScreen>(*this));
    set_phase_screen({Phase::RENT}, std::make_unique<RentScreen>(*this));
    set_phase_screen({Phase::ITEM_SHOP}, std::make_unique<ItemShopScreen>(*this));
    set_phase_screen({Phase::RESULT}, std::make_unique<ResultScreen>(*this));
    add_part(std::make_unique<SaleCoinFlight>(*this));
    if (auto* meta = static_cast<PcMetaOverlay*>(
            add_part(std::make_unique<PcMetaOverlay>(*this, [this] { _close_pc_meta_overlay(); })))) {
        // The factory captures the part as a plain pointer, so it must not be called once the part
        // is gone.
        set_pc_meta_overlay_factory([meta](const std::string& id) { return meta->build_pc_meta_overlay(id); });
    }
    add_part(std::make_unique<RunDialogs>(*this));
    add_part(std::make_unique<LoupeCard>(*this));
    add_part(std::make_unique<TutorialOverlay>(*this));
    set_tutorial_help_popup_factory([](const eng::Json& field) {
        // The popup is given its field before it is returned, and so before it enters the tree.
        auto popup = std::make_unique<TutorialHelpPopup>();
        popup->set_field_context(field);
        return popup;
    });
    if (_is_debug_ui_enabled()) {
        _debug_tools = static_cast<DebugToolsPart*>(add_part(std::make_unique<DebugToolsPart>(*this)));
    }
}

}  // namespace lm
