/*
 * Builds the paper-like controls of the home screen: backdrop, notes, buttons, badges, tape and
 * pins. Each make function hands a new control to the caller, who owns it and places it in a tree.
 * The looks come from box functions that return style boxes by value, so one box can start from
 * another and change it freely. The backdrop shows a picture if one is found and otherwise draws a
 * grid. The only state kept between calls is that picture.
 */
#include "ui/visual/lobby_home_style.h"

#include <cmath>
#include <optional>

#include "engine/core/file_system.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

using eng::Color;
using eng::StyleBox;
using eng::Vec2f;

namespace {

// The optional tells two states apart: no value means not looked up yet, while an empty texture
// means looked up and not found. Being a local static, it is built on first use, whatever the
// order of static initialisation elsewhere.
std::optional<eng::Texture>& background_slot() {
    static std::optional<eng::Texture> slot;
    return slot;
}

StyleBox toned_box(int tone, float border) {
    StyleBox b = StyleBox::flat(PaperStyle::color_for_tone(tone));
    b.border_color = PaperStyle::INK;
    b.set_border_width_all(border);
    return b;
}

void set_margins(StyleBox& b, float across, float down) {
    b.content_margin[eng::SIDE_LEFT] = across;
    b.content_margin[eng::SIDE_RIGHT] = across;
    b.content_margin[eng::SIDE_TOP] = down;
    b.content_margin[eng::SIDE_BOTTOM] = down;
}

void set_shadow(StyleBox& b, const Color& color, float size, Vec2f offset) {
    b.shadow_color = color;
    b.shadow_size = size;
    b.shadow_offset = offset;
}

}  // namespace

// A missing picture is remembered as an empty texture, so the file system is asked once and not at
// every call. A picture that appears later goes unnoticed until the slot is reset.
const eng::Texture& LobbyHomeStyle::background_texture() {
    std::optional<eng::Texture>& slot = background_slot();
    if (!slot) slot = eng::FileSystem::resource_exists(BACKGROUND_PATH) ? eng::Texture::load(BACKGROUND_PATH) : eng::Texture();
    return *slot;
}

// Destroys the stored texture, so references that background_texture returned earlier must not be
// used after this.
void LobbyHomeStyle::reset_background_for_tests() { background_slot().reset(); }

std::unique_ptr<eng::Control> LobbyHomeStyle::make_cutting_mat_background() {
    auto mat = std::make_unique<eng::Control>("CuttingMatBackground");
    mat->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    mat->set_mouse_filter(eng::MouseFilter::IGNORE);
    const eng::Texture& picture = background_texture();
    if (picture) {
        auto* art = mat->make_child<eng::TextureRect>("CuttingMatPicture");
        art->set_texture(picture);
        art->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        // Covering the area while keeping the aspect can make the picture overhang on one axis,
        // which is why the contents are clipped below.
        art->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_COVERED);
        art->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        art->set_mouse_filter(eng::MouseFilter::IGNORE);
        art->set_clip_contents(true);
        return mat;
    }
    // The raw pointer stays valid when the unique_ptr is moved to the caller, as the control
    // itself does not move. The callback belongs to that same control.
    eng::Control* self = mat.get();
    mat->set_draw_callback([self](eng::Canvas& canvas) { draw_cutting_mat(canvas, self->size()); });
    // The number and length of the lines depend on the size, so each resize needs a new drawing.
    mat->resized.connect(*mat, [self] { self->queue_redraw(); });
    return mat;
}

void LobbyHomeStyle::draw_cutting_mat(eng::Canvas& canvas, const Vec2f& size) {
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
    const eng::Rect2f whole(Vec2f(), size);
    canvas.draw_rect(whole, PaperStyle::MAT_GREEN);
    const Color& dark = PaperStyle::MAT_GREEN_DARK;
    // A thin layer of the dark green at 18 percent tones the base colour down before the lines go
    // on top.
    canvas.draw_rect(whole, Color(dark.r, dark.g, dark.b, 0.18));
    // Whole pixels for every line: a one-pixel line sits on a pixel centre, a two-pixel one on an edge.
    const int columns = static_cast<int>(std::floor(std::max(GRID_MIN_EXTENT.x, size.x) / GRID_STEP));
    const int rows = static_cast<int>(std::floor(std::max(GRID_MIN_EXTENT.y, size.y) / GRID_STEP));
    // GRID_MAJOR_STEP must not be smaller than GRID_STEP: the quotient would be cut to 0, and the
    // remainders below would divide by zero.
    const int major_every = static_cast<int>(GRID_MAJOR_STEP / GRID_STEP);
    for (int i = 0; i <= columns; ++i) {
        const bool major = i % major_every == 0;
        const float x = static_cast<float>(i) * GRID_STEP + (major ? 0.0f : 0.5f);
        canvas.draw_line(Vec2f(x, 0), Vec2f(x, size.y), major ? GRID_MAJOR : GRID_MINOR, major ? 2.0f : 1.0f);
    }
    for (int i = 0; i <= rows; ++i) {
        const bool major = i % major_every == 0;
        const float y = static_cast<float>(i) * GRID_STEP + (major ? 0.0f : 0.5f);
        canvas.draw_line(Vec2f(0, y), Vec2f(size.x, y), major ? GRID_MAJOR : GRID_MINOR, major ? 2.0f : 1.0f);
    }
}

