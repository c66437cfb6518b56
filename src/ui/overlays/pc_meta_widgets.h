// The builders the affinity meta screens share (and the sell screen's affinity row): paper cards,
// the summary strip and section headings, the locked small card, the five tier beads and the tier chip,
// a character's framed standing art, the art placeholder panel, the card grid, a card made pressable
// as one flat button, and the popup frame the detail, reveal and viewer popups sit in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/vec2f.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "ui/visual/paper_style.h"

namespace lm {

class PcMetaWidgets {
public:
    PcMetaWidgets() = delete;

    static constexpr eng::Color BEAD_GREY = color8(220, 213, 190);
    static constexpr float BEAD_SIZE = 14.0f;
    static constexpr eng::Vec2f PORTRAIT_SIZE{82.0f, 132.0f};
    // The standing art is drawn this much taller than its frame, bottom-aligned, so its top is cut off.
    static constexpr float PORTRAIT_ART_HEIGHT_RATIO = 1.16f;
    static constexpr const char* PORTRAIT_ART_NAME = "PCPortraitArt";
    static constexpr const char* PORTRAIT_MISSING_NAME = "PCPortraitMissing";
    static constexpr const char* CARD_BUTTON_NAME = "PCCardButton";
    static constexpr const char* POPUP_CLOSE_AREA_NAME = "PCPopupOutside";
    // The meta panel's share of the screen width, and the width a card needs for its lines.
    static constexpr float PANEL_WIDTH_SHARE = 0.86f;
    static constexpr float CARD_ROOM_WIDTH = 250.0f;

    // A paper card of the tone expanding across: 2 px border, 10 px corners, at least min_size.
    static std::unique_ptr<eng::PanelContainer> meta_card(int tone, eng::Vec2f min_size = {});
    // A cool paper strip 48 high with the text (20, ink) centred vertically.
    static std::unique_ptr<eng::PanelContainer> meta_summary(const std::string& text);
    // A section heading (24, deep gold).
    static std::unique_ptr<eng::Label> section_label(const std::string& text);
    // Plain paper 86 high: the title (18) over the body (14), both soft ink.
    static std::unique_ptr<eng::PanelContainer> locked_small_card(const std::string& title, const std::string& body);
    // Five beads, one per tier: the first tier + 1 gold when met, every one grey otherwise.
    static std::unique_ptr<eng::HBoxContainer> affinity_beads(int64_t tier, bool met);
    // "L%d · %s" with tier + 1 and its name: gold with ink when active, plain with soft ink otherwise.
    static std::unique_ptr<eng::PanelContainer> tier_chip(int64_t tier, bool active);
    // The character's standing art of the tier in an 82 x 132 frame, or "?" when unmet or without art.
    static std::unique_ptr<eng::Control> character_portrait(const eng::Json& character, bool met, int64_t tier = 0);
    // A jade panel with a 3 px ink border and the caption (20, soft ink) centred, expanding both ways.
    static std::unique_ptr<eng::PanelContainer> art_placeholder(const std::string& caption, float min_height);
    // A grid of cards: four columns on the desktop window, three or two on smaller screens.
    static std::unique_ptr<eng::GridContainer> card_grid(eng::Vec2f viewport, int gap);

    // Wraps a card so that one flat button over its whole area (pointing hand) runs the action.
    static std::unique_ptr<eng::Control> pressable(std::unique_ptr<eng::Control> card, std::function<void()> action);

    // A full-screen layer named name that swallows the pointer under a dim of the colour, with a fresh
    // default theme.
    static std::unique_ptr<eng::Control> dimmed_layer(const std::string& name, const eng::Color& dim);
    // A popup on the meta popup layer: the full-screen overlay (swallowing the pointer) named name, the
    // dim, a flat button under the card that closes on a tap outside it, and the popup card with the
    // anchors. Answers the overlay; column gets the card's column (spacing 12).
    static std::unique_ptr<eng::Control> popup(const std::string& name, const eng::Color& dim, float left, float right,
                                               float top, float bottom, std::function<void()> close,
                                               eng::VBoxContainer** column);
    // The popups' header row: the title (font size, ink, expanding) and "关闭" (at least 110 x 46).
    static std::unique_ptr<eng::HBoxContainer> popup_header(std::unique_ptr<eng::Control> title,
                                                           std::unique_ptr<eng::Button> close);
};

}  // namespace lm
