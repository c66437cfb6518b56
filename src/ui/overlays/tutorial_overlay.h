// The tutorial guide: during the tutorial day it dims the screen except for a hole around the one
// control the current step allows, frames the hole with a gold ring, points a hand at it and explains
// the step on a paper card. The step is worked out afresh after every rebuild, every 0.08 s and after
// tutorial actions; a new step or a rebuilt target gives a fresh overlay on top of the screen.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/overlays/tutorial_guide_widgets.h"
#include "ui/overlays/tutorial_spotlight_mask.h"
#include "ui/overlays/tutorial_steps.h"
#include "ui/screen_context.h"

namespace eng {
class Node;
class PanelContainer;
class TextureRect;
}  // namespace eng

namespace lm {


class TutorialOverlay : public MainScreenPart {
public:
    static constexpr double REFRESH_INTERVAL_SEC = 0.08;
    static constexpr const char* GUIDE_TEXTURE = TutorialGuideWidgets::HAND_TEXTURE;
    static constexpr const char* OVERLAY_NAME = "TutorialOverlay";

    explicit TutorialOverlay(ScreenContext& context) : _context(context) {}

    std::vector<PartRequest> answers() const override { return {PartRequest::REFRESH_TUTORIAL_GUIDE_DEFERRED}; }

    void reset_on_route() override;
    void process(double delta) override;
    void refresh_tutorial_guide(Phase phase) override;
    void apply_layout(Phase phase) override;
    void refresh_tutorial_guide_deferred() override;

    bool _tutorial_overlay_can_show() const;
    int64_t _tutorial_buy_target_index() const;
    TutorialSteps::Step _tutorial_step() const;
    // The control named name in the area the name belongs to (bottom then centre, centre, or the screen).
    eng::Control* _find_tutorial_target_control(const std::string& name) const;
    // Depth first, skipping nodes being freed and hidden ones, never inside stone views.
    static eng::Control* _find_control_by_name(eng::Node* root, std::string_view name);
    // Laid out: larger than 1 px both ways.
    static bool _target_ready(const eng::Control* target);

    void _mount_tutorial_overlay_if_needed();
    void _refresh_tutorial_overlay_if_step_changed();
    void _clear_tutorial_overlay();
    void _update_tutorial_guide_layout();

    // ---- Looking in (tests) --------------------------------------------------------------------------
    eng::Control* overlay() const { return eng::alive(_tutorial_overlay); }
    const std::string& step_id() const { return _tutorial_overlay_step_id; }
    eng::Control* guide_target() const { return eng::alive(_tutorial_guide_target); }
    TutorialSpotlightMask* spotlight_mask() const { return eng::alive(_tutorial_spotlight_mask); }
    eng::Control* guide_ring() const { return eng::alive(_tutorial_guide_ring); }
    eng::Control* guide_hand() const { return eng::alive(_tutorial_guide_icon); }
    eng::Control* guide_card() const { return eng::alive(_tutorial_guide_card); }
    // How many layouts changed the overlay's geometry.
    int64_t applied_layouts() const { return _applied_layouts; }

private:
    std::unique_ptr<eng::Control> _build_tutorial_overlay(const TutorialSteps::Step& step);
    // References to none, step id "", the remembered rectangles empty.
    void _forget_overlay();
    eng::Rect2f _rect_in_overlay(const eng::Control& control, const eng::Rect2f& local) const;

    ScreenContext& _context;
    eng::WeakRef<eng::Control> _tutorial_overlay;
    std::string _tutorial_overlay_step_id;
    std::string _tutorial_target_name;
    eng::WeakRef<eng::Control> _tutorial_guide_target;
    eng::WeakRef<TutorialSpotlightMask> _tutorial_spotlight_mask;
    eng::WeakRef<eng::Control> _tutorial_guide_ring;
    eng::WeakRef<eng::Control> _tutorial_guide_icon;
    eng::WeakRef<eng::Control> _tutorial_guide_card;
    eng::Rect2f _tutorial_last_hole_rect;
    eng::Rect2f _tutorial_last_icon_rect;
    eng::Rect2f _tutorial_last_card_rect;
    bool _has_last_rects = false;
    double _refresh_elapsed = 0.0;
    bool _deferred_refresh_queued = false;
    int64_t _applied_layouts = 0;
};

}  // namespace lm
