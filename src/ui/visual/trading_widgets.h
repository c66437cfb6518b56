// The small makers the trading day screens share so that every phase speaks with the same paper look:
// the tilted stamp button of an offer's two choices, the section banner of a phase with nothing to work
// on, the one-line note card, the nail head pinned over the corners of wooden displays, and the few placing
// helpers their cards share. Each call
// answers a new control that keeps no state; the caller places it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/control.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"

namespace lm {

class TradingWidgets {
public:
    TradingWidgets() = delete;

    static constexpr float STAMP_HEIGHT = 58.0f;
    static constexpr float STAMP_PRESS_DROP = 3.0f;
    static constexpr eng::Color STAMP_DISABLED_FILL{0.86, 0.86, 0.84, 1.0};
    static constexpr eng::Color STAMP_DISABLED_BORDER{0.0, 0.0, 0.0, 0.18};
    static constexpr eng::Color STAMP_DISABLED_TEXT{0.0, 0.0, 0.0, 0.35};
    static constexpr int BANNER_TITLE_SIZE = 24;
    static constexpr int BANNER_SUB_SIZE = 13;
    static constexpr int NOTE_FONT_SIZE = 16;
    static constexpr float NAIL_SIZE = 18.0f;
    static constexpr eng::Color NAIL_RIM{0.48, 0.31, 0.17, 1.0};

    // A paper button that stretches across its row by flex, tilted by tilt_deg about its centre (negative
    // to the left), its text in the accent colour. It plays no click; an empty action leaves the press
    // to a handler the caller connects.
    static std::unique_ptr<eng::Button> make_stamp_button(const std::string& text, const eng::Color& bg_color,
                                                          const eng::Color& accent_color, std::function<void()> action,
                                                          float flex, int font_size, float tilt_deg);
    // One face: bg filled, accent border, a soft shadow; pressed has no shadow and sits the label lower.
    static eng::StyleBox stamp_button_box(const eng::Color& bg, const eng::Color& accent, bool pressed);

    // An empty panel named name, drawn with box, its pointer handling set to filter.
    static std::unique_ptr<eng::PanelContainer> boxed_panel(const std::string& name, const eng::StyleBox& box,
                                                            eng::MouseFilter filter);
    // A title over a smaller subtitle on warm paper; neither line wraps.
    static std::unique_ptr<eng::PanelContainer> section_banner(const std::string& title, const std::string& sub);
    // One line of guidance on plain paper, wrapping at word boundaries rather than widening.
    static std::unique_ptr<eng::PanelContainer> note_card(const std::string& text);
    // A small ink disc with a brown rim, taking no input.
    static std::unique_ptr<eng::Panel> make_shelf_nail();

    // Placing: a child anchored by its top-left corner to the point (ax, ay) of its parent (0..1 each),
    // at offset from it and at its minimum size; for badges and stamps over a card's corner.
    static void pin_at(eng::Control& child, float ax, float ay, eng::Vec2f offset);
    // The content inside margins: h on both sides, top and bottom; taking no input.
    static std::unique_ptr<eng::MarginContainer> padded(std::unique_ptr<eng::Control> content, int h, int top,
                                                        int bottom);
    // A container filling its space that centres one column at least width wide; the column is handed
    // back through `column`.
    static std::unique_ptr<eng::CenterContainer> centred_column(const std::string& name, const std::string& column_name,
                                                                float width, int separation,
                                                                eng::VBoxContainer*& column);
};

}  // namespace lm
