/*
 * Turns tones and colours into finished widgets. For the tone-based ones, the tone picks a fill, a
 * box function adds the ink border, margins and shadow, and a factory hangs the box on a new
 * widget as a theme override. Factories return a unique_ptr, so the caller owns the widget with
 * its children. The shared state is the font cache and the two picture slots, all filled on first
 * use; the fonts alone can be forgotten again, through reset_font_cache_for_tests.
 */
#include "ui/visual/paper_style.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/utf8_text.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

namespace {

// Font files by resource path; an absent file stays absent for the life of the process.
struct FontCache {
    // An empty optional means the file was looked for and not found; no entry means it has not
    // been looked for yet.
    std::map<std::string, std::optional<eng::Font>> by_path;
    std::set<int64_t> chained;  // identities of fonts whose fallback chain is attached
};

FontCache& font_cache() {
    static FontCache cache;
    return cache;
}

// Stores the result of the first lookup, found or not, so later calls for the same path never
// reach the file system. For the display path the entry is later replaced by font_display.
std::optional<eng::Font> cached_font(const std::string& path) {
    FontCache& cache = font_cache();
    auto found = cache.by_path.find(path);
    if (found != cache.by_path.end()) return found->second;
    std::optional<eng::Font> font;
    if (eng::FileSystem::resource_exists(path)) font = eng::Font::make({eng::FileSystem::resource_path(path)}, {});
    cache.by_path.emplace(path, font);
    return font;
}

StyleBox ink_box(const Color& fill) {
    StyleBox b = StyleBox::flat(fill);
    b.border_color = PaperStyle::INK;
    return b;
}

void set_margins(StyleBox& b, float left, float top, float right, float bottom) {
    // Written by side name, so the left, top, right, bottom order of the parameters does not
    // depend on how the engine numbers its sides.
    b.content_margin[eng::SIDE_LEFT] = left;
    b.content_margin[eng::SIDE_TOP] = top;
    b.content_margin[eng::SIDE_RIGHT] = right;
    b.content_margin[eng::SIDE_BOTTOM] = bottom;
}

void set_shadow(StyleBox& b, double alpha, float size, Vec2f offset) {
    b.shadow_color = Color(0, 0, 0, alpha);
    b.shadow_size = size;
    b.shadow_offset = offset;
}

// A circle of the given diameter: a panel whose radius is half its side.
std::unique_ptr<eng::Panel> make_disc(float diameter, const Color& fill, float border) {
    auto disc = std::make_unique<eng::Panel>();
    StyleBox b = ink_box(fill);
    b.set_border_width_all(border);
    b.set_corner_radius_all(diameter / 2.0f);
    disc->add_theme_stylebox_override("panel", eng::make_style_box(b));
    disc->set_custom_minimum_size(Vec2f(diameter, diameter));
    disc->set_mouse_filter(eng::MouseFilter::IGNORE);
    return disc;
}

// Every look of a button but the disabled one shows the text in this colour.
void set_active_font_colors(eng::Button& button, const Color& color) {
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color",
                             "font_focus_color"}) {
        // The disabled colour is left out on purpose of the name: set_button_font_colors adds it,
        // while make_icon_button leaves it to the theme.
        button.add_theme_color_override(name, color);
    }
}

const eng::Texture& load_picture(const char* path, std::optional<eng::Texture>& slot) {
    // The slot is filled even when the load gives a null texture, so a missing file is tried once
    // and warned about once. The returned reference points into the slot, which must therefore
    // outlive its users; the callers pass function statics.
    if (!slot) {
        slot = eng::Texture::load(path);
        if (slot->is_null()) eng::Log::warning(eng::Log::format("[PaperStyle] Picture missing: %s", path));
    }
    return *slot;
}

}  // namespace

Color PaperStyle::color_for_tone(int tone) {
    switch (tone) {
        case Tone::PAPER: return PAPER;
        case Tone::PAPER_WARM: return PAPER_WARM;
        case Tone::PAPER_COOL: return PAPER_COOL;
        case Tone::PAPER_BLUE: return PAPER_BLUE;
        case Tone::PAPER_PINK: return PAPER_PINK;
        case Tone::JADE: return JADE;
        case Tone::GOLD: return GOLD;
        case Tone::WARM_RED: return WARM_RED;
        case Tone::BUTTON_BLUE: return BUTTON_BLUE;
        case Tone::INK: return INK;
        // Tones arrive as plain ints, so a number outside the enum is possible and must still give
        // a colour.
        default: return PAPER;
    }
}

