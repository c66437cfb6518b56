// The one-time prompt "今日加工完毕" over the processing workspace: once every stone owned today is cut
// or sold, it offers to open the stall (the sell phase, without the finish-processing confirmation) or
// to keep looking. Every rebuild of the scratch and craft phases tests for it; it opens once per
// situation (the run, the day, the pieces made and shown, and each stone's state), so closing it and
// rebuilding does not bring it back, while a new piece, a sold stone or a new day does.
#pragma once

#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/screen_context.h"

namespace lm {

class GameService;

class ProcessingCompletePrompt : public MainScreenPart {
public:
    static constexpr float ANCHOR_TOP = 0.34f;
    static constexpr float ANCHOR_BOTTOM = 0.6f;
    static constexpr const char* OVERLAY_NAME = "ProcessingCompleteOverlay";
    static constexpr const char* CONFIRM_NAME = "TutorialTargetProcessingCompleteConfirm";

    // No stone of the run is both unsold and unprocessed (true without stones).
    static bool all_owned_stones_processed(const GameService& game);
    // "seed:day:made today:on display:stones", each stone "seed:processed:sold", the stones joined by ",".
    static std::string processing_complete_signature(const GameService& game);
    // The prompt's body for the day's figures.
    static std::string body_text(int64_t produced_today, size_t displayed);

    explicit ProcessingCompletePrompt(ScreenContext& context) : _context(context) {}

    // ---- Frame hooks ---------------------------------------------------------------------------------
    void after_rebuild(Phase phase) override;
    void on_phase_changed() override { _close_processing_complete_overlay(); }
    void reset_on_route() override { _overlay.reset(); }

    void _maybe_open_processing_complete_overlay();
    bool _should_prompt_processing_complete() const;
    void _open_processing_complete_overlay();
    void _processing_complete_confirmed();
    void _close_processing_complete_overlay();

    eng::Control* overlay() const { return eng::alive(_overlay); }
    const std::string& signature() const { return _signature; }

private:
    ScreenContext& _context;
    eng::WeakRef<eng::Control> _overlay;
    // The situation the prompt last opened for; kept for the screen's life.
    std::string _signature;
};

}  // namespace lm