// Takes ownership of the content; null leaves the paper empty. Tape and pin become children of the
// note and not of the paper panel, so they can reach over its edges and are not laid out as its
// content.
std::unique_ptr<TiltedFrame> LobbyHomeStyle::make_note_panel(std::unique_ptr<eng::Control> content, int tone,
                                                             Vec2f minimum_size, bool with_tape, bool with_pin,
                                                             float tilt_deg) {
    auto note = std::make_unique<TiltedFrame>("NotePanel");
    note->set_custom_minimum_size(minimum_size);
    note->set_tilt_degrees(tilt_deg);
    auto* panel = note->make_child<eng::PanelContainer>("NotePaper");
    panel->add_theme_stylebox_override("panel", eng::make_style_box(note_box(tone)));
    if (content) panel->add(std::move(content));
    if (with_tape) {
        // Centred on the top edge, from 12 above it to 8 below.
        eng::Panel* tape = note->add(make_tape(76, -3));
        tape->set_anchor(eng::SIDE_LEFT, 0.5f);
        tape->set_anchor(eng::SIDE_RIGHT, 0.5f);
        tape->set_offset(eng::SIDE_LEFT, -38);
        tape->set_offset(eng::SIDE_RIGHT, 38);
        tape->set_offset(eng::SIDE_TOP, -12);
        tape->set_offset(eng::SIDE_BOTTOM, 8);
    }
    if (with_pin) {
        // On the top-right corner: 18 inside to 6 outside, 10 above to 14 below the top.
        eng::Panel* pin = note->add(make_pin(24));
        pin->set_anchor(eng::SIDE_LEFT, 1.0f);
        pin->set_anchor(eng::SIDE_RIGHT, 1.0f);
        pin->set_offset(eng::SIDE_LEFT, -18);
        pin->set_offset(eng::SIDE_RIGHT, 6);
        pin->set_offset(eng::SIDE_TOP, -10);
        pin->set_offset(eng::SIDE_BOTTOM, 14);
    }
    return note;
}

std::unique_ptr<eng::Button> LobbyHomeStyle::make_home_button(const std::string& text, int tone, int font_size,
                                                              Vec2f minimum_size) {
    auto button = std::make_unique<eng::Button>("", text);
    button->set_font_size(font_size);
    button->set_custom_minimum_size(minimum_size);
    button->set_focus_mode(eng::FocusMode::NONE);
    PaperStyle::set_button_font_colors(*button, PaperStyle::INK, 1.0);
    button->add_theme_color_override("font_disabled_color", Color(0, 0, 0, 0.45));
    // The disabled look uses the paper tone whatever tone was asked for, so disabled buttons look
    // alike.
    const StyleBox disabled = button_box(PaperStyle::Tone::PAPER, false);
    PaperStyle::set_button_looks(*button, button_box(tone, false), button_box(tone, true), &disabled);
    return button;
}

// Starts as a home button and then replaces all its looks, because the wide side margins would
// squeeze the symbol: on a side of 48, margins of 22 leave only 4. The font takes 0.52 of the
// side, cut to a whole number, so 48 gives 24.
std::unique_ptr<eng::Button> LobbyHomeStyle::make_icon_button(const std::string& symbol, int tone, int size) {
    const float side = static_cast<float>(size);
    auto button = make_home_button(symbol, tone, static_cast<int>(side * 0.52f), Vec2f(side, side));
    const StyleBox disabled = icon_button_box(PaperStyle::Tone::PAPER, false);
    PaperStyle::set_button_looks(*button, icon_button_box(tone, false), icon_button_box(tone, true), &disabled);
    return button;
}