// The first call loads the display file and swaps its cache entry for a chained font; later calls
// find that font's id in the chained set and return at once. With no display file the result is
// empty, and the fallbacks are not tried in its place.
std::optional<eng::Font> PaperStyle::font_display() {
    FontCache& cache = font_cache();
    std::optional<eng::Font> display = cached_font(DISPLAY_FONT_PATH);
    if (!display || cache.chained.count(display->id()) != 0) return display;
    // Attach the chain once: the display file, then the fallback files that exist, in order.
    std::vector<std::string> files = display->files();
    for (const char* path : FALLBACK_FONT_PATHS) {
        if (std::optional<eng::Font> fallback = cached_font(path)) {
            // Each fallback was made from one path, so this adds one file per font found. Order
            // matters: the display file stays first and a missing fallback simply leaves no gap.
            for (const std::string& f : fallback->files()) files.push_back(f);
        }
    }
    eng::Font chained = eng::Font::make(std::move(files), {});
    // Both writes are needed. Without the new entry the next call would get the unchained font,
    // and without the id it would append the fallbacks again. The check relies on a copied font
    // keeping its id.
    cache.by_path[DISPLAY_FONT_PATH] = chained;
    cache.chained.insert(chained.id());
    return chained;
}

eng::ThemeRef PaperStyle::create_default_theme() {
    auto theme = std::make_shared<eng::Theme>();
    // Without a display font the theme's default font is left unset, but the size still applies.
    if (std::optional<eng::Font> font = font_display()) theme->set_default_font(*font);
    theme->set_default_font_size(18);
    return theme;
}

// Replaces paths and chained ids together, so the next font_display call rebuilds the chain from
// the files then present. The coin and diamond pictures are not affected.
void PaperStyle::reset_font_cache_for_tests() { font_cache() = FontCache(); }

const eng::Texture& PaperStyle::coin_icon_texture() {
    static std::optional<eng::Texture> slot;
    return load_picture(COIN_ICON_PATH, slot);
}

const eng::Texture& PaperStyle::diamond_icon_texture() {
    static std::optional<eng::Texture> slot;
    return load_picture(DIAMOND_ICON_PATH, slot);
}

StyleBox PaperStyle::paper_box(int tone, float border_width, float corner_radius) {
    StyleBox b = ink_box(color_for_tone(tone));
    b.set_border_width_all(border_width);
    // Hand-cut corners: the diagonal pair one pixel tighter than the other.
    b.corner_radius[eng::CORNER_TOP_LEFT] = corner_radius;
    // With the default radius of 7, top left and bottom right get 7, the other two 6.
    b.corner_radius[eng::CORNER_TOP_RIGHT] = corner_radius - 1;
    b.corner_radius[eng::CORNER_BOTTOM_LEFT] = corner_radius - 1;
    b.corner_radius[eng::CORNER_BOTTOM_RIGHT] = corner_radius;
    set_margins(b, 12, 10, 12, 10);
    set_shadow(b, 0.25, 3, Vec2f(3, 4));
    return b;
}

StyleBox PaperStyle::chip_box(int tone) {
    StyleBox b = ink_box(color_for_tone(tone));
    b.set_border_width_all(2);
    b.set_corner_radius_all(8);
    set_margins(b, 9, 6, 9, 6);
    set_shadow(b, 0.18, 0, Vec2f(2, 2));
    return b;
}

StyleBox PaperStyle::button_box(int tone, bool pressed) {
    StyleBox b = ink_box(color_for_tone(tone));
    b.set_border_width_all(3);
    // Must follow set_border_width_all, which would overwrite it. The thick lower edge of 5 makes
    // the raised button look deep; pressed, it drops to 2.
    b.border_width[eng::SIDE_BOTTOM] = pressed ? 2 : 5;
    // Far more than half the height of a button, to ask for fully round ends.
    b.set_corner_radius_all(999);
    // The total vertical margin stays the same, so a pressed button keeps its size.
    if (pressed) {
        // 10 + 12 equals the raised 11 + 11, so the row around the button does not shift while it
        // is held.
        set_margins(b, 20, 10, 20, 12);
    } else {
        set_margins(b, 20, 11, 20, 11);
    }
    set_shadow(b, 0.25, pressed ? 0 : 4, Vec2f(0, 3));
    return b;
}

StyleBox PaperStyle::icon_btn_box(int tone, bool pressed) {
    StyleBox b = ink_box(color_for_tone(tone));
    b.set_border_width_all(2);
    // The bottom edge goes from 3 to 2 when pressed. The margins below go from 2 and 2 to 3 and 1,
    // still 4 in all, which moves the symbol down one pixel.
    b.border_width[eng::SIDE_BOTTOM] = pressed ? 2 : 3;
    b.set_corner_radius_all(12);
    // Pressed sinks by the border it loses; the total vertical margin stays the same.
    set_margins(b, 4, pressed ? 3 : 2, 4, pressed ? 1 : 2);
    set_shadow(b, 0.22, 0, pressed ? Vec2f(0, 1) : Vec2f(0, 3));
    return b;
}

