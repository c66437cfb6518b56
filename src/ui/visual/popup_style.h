// The kit every modal is built from: the dim layer, the responsive paper card, the notebook binding and
// close disc along its top edge, and the standard column, title, subtitle, body, body panel, divider and
// scroll body. Built on the palette and boxes of PaperStyle.
//
// The usual modal: make_overlay on the layer, added to the screen; make_card added to the overlay;
// add_tape_strips; add_corner_close with the close action; make_column added to the card; then a title,
// a body panel (inside make_scroll_body when it may be tall), a divider and a row of buttons. Freeing the
// overlay closes the modal.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/box_container.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_card.h"
#include "ui/visual/popup_chrome.h"
#include "ui/visual/popup_scroll_body.h"

namespace lm {

class PopupStyle {
public:
    PopupStyle() = delete;

    static constexpr eng::Color DIM_COLOR{0.08, 0.06, 0.03, 0.55};
    static constexpr float CARD_BORDER_WIDTH = 4;
    static constexpr float CARD_CORNER_RADIUS = 16;
    static constexpr int BINDING_RING_COUNT = 10;
    static constexpr int TITLE_FONT_SIZE = 42;
    static constexpr int SUBTITLE_FONT_SIZE = 21;
    static constexpr int BODY_FONT_SIZE = 24;
    static constexpr int COL_SEPARATION = 14;
    static constexpr float DEFAULT_ANCHOR_LEFT = 0.07f;
    static constexpr float DEFAULT_ANCHOR_RIGHT = 0.93f;
    static constexpr float DEFAULT_ANCHOR_TOP = 0.28f;
    static constexpr float DEFAULT_ANCHOR_BOTTOM = 0.64f;
    static constexpr float WIDE_LANDSCAPE_MIN_WIDTH = 900;
    static constexpr float WIDE_LANDSCAPE_BASE_WIDTH = 720;
    static constexpr float WIDE_LANDSCAPE_BASE_HEIGHT = 1080;
    static constexpr float WIDE_LANDSCAPE_SIDE_MARGIN = 48;
    static constexpr float WIDE_LANDSCAPE_TOP_MARGIN = 16;
    static constexpr float WIDE_LANDSCAPE_CARD_MAX_WIDTH = 760;
    static constexpr float WIDE_LANDSCAPE_CARD_MIN_WIDTH = 440;
    static constexpr float WIDE_LANDSCAPE_CARD_MIN_HEIGHT = 220;
    static constexpr float CORNER_CLOSE_SIZE = 52;

    // The visible size of the screen the node is on (else of the current tree), 1280 by 720 without
    // one or when either side is zero.
    static eng::Vec2f viewport_size(const eng::Node* context = nullptr);
    static bool is_wide_viewport(const eng::Vec2f& viewport) { return viewport.x >= WIDE_LANDSCAPE_MIN_WIDTH; }

    // A full-screen layer at drawing order z that swallows the pointer, dimmed.
    static std::unique_ptr<eng::Control> make_overlay(int z = 160);
    static std::unique_ptr<PopupCard> make_card(int tone = PaperStyle::Tone::PAPER_WARM,
                                                float anchor_left = DEFAULT_ANCHOR_LEFT,
                                                float anchor_right = DEFAULT_ANCHOR_RIGHT,
                                                float anchor_top = DEFAULT_ANCHOR_TOP,
                                                float anchor_bottom = DEFAULT_ANCHOR_BOTTOM);
    // The paper box of a card: border 4, radius 16, content from 42 below the top edge.
    static eng::StyleBox popup_paper_box(int tone = PaperStyle::Tone::PAPER);
    // The width for a card that a centring container places (set as its minimum width).
    static float adaptive_center_width(float mobile_width, float pc_width = 0, float max_width = 760);
    static float adaptive_center_width_for(const eng::Vec2f& viewport, float mobile_width, float pc_width = 0,
                                           float max_width = 760);

    // The notebook binding along the card's top edge; a card carries one chrome however often asked.
    static void add_tape_strips(eng::Control& card);
    static void add_notebook_binding(eng::Control& card) { add_tape_strips(card); }
    // The close disc on the top-right corner and, with an action on a card that has a parent control, the
    // hit button beside the card that runs it.
    static void add_corner_close(eng::Control& card, std::function<void()> action, float size = CORNER_CLOSE_SIZE);
    // The card's chrome, nullptr while it has none.
    static PopupChrome* chrome_of(const eng::Control& card);

    static std::unique_ptr<eng::VBoxContainer> make_column(int separation = COL_SEPARATION);
    static std::unique_ptr<eng::Label> make_title(const std::string& text, bool danger = false,
                                                  int font_size = TITLE_FONT_SIZE);
    static std::unique_ptr<eng::Label> make_subtitle(const std::string& text);
    static std::unique_ptr<eng::Label> make_body(const std::string& text);
    static std::unique_ptr<eng::PanelContainer> make_body_panel(const std::string& text);
    // A faint solid line across the column.
    static std::unique_ptr<eng::Panel> make_dashed_divider();
    // A scroll area around a body that may be taller than the screen allows.
    static std::unique_ptr<PopupScrollBody> make_scroll_body(std::unique_ptr<eng::Control> content);
};

}  // namespace lm