std::unique_ptr<eng::PanelContainer> LobbyHomeStyle::make_badge(const std::string& text, int tone, int font_size) {
    auto badge = std::make_unique<eng::PanelContainer>("Badge");
    badge->add_theme_stylebox_override("panel", eng::make_style_box(badge_box(tone)));
    // The badge takes no pointer input, so it does not block a control it is placed on.
    badge->set_mouse_filter(eng::MouseFilter::IGNORE);
    badge->add(PaperLabel::make(text, font_size, PaperStyle::INK, PaperLabel::Layout::CENTRED));
    return badge;
}

std::unique_ptr<eng::Panel> LobbyHomeStyle::make_tape(float width, float rotation_deg) {
    auto tape = std::make_unique<eng::Panel>("Tape");
    StyleBox b = StyleBox::flat(PaperStyle::TAPE);
    b.border_color = Color(0, 0, 0, 0.28);
    b.set_border_width_all(1);
    b.set_content_margin_all(0);
    set_shadow(b, Color(0, 0, 0, 0.16), 2, Vec2f(1, 2));
    tape->add_theme_stylebox_override("panel", eng::make_style_box(b));
    tape->set_custom_minimum_size(Vec2f(width, 20));
    tape->set_size(Vec2f(width, 20));
    // The pivot is the middle of the strip, (38, 10) for a width of 76, so the rotation tilts the
    // tape in place instead of swinging it around a corner.
    tape->set_pivot_offset(Vec2f(width / 2.0f, 10));
    tape->set_rotation_degrees(rotation_deg);
    tape->set_mouse_filter(eng::MouseFilter::IGNORE);
    return tape;
}

std::unique_ptr<eng::Panel> LobbyHomeStyle::make_pin(float size) {
    auto pin = std::make_unique<eng::Panel>("Pin");
    StyleBox b = StyleBox::flat(PaperStyle::JADE_HIGHLIGHT);
    b.border_color = PaperStyle::INK;
    b.set_border_width_all(2);
    // Has to follow set_border_width_all, which would set the bottom edge back to 2. The heavier
    // lower rim makes the pin look raised.
    b.border_width[eng::SIDE_BOTTOM] = 3;
    // Half the side as corner radius turns the square into a circle: 12 for a size of 24.
    b.set_corner_radius_all(size / 2.0f);
    b.set_content_margin_all(0);
    set_shadow(b, SHADOW, 2, Vec2f(2, 3));
    pin->add_theme_stylebox_override("panel", eng::make_style_box(b));
    pin->set_custom_minimum_size(Vec2f(size, size));
    pin->set_size(Vec2f(size, size));
    pin->set_mouse_filter(eng::MouseFilter::IGNORE);
    return pin;
}

StyleBox LobbyHomeStyle::note_box(int tone) {
    StyleBox b = toned_box(tone, 2);
    // Four different radii keep the paper's outline slightly uneven, unlike the evenly rounded
    // buttons and badges.
    b.corner_radius[eng::CORNER_TOP_LEFT] = 7;
    b.corner_radius[eng::CORNER_TOP_RIGHT] = 3;
    b.corner_radius[eng::CORNER_BOTTOM_LEFT] = 4;
    b.corner_radius[eng::CORNER_BOTTOM_RIGHT] = 9;
    set_margins(b, 16, 13);
    set_shadow(b, SHADOW, 2, Vec2f(1, 2));
    return b;
}

// The radius is far more than half a button's height, so the ends are fully round at ordinary
// sizes. Pressed, the margins above and below shrink from 11 to 10 and the shadow moves one unit
// closer, which makes the button seem pushed down.
StyleBox LobbyHomeStyle::button_box(int tone, bool pressed) {
    StyleBox b = toned_box(tone, 3);
    b.set_corner_radius_all(999);
    set_margins(b, 22, pressed ? 10 : 11);
    set_shadow(b, Color(0, 0, 0, 0.13), 2, pressed ? Vec2f(1, 1) : Vec2f(1, 2));
    return b;
}

StyleBox LobbyHomeStyle::icon_button_box(int tone, bool pressed) {
    StyleBox b = button_box(tone, pressed);
    // Replaces the margins for both states, so here pressed differs from normal only in its
    // shadow.
    set_margins(b, 4, 3);
    return b;
}

// The same pill shape as a button, but with a thinner border and tighter margins and without a
// pressed state.
StyleBox LobbyHomeStyle::badge_box(int tone) {
    StyleBox b = toned_box(tone, 2);
    b.set_corner_radius_all(999);
    set_margins(b, 14, 5);
    set_shadow(b, Color(0, 0, 0, 0.12), 2, Vec2f(1, 2));
    return b;
}

}  // namespace lm
