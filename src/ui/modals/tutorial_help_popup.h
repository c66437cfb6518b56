// The rules help: a paper card of titled sections with numbered lines on how to make a profit, how a game
// day runs and what the goal is, small item pictures standing in the text, a body that scrolls by the
// wheel or by dragging, and the confirm button "懂了开始". Opened from the lobby's and the run's "?"
// (and once by itself after the first run's intro); emits closed when the player confirms or uses the
// corner close, then frees itself.
#pragma once

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/json_reader.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/scroll_container.h"

namespace lm {

class TutorialHelpPopup : public eng::Control {
public:
    static constexpr int POPUP_Z = 190;
    static constexpr float INLINE_ICON_SIZE = 34;
    // A drag scrolls once it went this far up or down (and more up or down than sideways).
    static constexpr float SURFACE_SCROLL_DRAG_THRESHOLD = 8;
    static constexpr float LANDSCAPE_MIN_WIDTH = 1000;

    static constexpr eng::Color NUMBER_BLUE{52 / 255.0, 93 / 255.0, 166 / 255.0, 1.0};
    static constexpr eng::Color SECTION_GREEN{35 / 255.0, 145 / 255.0, 70 / 255.0, 1.0};
    static constexpr eng::Color EMPHASIS_RED{213 / 255.0, 62 / 255.0, 48 / 255.0, 1.0};

    static constexpr const char* RAW_STONE_PICTURE = "assets/stone/variants/stone_06.png";
    static constexpr const char* LOUPE_PICTURE = "assets/ui/items/loupe.png";
    static constexpr const char* MASTER_PICTURE = "assets/ui/items/master_craft.png";
    static constexpr const char* COIN_STACK_PICTURE = "assets/ui/currency/coin_stack.png";
    static constexpr const char* SUPPLIER_PICTURE = "assets/ui/items/supplier_contract.png";
    static constexpr const char* COUPON_PICTURE = "assets/ui/items/rent_coupon.png";

    // One piece of a help line: text in ink or in the emphasis red, or a picture.
    struct Segment {
        std::string text;
        bool emphasis = false;
        std::string picture;  // a path: the segment is that picture
    };
    struct Line {
        std::string title;
        std::vector<Segment> segments;
    };
    struct Section {
        std::string title;
        std::vector<Line> lines;
    };
    static std::vector<Section> normal_sections();
    // The endless mode's help; the board section only with the leaderboard surface on.
    static std::vector<Section> permanent_sections(bool with_leaderboard);

    // "①".."④" for 1 to 4, else the number and a full stop.
    static std::string number_marker(int number);
    // ": " in an English locale, else the full-width colon.
    static std::string title_separator(const std::string& locale);
    // The exact translation of a segment's trimmed text, with one leading and one trailing blank kept.
    static std::string translate_segment(const std::string& text);

    TutorialHelpPopup();
    const char* class_name() const override { return "TutorialHelpPopup"; }

    // The help is the same for every field.
    void set_field_context(const eng::Json& field) { (void)field; }
    // Only honoured while the endless mode is switched on.
    void set_permanent_mode(bool value) { _permanent_mode = value; }
    bool shows_permanent_help() const;

    // Emits closed and frees the popup (once).
    void close();
    eng::Signal<> closed;

    // ---- Looking in (tests) ----------------------------------------------------------------------
    bool is_built() const { return _built; }
    eng::ScrollContainer* scroll() const { return _scroll.get(); }
    eng::Control* card() const { return _card.get(); }

protected:
    void _ready() override;
    void _resized() override;

private:
    void _build();
    void _place_card();
    std::unique_ptr<eng::Control> _make_section(const Section& section, const std::string& separator);
    std::unique_ptr<eng::Control> _make_line(const Line& line, int number, const std::string& separator);
    void _wire_drag(eng::Control& control);
    void _wire_drag_children(eng::Control& control);
    void _on_drag_input(eng::Control& source, const eng::InputEvent& event);

    bool _permanent_mode = false;
    bool _build_queued = false;
    bool _built = false;
    bool _closing = false;
    eng::WeakRef<eng::Control> _card;
    eng::WeakRef<eng::ScrollContainer> _scroll;

    // Drag to scroll, in viewport coordinates.
    bool _dragging = false;
    bool _drag_started = false;
    eng::Vec2f _drag_start;
    eng::Vec2f _drag_last;
};

}  // namespace lm
