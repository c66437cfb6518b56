/*
 * Lays out and paints a modal card over the full screen. The card's rectangle is never stored:
 * card_rect works it out from the measured text and the current size, _resized places the icon
 * child by it, and _draw paints the scrim, the card and the text by it. Both must go on using the
 * same rectangle and font, or the icon and the text drift apart. The icon paints itself as a child
 * control.
 */
#include "platform/rewarded_ad_preparing_mask.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/style_box.h"
#include "engine/ui/text_measure.h"
#include "platform/platform_service.h"
#include "platform/rewarded_ad_preparing_icon.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

const eng::Color SCRIM(0.02, 0.16, 0.11, 0.66);
const eng::Color CARD_PAPER(0.95, 0.92, 0.86, 1.0);
const eng::Color INK(0.17, 0.14, 0.13, 1.0);
constexpr float PAD_X = 22.0f;
constexpr float PAD_Y = 14.0f;
constexpr float GAP = 12.0f;

eng::StyleBox card_style() {
    eng::StyleBox box = eng::StyleBox::flat(CARD_PAPER);
    box.border_color = INK;
    box.set_border_width_all(2.0f);
    box.set_corner_radius_all(12.0f);
    box.shadow_color = eng::Color(0.0, 0.0, 0.0, 0.35);
    box.shadow_size = 6.0f;
    box.shadow_offset = eng::Vec2f(0.0f, 3.0f);
    return box;
}

}  // namespace

RewardedAdPreparingMask::RewardedAdPreparingMask() : eng::Control(PlatformService::REWARDED_AD_PREPARING_MASK_NAME) {
    set_z_index(PlatformService::REWARDED_AD_PREPARING_LAYER);
    set_mouse_filter(eng::MouseFilter::STOP);
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT, eng::PresetResizeMode::KEEP_SIZE);
    _icon = make_child<RewardedAdPreparingIcon>();
    // The layout reserves exactly ICON_SIZE for the icon, and _resized only moves it, so its size
    // is fixed here.
    _icon->set_size(eng::Vec2f(ICON_SIZE, ICON_SIZE));
}

// The static is filled at the first call and reused, so measuring and drawing work with the same
// font.
eng::Font RewardedAdPreparingMask::_display_font() {
    // The kit's display face; without its font files, the engine's chain at its bold weight.
    static const eng::Font font = lm::PaperStyle::font_display().value_or(eng::Font::make({}, {}, 700));
    return font;
}

// For a text 90 wide and 24 high, the card is 22 * 2 + 40 + 12 + 90 = 186 wide and 14 * 2 + 40 =
// 68 high. In an 800 x 600 mask it then sits at (307, 266). The taller of icon and text sets the
// height.
eng::Rect2f RewardedAdPreparingMask::card_rect() const {
    eng::TextMeasure& measure = eng::TextMeasure::current();
    const eng::Font font = _display_font();
    const float text_width = measure.string_width(font, FONT_SIZE, PlatformService::REWARDED_AD_PREPARING_TEXT);
    const float content_height = std::max(ICON_SIZE, measure.metrics(font, FONT_SIZE).height());
    const eng::Vec2f card(std::ceil(PAD_X * 2.0f + ICON_SIZE + GAP + text_width), PAD_Y * 2.0f + content_height);
    const eng::Vec2f at(std::round((size().x - card.x) * 0.5f), std::round((size().y - card.y) * 0.5f));
    return eng::Rect2f(at, card);
}

// With the card at (307, 266) the icon goes to (329, 280). The card moves with the size, so it has
// to be painted again as well.
void RewardedAdPreparingMask::_resized() {
    const eng::Rect2f card = card_rect();
    _icon->set_position(eng::Vec2f(card.position.x + PAD_X,
                                   std::round(card.position.y + (card.size.y - ICON_SIZE) * 0.5f)));
    queue_redraw();
}

void RewardedAdPreparingMask::_draw(eng::Canvas& canvas) {
    // The scrim goes first, as whatever is drawn before it would be dimmed too.
    canvas.draw_rect(eng::Rect2f(eng::Vec2f(), size()), SCRIM);
    const eng::Rect2f card = card_rect();
    canvas.draw_style_box(card_style(), card);
    const eng::Font font = _display_font();
    const eng::FontMetrics metrics = eng::TextMeasure::current().metrics(font, FONT_SIZE);
    const float text_top = card.position.y + (card.size.y - metrics.height()) * 0.5f;
    // The string is placed by its baseline, so the ascent is added to the top of the centred text
    // line.
    const eng::Vec2f baseline(card.position.x + PAD_X + ICON_SIZE + GAP, std::round(text_top + metrics.ascent));
    canvas.draw_string(font, baseline, PlatformService::REWARDED_AD_PREPARING_TEXT, eng::HorizontalAlignment::LEFT,
                       -1.0f, FONT_SIZE, INK);
}

void RewardedAdPreparingMask::_gui_input(const eng::InputEvent& event) {
    (void)event;
    // Accepted whatever its kind, so no input that reaches the mask is left unhandled.
    accept_event();
}

}  // namespace lm