void PaperStyle::set_button_looks(eng::Button& button, const StyleBox& raised, const StyleBox& pressed,
                                  const StyleBox* disabled) {
    const eng::StyleBoxRef up = eng::make_style_box(raised);
    button.add_theme_stylebox_override("normal", up);
    button.add_theme_stylebox_override("focus", up);
    StyleBox hover = raised;
    // The white target carries the fill's own alpha, so only the colour moves and a translucent
    // fill stays as translucent. A red channel of 111 becomes 111 + 0.16 * 144, about 134.
    hover.bg_color = raised.bg_color.lerp(Color(1, 1, 1, raised.bg_color.a), HOVER_LIFT);
    button.add_theme_stylebox_override("hover", eng::make_style_box(hover));
    StyleBox held = pressed;
    // Shades the same way with alpha kept: a red channel of 111 becomes 111 - 0.08 * 84, about
    // 104. The shading is applied here, so callers pass the pressed box with its plain fill.
    held.bg_color = pressed.bg_color.lerp(Color(INK.r, INK.g, INK.b, pressed.bg_color.a), PRESS_SHADE);
    const eng::StyleBoxRef down = eng::make_style_box(held);
    button.add_theme_stylebox_override("pressed", down);
    // Set as well as the pressed look, so a button held under the pointer does not fall back to
    // another box.
    button.add_theme_stylebox_override("hover_pressed", down);
    // A null pointer sets no override, which leaves the disabled look to the theme.
    if (disabled) button.add_theme_stylebox_override("disabled", eng::make_style_box(*disabled));
}

void PaperStyle::set_button_font_colors(eng::Button& button, const Color& color, double disabled_alpha) {
    set_active_font_colors(button, color);
    // The given alpha replaces the colour's own instead of multiplying it.
    button.add_theme_color_override("font_disabled_color", Color(color.r, color.g, color.b, disabled_alpha));
}

std::unique_ptr<eng::Button> PaperStyle::make_button(const std::string& text, int tone, int font_size) {
    auto button = std::make_unique<eng::Button>("", text);
    button->set_font_size(font_size);
    set_button_font_colors(*button, INK, 0.72);
    const StyleBox raised = button_box(tone, false);
    // The raised box doubles as the disabled one, so a disabled button keeps its shape and fill,
    // and just its text fades, to 0.72.
    set_button_looks(*button, raised, button_box(tone, true), &raised);
    return button;
}

std::unique_ptr<eng::Button> PaperStyle::make_icon_button(const std::string& symbol, int tone, int size) {
    auto button = std::make_unique<eng::Button>("", symbol);
    button->set_custom_minimum_size(Vec2f(static_cast<float>(size), static_cast<float>(size)));
    // The symbol scales with the square and is rounded down: size 42 gives 26 (from 26.04), size
    // 48 gives 29 (from 29.76).
    button->set_font_size(static_cast<int>(std::floor(0.62 * size)));
    set_active_font_colors(*button, INK);
    set_button_looks(*button, icon_btn_box(tone, false), icon_btn_box(tone, true), nullptr);
    return button;
}

std::unique_ptr<eng::PanelContainer> PaperStyle::make_hud_chip(const std::string& label, const std::string& value,
                                                               int tone) {
    auto chip = std::make_unique<eng::PanelContainer>();
    chip->add_theme_stylebox_override("panel", eng::make_style_box(chip_box(tone)));
    auto* column = chip->make_child<eng::VBoxContainer>();
    column->set_separation(0);
    // The caption goes in before the value, because callers may reach the value as child 1 of this
    // column.
    column->add(PaperLabel::make(label, 13, INK_SOFT));
    column->add(PaperLabel::make(value, 22, INK));
    return chip;
}

std::unique_ptr<TiltedFrame> PaperStyle::make_stamp(const std::string& text, const Color& accent, float rotation_deg) {
    auto stamp = std::make_unique<TiltedFrame>();
    // Counts characters, not bytes. Three Chinese characters take nine bytes in UTF-8 but must
    // give 18 * 3 + 24 = 78 pixels of width, not 186.
    const float chars = static_cast<float>(eng::Utf8Text::length(text));
    stamp->set_custom_minimum_size(Vec2f(18.0f * chars + 24.0f, 36.0f));
    stamp->set_tilt_degrees(rotation_deg);
    auto* frame = stamp->make_child<eng::PanelContainer>();
    StyleBox b = StyleBox::flat(Color(0, 0, 0, 0));
    b.border_color = accent;
    b.set_border_width_all(3);
    b.set_corner_radius_all(6);
    set_margins(b, 10, 2, 10, 2);
    frame->add_theme_stylebox_override("panel", eng::make_style_box(b));
    frame->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Ownership moves into the frame; the pointer that comes back is borrowed, for the tint below.
    eng::Label* label = frame->add(PaperLabel::make(text, 18, accent, PaperLabel::Layout::CENTRED));
    // Rubber ink never covers fully.
    label->set_modulate(Color(1, 1, 1, 0.9));
    return stamp;
}

