// The four dialogs that interrupt a game day in the run view: the pause dialog with its forfeit section,
// the finish-processing confirmation, the rent-abandon confirmation and the craft-locked reason. Each is
// a popup on its own layer of the main screen, built when it opens and freed when it closes; every phase
// change closes all four. Their buttons call the run actions and GameService; none changes the run itself.
#pragma once

#include <functional>
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace lm {

class RunDialogs : public MainScreenPart {
public:
    static constexpr float PAUSE_MOBILE_WIDTH = 516;
    static constexpr float PAUSE_PC_WIDTH = 640;

    explicit RunDialogs(ScreenContext& context) : _context(context) {}

    std::vector<PartRequest> answers() const override;

    // ---- Requests ---------------------------------------------------------------------------------
    // The UI click, then the pause dialog closed when open, else opened.
    void toggle_pause_overlay() override;
    // Opens the confirmation (true) in the craft phase while stones are still owned; false otherwise,
    // and processing ends at once.
    bool open_finish_processing_confirm() override;
    bool is_finish_processing_confirm_open() const override { return eng::alive(_finish_processing_overlay); }
    bool is_run_dialog_open() const override {
        return pause_overlay() || finish_processing_overlay() || rent_abandon_overlay() || craft_locked_overlay();
    }
    void open_rent_abandon_confirm() override;
    void open_craft_locked_reason() override;

    // ---- Life ---------------------------------------------------------------------------------------
    void on_phase_changed() override;
    void reset_on_route() override;

    // ---- The dialogs (opening one that is open does nothing; closing one that is not is safe) ---------
    void _open_pause_overlay();
    void _close_pause_overlay();
    void _pause_forfeit();
    void _pause_return_to_lobby();
    void _pause_restart_run();
    void _open_finish_processing_confirm();
    void _finish_processing_confirmed();
    void _close_finish_processing_confirm();
    void _open_rent_abandon_confirm();
    void _confirm_rent_abandon();
    void _close_rent_abandon_confirm();
    void _open_craft_locked_reason();
    void _close_craft_locked_reason();

    eng::Control* pause_overlay() const { return eng::alive(_pause_overlay); }
    eng::Control* finish_processing_overlay() const { return eng::alive(_finish_processing_overlay); }
    eng::Control* rent_abandon_overlay() const { return eng::alive(_rent_abandon_overlay); }
    eng::Control* craft_locked_overlay() const { return eng::alive(_craft_locked_overlay); }

private:
    bool _run_is_permanent() const;
    // The pause dialog's restart and forfeit: not on the result screen, where the run is settled.
    bool _run_is_settled() const;
    std::unique_ptr<eng::Control> _build_pause_forfeit_section();
    static void _close(eng::WeakRef<eng::Control>& overlay);
    // A confirmation card on its layer (overlay "<name>Overlay", card "<name>Card") held in slot; answers
    // its column for the buttons.
    eng::VBoxContainer* _mount_confirmation(eng::WeakRef<eng::Control>& slot, const std::string& name, float top,
                                            float bottom, std::function<void()> close, const std::string& title,
                                            bool danger, const std::string& body);

    ScreenContext& _context;
    eng::WeakRef<eng::Control> _pause_overlay;
    eng::WeakRef<eng::Control> _finish_processing_overlay;
    eng::WeakRef<eng::Control> _rent_abandon_overlay;
    eng::WeakRef<eng::Control> _craft_locked_overlay;
};

}  // namespace lm
