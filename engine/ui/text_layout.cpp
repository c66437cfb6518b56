#include "engine/ui/text_layout.h"

#include <cmath>

#include <pango/pangocairo.h>

#include "engine/ui/font_library.h"

namespace eng {

namespace {

int to_pango(double px) { return static_cast<int>(px * PANGO_SCALE + (px >= 0.0 ? 0.5 : -0.5)); }

float from_pango(int units) { return static_cast<float>(units) / static_cast<float>(PANGO_SCALE); }

// Pango would swap broken UTF-8 for longer replacement characters; a '?' per bad byte keeps every byte
// offset of the layout equal to the caller's, so line ranges map back onto the original text.
std::string valid_utf8(const std::string& text) {
    std::string out = text;
    const char* begin = out.data();
    const char* end = begin + out.size();
    const char* p = begin;
    while (p < end) {
        const gchar* stop = nullptr;
        if (g_utf8_validate(p, end - p, &stop)) break;
        out[static_cast<size_t>(stop - begin)] = '?';  // also catches embedded NUL bytes
        p = stop + 1;
    }
    return out;
}

}  // namespace

TextLayout::TextLayout(const std::string& text, const TextStyle& style)
    : _text(text), _style(style), _generation(FontLibrary::generation()) {
    _layout = pango_layout_new(FontLibrary::context());

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, _style.families.empty() ? FontLibrary::family_list(Font()).c_str()
                                                                    : _style.families.c_str());
    pango_font_description_set_absolute_size(desc, to_pango(_style.size_px > 0.0 ? _style.size_px : 1.0));
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(_style.weight < 100   ? 100
                                                                     : _style.weight > 1000 ? 1000
                                                                                            : _style.weight));
    pango_layout_set_font_description(_layout, desc);
    pango_font_description_free(desc);

    const bool boxed = _style.width >= 0.0;
    // Pango wraps whatever has a width, so a box that neither wraps nor cuts is left out of the layout and
    // the lines are aligned in it by moving the whole layout.
    const bool pango_boxed = boxed && (_style.wrap == TextWrap::WORD || _style.ellipsis);
    if (pango_boxed) pango_layout_set_width(_layout, to_pango(_style.width));
    if (_style.wrap == TextWrap::WORD && boxed) {
        pango_layout_set_wrap(_layout, PANGO_WRAP_WORD_CHAR);
    }
    if (_style.ellipsis && boxed) {
        pango_layout_set_ellipsize(_layout, PANGO_ELLIPSIZE_END);
        // Without a box height Pango keeps one line per paragraph, which is what a cut label shows.
        if (_style.wrap == TextWrap::WORD && _style.height >= 0.0) {
            pango_layout_set_height(_layout, to_pango(_style.height));
        }
    }
    switch (_style.align) {
        case TextAlign::LEFT: pango_layout_set_alignment(_layout, PANGO_ALIGN_LEFT); break;
        case TextAlign::CENTER: pango_layout_set_alignment(_layout, PANGO_ALIGN_CENTER); break;
        case TextAlign::RIGHT: pango_layout_set_alignment(_layout, PANGO_ALIGN_RIGHT); break;
    }
    if (_style.line_spacing != 0.0) pango_layout_set_spacing(_layout, to_pango(_style.line_spacing));
    const std::string shown = valid_utf8(_text);
    pango_layout_set_text(_layout, shown.c_str(), static_cast<int>(shown.size()));

    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_extents(_layout, &ink, &logical);
    _text_width = from_pango(logical.width);
    _size = Vec2f(boxed ? static_cast<float>(_style.width) : from_pango(logical.x + logical.width),
                    from_pango(logical.height));
    _baseline = from_pango(pango_layout_get_baseline(_layout));
    if (boxed && !pango_boxed) {
        const float natural = from_pango(logical.x + logical.width);
        const float room = static_cast<float>(_style.width) - natural;
        if (_style.align == TextAlign::CENTER) _offset_x = room / 2.0f;
        if (_style.align == TextAlign::RIGHT) _offset_x = room;
    }
    _line_count = pango_layout_get_line_count(_layout);
    const float ink_x0 = std::floor(from_pango(ink.x));
    const float ink_y0 = std::floor(from_pango(ink.y));
    _ink_bounds = Rect2f(Vec2f(ink_x0 + _offset_x, ink_y0), Vec2f(std::ceil(from_pango(ink.x + ink.width)) - ink_x0,
                                                                  std::ceil(from_pango(ink.y + ink.height)) - ink_y0));
}

TextLayout::~TextLayout() {
    if (_layout) g_object_unref(_layout);
}

int TextLayout::unknown_glyph_count() const { return pango_layout_get_unknown_glyphs_count(_layout); }

void TextLayout::draw(cairo_t* cr, const Vec2f& top_left, const Color& color) const {
    if (_text.empty() || color.a <= 0.0) return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_move_to(cr, top_left.x + _offset_x, top_left.y);
    pango_cairo_show_layout(cr, _layout);
    cairo_restore(cr);
}

}  // namespace eng
