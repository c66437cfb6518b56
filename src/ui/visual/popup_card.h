// The paper card of a modal: remembers the anchors it was asked for and turns them into its geometry,
// stretched with its parent on a narrow viewport, centred at a fixed size on a wide one, growing about its
// centre when its content needs more. Scroll bodies inside it give up height so it stays on the screen.
#pragma once

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/panel_container.h"

namespace lm {

class PopupScrollBody;

class PopupCard : public eng::PanelContainer {
public:
    explicit PopupCard(std::string name = {});
    const char* class_name() const override { return "PopupCard"; }

    // Fractions of the parent, the popup kit's defaults until configured.
    float source_anchor_left = 0.07f;
    float source_anchor_right = 0.93f;
    float source_anchor_top = 0.28f;
    float source_anchor_bottom = 0.64f;

    // Stores the anchors and applies the geometry at once; it is applied again when the card enters the
    // screen, when it or its parent is resized. Inside a container the container's placement wins.
    void configure_responsive_geometry(float left, float right, float top, float bottom);
    void apply_responsive_geometry();

    // The height the card may take about its centre on the current viewport before its scroll bodies
    // give up room.
    float height_room() const;

    // The fixed size of a card on a wide viewport for the given anchors.
    static eng::Vec2f wide_size(const eng::Vec2f& viewport, float left, float right, float top, float bottom);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _resized() override;
    void _sort() override;
    // The paper box, then a faint fibre of the rice paper across it.
    void _draw(eng::Canvas& canvas) override;

private:
    void _watch_parent();
    void _unwatch_parent();
    void _fit_scroll_bodies();
    void _collect_scroll_bodies(eng::Node& node, std::vector<PopupScrollBody*>& out) const;

    bool _applying = false;
    eng::WeakRef<eng::Control> _watched_parent;
    eng::ConnectionId _parent_resized = 0;
};

}  // namespace lm
