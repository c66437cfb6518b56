/*
 * Builds a framed picture stage with a name plate directly beneath it, and hands the finished
 * column to the caller, who owns it. The character record and tier decide the picture, while the
 * name arrives ready to show and is not looked up here. Nothing is kept between calls, and the
 * parts ignore the mouse.
 */
#include "ui/trading/sell_customer_portrait.h"

#include "data/character_db.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture.h"
#include "engine/ui/texture_rect.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

std::unique_ptr<eng::Control> SellCustomerPortrait::build(const eng::Json& character, const std::string& display_name,
                                                          int64_t tier, bool pc_landscape) {
    const eng::Vec2f stage_size = pc_landscape ? eng::Vec2f(150, 200) : eng::Vec2f(104, 128);
    auto column = std::make_unique<eng::VBoxContainer>("SellCustomerPortrait");
    column->set_separation(0);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto stage = std::make_unique<eng::PanelContainer>("SellCustomerStage");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_BLUE, 3, 8);
    box.set_content_margin_all(3);
    stage->add_theme_stylebox_override("panel", eng::make_style_box(box));
    stage->set_custom_minimum_size(stage_size);
    // The picture is scaled until it covers the stage, so one of different proportions spills over
    // an edge; clipping crops it to the frame.
    stage->set_clip_contents(true);
    stage->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The game's art loader makes textures; without art the stage shows a question mark.
    const CharacterDb::Art art = character.is_object() && !character.empty() ? CharacterDb::standing_texture(character, tier)
                                                                             : CharacterDb::Art();
    // The cast is unchecked and relies on the loader having stored a texture. A null art pointer
    // stays null through it and leads to the question mark, as does an empty or non-object
    // character.
    if (const auto texture = std::static_pointer_cast<const eng::Texture>(art)) {
        auto picture = std::make_unique<eng::TextureRect>("SellCustomerPicture");
        picture->set_texture(*texture);
        // Keeps the picture's own size out of the layout, so large art cannot stretch the stage
        // beyond its set size.
        picture->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        picture->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_COVERED);
        picture->set_mouse_filter(eng::MouseFilter::IGNORE);
        stage->add(std::move(picture));
    } else {
        auto mark = PaperLabel::make("?", pc_landscape ? 72 : 52, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED);
        mark->set_name("SellCustomerUnknown");
        mark->set_vertical_alignment(eng::VerticalAlignment::CENTER);
        stage->add(std::move(mark));
    }
    column->add(std::move(stage));

    auto plate = std::make_unique<eng::PanelContainer>("SellCustomerNamePlate");
    eng::StyleBox plate_box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 2, 5);
    plate_box.set_content_margin_all(4);
    plate->add_theme_stylebox_override("panel", eng::make_style_box(plate_box));
    plate->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto name = PaperLabel::make(display_name, pc_landscape ? 18 : 15, PaperStyle::INK, PaperLabel::Layout::CENTRED);
    // A long name ends in an ellipsis instead of widening the plate and, with it, the column.
    name->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    name->set_clip_text(true);
    plate->add(std::move(name));
    column->add(std::move(plate));
    return column;
}

}  // namespace lm
