// The collector bid card's pieces: the full-screen dimmed layer with the offer card (the collector's half
// portrait, the title, the price and the collector's line, three breakdown chips, the decline and accept
// stamps), and the character portrait builder the half portraits are made with. Each call answers new
// controls keeping no state; the part that opens the card places it and wires its stamps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/vec2f.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture.h"

namespace lm {

class StoneData;

class CollectorBidCard {
public:
    CollectorBidCard() = delete;

    static constexpr eng::Color DIM_COLOR{0.08, 0.06, 0.03, 0.48};
    static constexpr eng::Color CHIP_FILL{255 / 255.0, 248 / 255.0, 224 / 255.0, 1.0};
    static constexpr float MOBILE_WIDTH = 640.0f;
    static constexpr float DESKTOP_WIDTH = 780.0f;
    static constexpr float MAX_WIDTH = 840.0f;
    // The card's span around the screen centre (negative above it) on the desktop layout, and below it
    // otherwise; it is moved up into a viewport too low for it, keeping this margin.
    static constexpr float DESKTOP_TOP = -190.0f, DESKTOP_BOTTOM = 220.0f;
    static constexpr float PORTRAIT_TOP = 78.0f, PORTRAIT_BOTTOM = 470.0f;
    static constexpr float SCREEN_MARGIN = 8.0f;
    static constexpr eng::Vec2f COLLECTOR_PORTRAIT_DESKTOP{206.0f, 288.0f};
    static constexpr eng::Vec2f COLLECTOR_PORTRAIT_PORTRAIT{120.0f, 150.0f};
    static constexpr float PORTRAIT_PAD = 4.0f;
    static constexpr const char* OVERLAY_NAME = "CollectorBidOverlay";
    static constexpr const char* CARD_NAME = "CollectorBidCard";
    static constexpr const char* ACCEPT_NAME = "TutorialTargetCollectorAccept";
    static constexpr const char* DECLINE_NAME = "CollectorBidDecline";
    static constexpr const char* PORTRAIT_MISSING_NAME = "CollectorPortraitMissing";
    static constexpr const char* PORTRAIT_ART_NAME = "CollectorPortraitArt";

    struct Offer {
        std::string collector_name;
        eng::Texture portrait;  // null: the "?" placeholder
        std::string line;       // rich-text markup
        int64_t price = 0;
        int64_t purchase_price = 0;
        std::string appraisal_text;
    };

    // The layer (z = the bid card layer) over a dim, with the card; the card's stamps run the actions
    // (accept gets the pressed stamp).
    static std::unique_ptr<eng::Control> build_bid_overlay(const Offer& offer, bool desktop, eng::Vec2f viewport,
                                                           std::function<void()> decline,
                                                           std::function<void(eng::Control*)> accept);
    // The two halves of build_bid_overlay: the empty layer, which already takes every press over the
    // screen and draws nothing, and the dim with the card added to it.
    static std::unique_ptr<eng::Control> make_overlay_layer();
    static void fill_bid_overlay(eng::Control& layer, const Offer& offer, bool desktop, eng::Vec2f viewport,
                                 std::function<void()> decline, std::function<void(eng::Control*)> accept);
    // Places the card for the viewport (its width rule and vertical span).
    static void place_offer_card(eng::Control& card, bool desktop, eng::Vec2f viewport);

    // The portrait: frame, clipping stage with the upper part of the standing art (or "?"), name plate.
    static std::unique_ptr<eng::Control> build_character_portrait(const eng::Texture& texture,
                                                                  const std::string& badge_text, eng::Vec2f min_size,
                                                                  const eng::Color& accent, bool desktop);
    static int name_plate_font_size(float width);
    static float name_plate_height(float width);
    // The art's scale on a stage of the size: between 1.58 and 1.92 stage heights tall, at most 1.52
    // stage widths wide unless that makes it shorter than 1.58 heights.
    static float portrait_art_scale(eng::Vec2f texture_size, eng::Vec2f stage_size);

    // "本单利": "+%d" for a margin of 0 or more, else U+2212 and its size; jade or warm red.
    static std::string margin_text(int64_t bid_price, int64_t purchase_price);
    static eng::Color margin_color(int64_t bid_price, int64_t purchase_price);
    // 15 for a value of more than five characters, else 18.
    static int chip_value_font_size(const std::string& value_text);
    static std::unique_ptr<eng::PanelContainer> bid_breakdown_chip(const std::string& caption,
                                                                  const std::string& value_text,
                                                                  const eng::Color& color);

private:
    static std::unique_ptr<eng::Control> _build_offer_body(const Offer& offer);
    static std::unique_ptr<eng::HBoxContainer> _build_breakdown_row(const Offer& offer);
    static std::unique_ptr<eng::HBoxContainer> _build_actions(int64_t price, std::function<void()> decline,
                                                              std::function<void(eng::Control*)> accept);
};

}  // namespace lm
