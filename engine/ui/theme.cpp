/*
 * Stores look items in one map per kind and builds the theme that engine_default() hands out.
 * Setters and getters form the same key from control type and item name, so a lookup matches that
 * exact pair: nothing here falls back to another type or to the default font or size. An absent
 * item is answered by an empty optional or a null box, which leaves the fallback to the caller.
 * The built-in theme is filled once through the same public setters and is then reachable only as
 * const.
 */
#include "engine/ui/theme.h"

namespace eng {

// Setting the same type and name again replaces the earlier value, as in the other setters.
// "Button" and "font_color" are stored under "Button/font_color"; since each kind has its own map,
// a colour and a constant may share that key without clashing.
void Theme::set_color(const std::string& type, const std::string& name, const Color& value) {
    _colors[key(type, name)] = value;
}

void Theme::set_constant(const std::string& type, const std::string& name, int value) {
    _constants[key(type, name)] = value;
}

void Theme::set_font_size(const std::string& type, const std::string& name, int value) {
    _font_sizes[key(type, name)] = value;
}

void Theme::set_font(const std::string& type, const std::string& name, const Font& value) {
    _fonts[key(type, name)] = value;
}

// A null box can be stored, but stylebox() then answers just as it does for an item that was never
// set.
void Theme::set_stylebox(const std::string& type, const std::string& name, StyleBoxRef value) {
    _styleboxes[key(type, name)] = std::move(value);
}

// Answers a copy, so the result stays usable after the theme changes or goes away. Looking up with
// find() also means that asking for an unknown item never adds an entry.
std::optional<Color> Theme::color(const std::string& type, const std::string& name) const {
    auto it = _colors.find(key(type, name));
    return it == _colors.end() ? std::nullopt : std::optional<Color>(it->second);
}

std::optional<int> Theme::constant(const std::string& type, const std::string& name) const {
    auto it = _constants.find(key(type, name));
    return it == _constants.end() ? std::nullopt : std::optional<int>(it->second);
}

// Looks at type-specific sizes only. In the built-in theme, "Label" with "font_size" answers
// nothing although the default size is 16; the caller has to ask default_font_size() next.
std::optional<int> Theme::font_size(const std::string& type, const std::string& name) const {
    auto it = _font_sizes.find(key(type, name));
    return it == _font_sizes.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<Font> Theme::font(const std::string& type, const std::string& name) const {
    auto it = _fonts.find(key(type, name));
    return it == _fonts.end() ? std::nullopt : std::optional<Font>(it->second);
}

StyleBoxRef Theme::stylebox(const std::string& type, const std::string& name) const {
    auto it = _styleboxes.find(key(type, name));
    return it == _styleboxes.end() ? nullptr : it->second;
}

namespace {

// Builds a flat box with margin_h on the left and right and margin_v on the top and bottom.
// Margins of 8 and 4 thus add up to 16 across and 8 down. The border width defaults to 0, so
// border_color matters only to callers that pass a width too.
StyleBoxRef box(const Color& fill, float margin_h, float margin_v, float radius = 3.0f, float border = 0.0f,
                const Color& border_color = Color(0, 0, 0, 0)) {
    StyleBox b = StyleBox::flat(fill);
    b.set_corner_radius_all(radius);
    b.set_border_width_all(border);
    b.border_color = border_color;
    b.content_margin[SIDE_LEFT] = margin_h;
    b.content_margin[SIDE_RIGHT] = margin_h;
    b.content_margin[SIDE_TOP] = margin_v;
    b.content_margin[SIDE_BOTTOM] = margin_v;
    return make_style_box(b);
}

// Fills a fresh theme and returns it by value. It sets a default size but no default font, so
// default_font() stays empty here and text drawing has to find its font elsewhere.
Theme make_engine_default() {
    Theme t;
    t.set_default_font_size(16);
    const Color text(0.875, 0.875, 0.875, 1);
    const Color text_dim(0.875, 0.875, 0.875, 0.5);
    const Color text_bright(1, 1, 1, 1);

    t.set_color("Label", "font_color", text);
    t.set_constant("Label", "line_spacing", 3);
    t.set_color("RichTextLabel", "default_color", text);
    t.set_constant("RichTextLabel", "line_separation", 0);

    // Keys match by exact type, so each of the three needs its own full set; CheckButton and
    // OptionButton would get nothing from entries made for Button. The fill tells the states
    // apart: grey 0.1 normally, 0.225 under the pointer and 0 when pressed, while disabled keeps
    // the normal grey at half the alpha, 0.3 instead of 0.6.
    for (const char* type : {"Button", "CheckButton", "OptionButton"}) {
        t.set_stylebox(type, "normal", box(Color(0.1, 0.1, 0.1, 0.6), 8, 4));
        t.set_stylebox(type, "hover", box(Color(0.225, 0.225, 0.225, 0.6), 8, 4));
        t.set_stylebox(type, "pressed", box(Color(0.0, 0.0, 0.0, 0.6), 8, 4));
        t.set_stylebox(type, "disabled", box(Color(0.1, 0.1, 0.1, 0.3), 8, 4));
        // An empty box instead of no entry, so the lookup finds something and does not answer
        // null.
        t.set_stylebox(type, "focus", make_style_box(StyleBox::empty()));
        t.set_color(type, "font_color", text);
        // Text brightens by state: 0.875 normally, 0.95 for hover and focus, and 1 when pressed.
        t.set_color(type, "font_hover_color", Color(0.95, 0.95, 0.95, 1));
        t.set_color(type, "font_pressed_color", text_bright);
        t.set_color(type, "font_hover_pressed_color", text_bright);
        t.set_color(type, "font_focus_color", Color(0.95, 0.95, 0.95, 1));
        t.set_color(type, "font_disabled_color", text_dim);
        t.set_constant(type, "h_separation", 4);
    }
    // The switch of a check button.
    t.set_color("CheckButton", "switch_on_color", Color(0.44, 0.73, 0.98, 1));
    t.set_color("CheckButton", "switch_off_color", Color(0.35, 0.35, 0.35, 1));
    t.set_color("CheckButton", "switch_knob_color", Color(0.95, 0.95, 0.95, 1));
    t.set_constant("CheckButton", "switch_width", 36);
    t.set_constant("CheckButton", "switch_height", 20);
    t.set_constant("OptionButton", "arrow_margin", 4);

    // The trailing arguments are margins 4 and 4, radius 3 and border width 1 with its colour.
    t.set_stylebox("PopupMenu", "panel", box(Color(0.13, 0.13, 0.13, 1), 4, 4, 3, 1, Color(0.3, 0.3, 0.3, 1)));
    t.set_stylebox("PopupMenu", "hover", box(Color(0.3, 0.3, 0.3, 1), 8, 4, 2));
    t.set_color("PopupMenu", "font_color", text);
    t.set_color("PopupMenu", "font_hover_color", text_bright);
    t.set_constant("PopupMenu", "v_separation", 4);

    // The same value is repeated for the box types because a lookup for HBoxContainer does not
    // reach the BoxContainer entry.
    t.set_constant("BoxContainer", "separation", 4);
    t.set_constant("HBoxContainer", "separation", 4);
    t.set_constant("VBoxContainer", "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"}) {
        // Explicit zeros make these lookups succeed with 0 instead of an empty optional.
        t.set_constant("MarginContainer", side, 0);
    }
    t.set_stylebox("Panel", "panel", box(Color(0.1, 0.1, 0.1, 0.6), 0, 0, 3));
    t.set_stylebox("PanelContainer", "panel", box(Color(0.1, 0.1, 0.1, 0.6), 0, 0, 3));

    t.set_stylebox("ScrollContainer", "panel", make_style_box(StyleBox::empty()));
    t.set_stylebox("ScrollContainer", "scroll", box(Color(0.1, 0.1, 0.1, 0.4), 0, 0, 4));
    t.set_stylebox("ScrollContainer", "grabber", box(Color(1, 1, 1, 0.4), 0, 0, 4));
    // Differs from the plain grabber only in alpha, 0.6 against 0.4, so highlighting changes no
    // size.
    t.set_stylebox("ScrollContainer", "grabber_highlight", box(Color(1, 1, 1, 0.6), 0, 0, 4));
    t.set_constant("ScrollContainer", "scrollbar_width", 12);

    for (const char* type : {"HSlider", "VSlider"}) {
        t.set_stylebox(type, "slider", box(Color(0.1, 0.1, 0.1, 0.6), 0, 0, 2));
        t.set_stylebox(type, "grabber_area", box(Color(0.44, 0.73, 0.98, 0.8), 0, 0, 2));
        t.set_color(type, "grabber_color", Color(0.95, 0.95, 0.95, 1));
        t.set_constant(type, "grabber_size", 16);
        t.set_constant(type, "track_thickness", 4);
    }

    // Text fields: a light outline while focused.
    StyleBox outline = StyleBox::flat(Color(0, 0, 0, 0));
    // Leaves only the border ring visible, so the fill of the box is not painted; the zero margins
    // below add no padding of their own.
    outline.draw_center = false;
    outline.set_border_width_all(2.0f);
    outline.border_color = Color(0.44, 0.73, 0.98, 0.9);
    outline.set_corner_radius_all(3.0f);
    outline.set_content_margin_all(0.0f);
    // LineEdit and SpinBox are given this same reference, so both show an identical focus ring.
    const StyleBoxRef focus_outline = make_style_box(outline);
    t.set_stylebox("LineEdit", "normal", box(Color(0.1, 0.1, 0.1, 0.6), 8, 4));
    t.set_stylebox("LineEdit", "read_only", box(Color(0.1, 0.1, 0.1, 0.3), 8, 4));
    t.set_stylebox("LineEdit", "focus", focus_outline);
    t.set_color("LineEdit", "font_color", text);
    t.set_color("LineEdit", "font_placeholder_color", Color(0.875, 0.875, 0.875, 0.6));
    t.set_color("LineEdit", "font_uneditable_color", text_dim);
    t.set_color("LineEdit", "caret_color", Color(0.95, 0.95, 0.95, 1));
    t.set_color("LineEdit", "selection_color", Color(0.44, 0.73, 0.98, 0.4));
    t.set_constant("LineEdit", "caret_width", 1);
    t.set_constant("LineEdit", "minimum_character_width", 4);

    t.set_stylebox("SpinBox", "normal", box(Color(0.1, 0.1, 0.1, 0.6), 8, 4));
    t.set_stylebox("SpinBox", "focus", focus_outline);
    t.set_color("SpinBox", "font_color", text);
    t.set_color("SpinBox", "arrow_color", text);
    t.set_constant("SpinBox", "buttons_width", 16);

    t.set_stylebox("TooltipPanel", "panel", box(Color(0.12, 0.12, 0.12, 0.94), 8, 4, 3, 1, Color(0.35, 0.35, 0.35, 1)));
    t.set_color("TooltipLabel", "font_color", text);
    // The one type-specific font size in this theme; it makes tooltip text smaller than the
    // default of 16.
    t.set_font_size("TooltipLabel", "font_size", 14);

    t.set_constant("HSeparator", "separation", 4);
    t.set_constant("VSeparator", "separation", 4);
    t.set_constant("HSeparator", "thickness", 1);
    t.set_constant("VSeparator", "thickness", 1);
    t.set_color("HSeparator", "color", Color(1, 1, 1, 0.2));
    t.set_color("VSeparator", "color", Color(1, 1, 1, 0.2));
    return t;
}

}  // namespace

const Theme& Theme::engine_default() {
    // Built on the first call, with initialisation that is safe when several threads arrive at
    // once. The theme is never deleted, so the reference stays valid even in destructors that run
    // at program exit.
    static const Theme* theme = new Theme(make_engine_default());
    return *theme;
}

}  // namespace eng