std::unique_ptr<eng::VBoxContainer> PaperStyle::make_calendar_badge(int64_t day, const std::string& header) {
    auto badge = std::make_unique<eng::VBoxContainer>();
    badge->set_custom_minimum_size(Vec2f(56, 56));
    // No gap, so the red header and the day sheet meet and read as one badge.
    badge->set_separation(0);

    auto* top = badge->make_child<eng::PanelContainer>();
    StyleBox head = ink_box(WARM_RED);
    head.set_border_width_all(2);
    head.corner_radius[eng::CORNER_TOP_LEFT] = 7;
    head.corner_radius[eng::CORNER_TOP_RIGHT] = 7;
    set_margins(head, 4, 1, 4, 1);
    top->add_theme_stylebox_override("panel", eng::make_style_box(head));
    top->add(PaperLabel::make(header, 13, CREAM, PaperLabel::Layout::CENTRED));

    auto* sheet = badge->make_child<eng::PanelContainer>();
    StyleBox page = ink_box(CREAM);
    page.set_border_width_all(2);
    // The header's own bottom border already draws the line between the two parts; a top border
    // here would double it to 4 pixels. The corners are split the same way, rounded at the top of
    // the header and the bottom of the sheet.
    page.border_width[eng::SIDE_TOP] = 0;
    page.corner_radius[eng::CORNER_BOTTOM_LEFT] = 7;
    page.corner_radius[eng::CORNER_BOTTOM_RIGHT] = 7;
    set_margins(page, 4, 2, 4, 4);
    sheet->add_theme_stylebox_override("panel", eng::make_style_box(page));
    sheet->add(PaperLabel::make(std::to_string(day), 30, INK, PaperLabel::Layout::CENTRED));
    return badge;
}

std::unique_ptr<eng::HBoxContainer> PaperStyle::make_spiral_rings(int count) {
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(14);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    // A count of zero or less gives an empty row. Twelve rings of 14 with eleven gaps of 14 need
    // 322 pixels.
    for (int i = 0; i < count; ++i) row->add(make_disc(14, RING_BEIGE, 2));
    return row;
}

std::unique_ptr<eng::TextureRect> PaperStyle::_make_picture_icon(const eng::Texture& texture, int size) {
    auto icon = std::make_unique<eng::TextureRect>();
    icon->set_texture(texture);
    // Keeps the picture's own pixel size from setting the icon's minimum size, so the square below
    // decides it. The stretch mode then fits the picture inside without distorting it.
    icon->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    icon->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    icon->set_custom_minimum_size(Vec2f(static_cast<float>(size), static_cast<float>(size)));
    icon->set_mouse_filter(eng::MouseFilter::IGNORE);
    return icon;
}

std::unique_ptr<eng::TextureRect> PaperStyle::make_coin_icon(int size) {
    return _make_picture_icon(coin_icon_texture(), size);
}

std::unique_ptr<eng::TextureRect> PaperStyle::make_diamond_icon(int size) {
    return _make_picture_icon(diamond_icon_texture(), size);
}

std::unique_ptr<eng::Panel> PaperStyle::make_hairline(const Color& color) {
    auto line = std::make_unique<eng::Panel>("Hairline");
    StyleBox b = StyleBox::flat(color);
    b.set_content_margin_all(0);
    line->add_theme_stylebox_override("panel", eng::make_style_box(b));
    // Only the height is fixed; the width comes from the expand-and-fill flag, so the line needs a
    // parent that honours it.
    line->set_custom_minimum_size(Vec2f(0, 2));
    line->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    line->set_mouse_filter(eng::MouseFilter::IGNORE);
    return line;
}

std::unique_ptr<eng::HBoxContainer> PaperStyle::make_risk_dots(int level, int maximum) {
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(3);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Keeps the number of red dots within the row: with a maximum of 8, level 11 fills all 8 and
    // level -2 fills none.
    const int64_t filled = eng::clampi(level, 0, maximum);
    // The row has the same number of dots at every level, so its width stays put. Level 3 of 8
    // gives three red dots, then five pale ones.
    for (int i = 0; i < maximum; ++i) row->add(make_disc(10, i < filled ? WARM_RED : SHELL_LIGHT, 1));
    return row;
}

}  // namespace lm
