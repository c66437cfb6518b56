/*
 * Builds the switch between scratching and craft mode and anchors it along the bottom of its
 * parent. build_row stacks a track, a thumb and two text buttons in one fixed-size shell, and
 * _segment turns each button's look into colours, cursor and enabled state. The stone's opened
 * ratio and processed flag decide which looks and actions the buttons get. Looks and thumb side
 * are fixed while building, so a change of mode or stone needs a new row. anchor_slot places
 * another control above the switch from the same measures, which keeps the two from overlapping.
 */
#include "ui/processing/processing_mode_switch.h"

#include "data/stone_data.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/style_box.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

using eng::Color;

const Color DIMMED_TEXT{0.0, 0.0, 0.0, 0.4};

// The bottom border has its own width, so the pill can stand on a heavier lower edge.
eng::StyleBox pill(const Color& fill, const Color& border, float side, float bottom) {
    eng::StyleBox b;
    b.bg_color = fill;
    b.border_color = border;
    b.set_border_width_all(side);
    b.border_width[eng::SIDE_BOTTOM] = bottom;
    // Fully rounded: the painter shrinks radii beyond half the side.
    b.set_corner_radius_all(ProcessingModeSwitch::HEIGHT);
    b.set_content_margin_all(0);
    return b;
}

}  // namespace

// The same limit that _add_blueprint_shape applies: 0.99 is locked, 1.0 is open.
bool ProcessingModeSwitch::craft_locked(const StoneData& stone) { return stone.opened_ratio < 1.0; }

std::unique_ptr<eng::Button> ProcessingModeSwitch::_segment(const char* text, SegmentLook look,
                                                           std::function<void()> action, const Actions& actions) {
    auto button = std::make_unique<eng::Button>("", text);
    button->set_flat(true);
    // Each state needs its own empty box; one left out would fall back to the theme's box and
    // cover the track and thumb drawn beneath the text.
    for (const char* state : {"normal", "hover", "pressed", "hover_pressed", "disabled", "focus"}) {
        button->add_theme_stylebox_override(state, eng::make_style_box(eng::StyleBox::empty()));
    }
    button->set_font_size(SEGMENT_FONT_SIZE);
    button->set_custom_minimum_size(eng::Vec2f(0, HEIGHT));
    button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Equal ratios, together with the row's zero separation, give each segment exactly half the
    // width, which the thumb's 0.5 anchors rely on.
    button->set_stretch_ratio(1.0f);
    button->set_focus_mode(eng::FocusMode::NONE);
    Color normal = PaperStyle::INK;
    Color hover = PaperStyle::INK;
    switch (look) {
        case SegmentLook::ACTIVE: break;
        case SegmentLook::LOCKED: normal = hover = DIMMED_TEXT; break;
        case SegmentLook::AVAILABLE:
            normal = PaperStyle::GOLD_DEEP;
            button->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
            break;
    }
    button->add_theme_color_override("font_color", normal);
    button->add_theme_color_override("font_focus_color", normal);
    button->add_theme_color_override("font_hover_color", hover);
    button->add_theme_color_override("font_pressed_color", hover);
    button->add_theme_color_override("font_hover_pressed_color", hover);
    // The active segment is always disabled, so its disabled colour has to be the full ink or the
    // current mode would look dimmed.
    button->add_theme_color_override("font_disabled_color", look == SegmentLook::ACTIVE ? PaperStyle::INK : DIMMED_TEXT);
    // A locked segment stays pressable as long as it has an action, which is how a press on locked
    // craft mode can still be answered. The segments of a processed stone pass none and are
    // disabled.
    button->set_disabled(look == SegmentLook::ACTIVE || !action);
    eng::Button* raw = button.get();
    // Copied because the handler outlives this call, while actions is only a reference to the
    // caller's object.
    std::function<void()> click = actions.click;
    raw->pressed.connect(*raw, [click, action] {
        if (click) click();
        if (action) action();
    });
    return button;
}

