// One laid-out piece of text (a Pango layout) for a fixed text and style: its size, baseline and lines,
// drawn onto a Cairo context in any colour. Layouts are immutable; TextLayoutCache shares them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/vec2f.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace eng {

enum class TextAlign { LEFT, CENTER, RIGHT };

// NONE keeps each paragraph on one line; WORD breaks at word boundaries (Chinese between characters)
// and cuts a word only when it alone is wider than the box.
enum class TextWrap { NONE, WORD };

struct TextStyle {
    std::string families;       // Pango family list (FontLibrary::family_list)
    double size_px = 16.0;      // absolute pixel size
    int weight = 400;           // CSS weight: 400 regular, 700 bold
    double width = -1.0;        // box width for wrapping, alignment and ellipsis; < 0 none
    double height = -1.0;       // box height: with ellipsis, wrapped lines that do not fit are cut; < 0 none
    TextWrap wrap = TextWrap::NONE;
    TextAlign align = TextAlign::LEFT;
    double line_spacing = 0.0;  // extra pixels between lines
    bool ellipsis = false;      // end with "…" where the text overruns the box

    bool operator==(const TextStyle& o) const = default;
};

class TextLayout {
public:
    TextLayout(const std::string& text, const TextStyle& style);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const std::string& text() const { return _text; }
    const TextStyle& style() const { return _style; }
    // The font generation the layout was made under (FontLibrary::generation).
    uint64_t generation() const { return _generation; }

    // Logical size in pixels: the box width when one is set, else the widest line; the height of all lines.
    Vec2f size() const { return _size; }
    // Width of the widest line's logical extent (without the box).
    float text_width() const { return _text_width; }
    // Distance from the top of the layout to the first line's baseline.
    float baseline() const { return _baseline; }
    int line_count() const { return _line_count; }
    // The pixels the glyphs touch, relative to the top-left that draw() takes (whole pixels, outward).
    Rect2f ink_bounds() const { return _ink_bounds; }
    // Characters no font of the chain could draw (shown as boxes).
    int unknown_glyph_count() const;

    // Draws with the layout's top-left at `top_left` in the context's current user space.
    void draw(cairo_t* cr, const Vec2f& top_left, const Color& color) const;

    PangoLayout* pango_layout() const { return _layout; }

private:
    std::string _text;
    TextStyle _style;
    uint64_t _generation = 0;
    PangoLayout* _layout = nullptr;
    Vec2f _size;
    float _text_width = 0.0f;
    float _baseline = 0.0f;
    float _offset_x = 0.0f;  // alignment of an unwrapped layout inside its box
    Rect2f _ink_bounds;
    int _line_count = 0;
};

}  // namespace eng