std::unique_ptr<eng::Control> ProcessingModeSwitch::build_row(const StoneData& stone, bool is_craft,
                                                             const Actions& actions) {
    auto row = std::make_unique<eng::CenterContainer>(ROW_NAME);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->set_z_index(ROW_LAYER);
    anchor_row(*row);

    auto* shell = row->make_child<eng::Control>("ProcessingModeSwitch");
    shell->set_custom_minimum_size(eng::Vec2f(WIDTH, HEIGHT));
    shell->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* track = shell->make_child<eng::Panel>("ProcessingModeSwitchTrack");
    track->add_theme_stylebox_override("panel", eng::make_style_box(pill(PaperStyle::PAPER, PaperStyle::INK, 3, 4)));
    track->set_mouse_filter(eng::MouseFilter::IGNORE);
    track->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    auto* thumb = shell->make_child<eng::Panel>("ProcessingModeSwitchThumb");
    thumb->add_theme_stylebox_override(
        "panel", eng::make_style_box(pill(PaperStyle::JADE, Color(PaperStyle::INK.r, PaperStyle::INK.g, PaperStyle::INK.b, 0.82), 2, 3)));
    thumb->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The thumb lies above the track and below the segments at 2, so it never hides their text.
    thumb->set_z_index(1);
    auto* segments = shell->make_child<eng::HBoxContainer>("ProcessingModeSwitchSegments");
    segments->set_separation(0);
    segments->set_mouse_filter(eng::MouseFilter::IGNORE);
    segments->set_z_index(2);
    segments->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);

    bool thumb_right = false;
    if (stone.processed) {
        segments->add(_segment("已制作", SegmentLook::LOCKED, nullptr, actions));
        segments->add(_segment("已制作", SegmentLook::LOCKED, nullptr, actions));
    } else {
        segments->add(_segment("刮石", is_craft ? SegmentLook::AVAILABLE : SegmentLook::ACTIVE, actions.to_scratch, actions));
        const bool locked = craft_locked(stone);
        std::unique_ptr<eng::Button> craft =
            locked ? _segment("下模制作", SegmentLook::LOCKED, actions.craft_locked, actions)
                   : _segment("下模制作", is_craft ? SegmentLook::ACTIVE : SegmentLook::AVAILABLE, actions.to_craft, actions);
        craft->set_name(CRAFT_SEGMENT_NAME);
        segments->add(std::move(craft));
        thumb_right = is_craft && !locked;
    }
    // The thumb fills one half of the shell, inset by the padding. In a shell 200 wide with a
    // padding of 4 it would run from 4 to 96 on the left or from 104 to 196 on the right.
    thumb->set_anchor(eng::SIDE_LEFT, thumb_right ? 0.5f : 0.0f);
    thumb->set_anchor(eng::SIDE_RIGHT, thumb_right ? 1.0f : 0.5f);
    thumb->set_anchor(eng::SIDE_TOP, 0.0f);
    thumb->set_anchor(eng::SIDE_BOTTOM, 1.0f);
    thumb->set_offset(eng::SIDE_LEFT, PADDING);
    thumb->set_offset(eng::SIDE_RIGHT, -PADDING);
    thumb->set_offset(eng::SIDE_TOP, PADDING);
    thumb->set_offset(eng::SIDE_BOTTOM, -PADDING);
    return row;
}

// Both vertical anchors sit on the parent's bottom edge, so the offsets are negative. With a
// height of 40 and a margin of 10 the row would reach from -50 to -10.
void ProcessingModeSwitch::anchor_row(eng::Control& row) {
    row.set_anchor(eng::SIDE_LEFT, 0.0f);
    row.set_anchor(eng::SIDE_RIGHT, 1.0f);
    row.set_anchor(eng::SIDE_TOP, 1.0f);
    row.set_anchor(eng::SIDE_BOTTOM, 1.0f);
    row.set_offset(eng::SIDE_LEFT, 0.0f);
    row.set_offset(eng::SIDE_RIGHT, 0.0f);
    row.set_offset(eng::SIDE_BOTTOM, -BOTTOM_MARGIN);
    row.set_offset(eng::SIDE_TOP, -(BOTTOM_MARGIN + HEIGHT));
}

// Stacks the slot on top of the row. With the same 40 and 10, a gap of 8 and a bar of 86, bottom
// is 58 and the slot spans -144 to -58, ending 8 above the row's top at -50.
void ProcessingModeSwitch::anchor_slot(eng::Control& slot) {
    const float bottom = BOTTOM_MARGIN + HEIGHT + SLOT_SWITCH_GAP;
    slot.set_anchor(eng::SIDE_LEFT, 0.0f);
    slot.set_anchor(eng::SIDE_RIGHT, 1.0f);
    slot.set_anchor(eng::SIDE_TOP, 1.0f);
    slot.set_anchor(eng::SIDE_BOTTOM, 1.0f);
    slot.set_offset(eng::SIDE_LEFT, SLOT_SIDE_MARGIN);
    slot.set_offset(eng::SIDE_RIGHT, -SLOT_SIDE_MARGIN);
    slot.set_offset(eng::SIDE_BOTTOM, -bottom);
    slot.set_offset(eng::SIDE_TOP, -(bottom + MOLD_BAR_HEIGHT));
    slot.set_z_index(SLOT_LAYER);
}

}  // namespace lm
