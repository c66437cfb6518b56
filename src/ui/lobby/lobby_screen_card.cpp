// The field card: one field record as a paper invoice (name and multiplier stamp, calendar badge, rows
// for days, risk, ticket, starting cash and scoring, the history best), tilted as a whole, with a dark
// veil over a locked field. Nothing on it takes presses.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/texture_rect.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/lobby/lobby_sketch_hairline.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

namespace {

// The total row adds 4 to this size, giving 26.
constexpr int ROW_LABEL_SIZE = 22;
constexpr float ROW_HEIGHT = 44;
constexpr float HEADER_HEIGHT = 58;
constexpr int TITLE_FONT = 38;
constexpr int TITLE_MIN_FONT = 26;
// Width kept free of the title at the right end of the header, where the stamp sits.
constexpr float STAMP_ROOM = 150;
constexpr float CALENDAR_TILT = 7;
// Used just for the drawn paper; the board picture has its own margins in BOARD_MARGIN_LEFT and
// its siblings.
constexpr float PAPER_MARGIN_SIDE = 30, PAPER_MARGIN_TOP = 30, PAPER_MARGIN_BOTTOM = 24;
// The alpha of 0.66 lets the rows of a locked card show through.
const eng::Color VEIL_COLOR{0.13, 0.09, 0.06, 0.66};
constexpr float VEIL_TEXT_WIDTH = 300;
const eng::Color VEIL_PLATE_COLOR{0.40, 0.32, 0.24, 0.92};

// Steps the title's font down, to TITLE_MIN_FONT at the least, until its text fits its width; what still
// does not fit ends in an ellipsis.
void fit_title(eng::Label& title) {
    const float width = title.size().x;
    // Before the first layout the label has no width to fit; its resized signal calls this again
    // once it has one.
    if (width <= 0.0f) return;
    eng::TextMeasure& measure = eng::TextMeasure::current();
    const eng::Font font = title.get_theme_font();
    // Starts from the full size each time, not from the current one, so a title that was shrunk
    // grows back when its text gets shorter or its width larger. The steps are 38, 36, 34 and so
    // on, and stop at 26 even if the text is still too wide.
    int font_size = TITLE_FONT;
    while (font_size > TITLE_MIN_FONT && measure.string_width(font, font_size, title.text()) > width) font_size -= 2;
    // A new font size can change the label's minimum size, which is connected to this function
    // too. Leaving an unchanged size alone lets that chain end.
    if (font_size != title.get_theme_font_size()) title.set_font_size(font_size);
}

}  // namespace

// ---- The card ------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_build_field_card(const eng::Json& field) {
    // The rows are collected in a free column first. The panel is made around it afterwards, and
    // badge and veil come last, so they lie over the rows.
    auto content = std::make_unique<eng::VBoxContainer>("FieldInvoiceContent");
    content->set_separation(12);
    content->set_mouse_filter(eng::MouseFilter::IGNORE);
    content->add(_build_field_card_header(field));
    content->add(_invoice_hairline(false));
    // One value feeds the days row, the history best text and the calendar badge, so the three
    // agree.
    const int64_t days = FieldConfig::max_days(field);
    content->add(_field_invoice_row(
        "经营天数", _invoice_plain_value(eng::Log::format("%lld 天", eng::lld(days)))));
    content->add(_field_invoice_row("风险盘面", _field_risk_invoice_value(field)));
    content->add(_field_invoice_row("入场门票", _invoice_plain_value("无需门票")));
    content->add(_invoice_hairline(true));
    content->add(_field_invoice_total_row("起始资金", FieldConfig::initial_cash(field)));
    content->add(_field_invoice_row("结算方式", _invoice_plain_value("现金计分", 27, PaperStyle::JADE_DEEP)));
    SaveService* saves = eng::find_service<SaveService>();
    // With no save service the card is still built, with a best score of 0.
    const int64_t best = saves ? saves->field_best_score(RuleFile::value_text(field, "id")) : 0;
    content->add(_build_history_best_entry(LobbyRules::history_best_text(best, days), "FieldBestEntry"));

    // The content is moved away here, so rows must be added before this point.
    std::unique_ptr<eng::Control> card =
        _make_lobby_invoice_panel(std::move(content), PaperStyle::Tone::PAPER, LOBBY_INVOICE_CARD_SIZE,
                                  LOBBY_INVOICE_FIELD_TILT);
    // Replaces the generic name given by _make_lobby_invoice_panel. The tilt layer inside keeps
    // its own name, which the badge and the veil rely on.
    card->set_name("FieldIntroCard");
    card->set_meta("field_id", RuleFile::value_text(field, "id"));
    // The badge goes in before the veil, so on a locked field the veil is the later sibling and
    // covers it where they overlap.
    _attach_lobby_invoice_calendar_badge(*card, _build_lobby_invoice_calendar_badge(days, "FieldInvoiceCalendarBadge"));
    if (_is_field_locked(field)) _add_lobby_invoice_locked_overlay(*card, field);
    return card;
}

// Passes an empty stamp text to the shared header, which then makes just the title. The stamp is
// added here instead, because it needs its own name and a place further left.
std::unique_ptr<eng::Control> LobbyScreen::_build_field_card_header(const eng::Json& field) {
    std::unique_ptr<eng::Control> header =
        _build_lobby_invoice_header(RuleFile::value_text(field, "name"), "FieldNameLabel", "", "", PaperStyle::INK);
    auto stamp = PaperStyle::make_stamp(
        eng::Log::format("x%lld", eng::lld(LobbyRules::win_rate_percent(field))), PaperStyle::JADE_SHADOW,
        -8.0f);
    stamp->set_name("FieldMultiplierBadge");
    stamp->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Control* placed = header->add(std::move(stamp));
    placed->set_anchors_preset(eng::LayoutPreset::CENTER_RIGHT);
    // The offsets must be set from the preset before they are read and shifted below.
    placed->set_offsets_preset(eng::LayoutPreset::CENTER_RIGHT);
    // Left and right move by the same 62, so the stamp keeps its width. Of the 150 kept free
    // beside the title, 88 remain to the left of the stamp's right edge; a wider stamp would reach
    // into the title's box.
    placed->set_offset(eng::SIDE_LEFT, placed->offset(eng::SIDE_LEFT) - 62.0f);
    placed->set_offset(eng::SIDE_RIGHT, placed->offset(eng::SIDE_RIGHT) - 62.0f);
    return header;
}

// ---- Invoice panel, header, calendar badge, veil ---------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_make_lobby_invoice_panel(std::unique_ptr<eng::Control> content, int tone,
                                                                     const eng::Vec2f& minimum_size, float tilt_deg) {
    // The holder itself is not rotated: it gives the surrounding layout a straight rectangle of
    // the minimum size, while the layer inside it carries the tilt and everything visible.
    auto holder = std::make_unique<eng::Control>("LobbyInvoice");
    holder->set_custom_minimum_size(minimum_size);
    // The turned corners, the tape and the calendar badge reach beyond the rectangle and would be
    // cut off with clipping on.
    holder->set_clip_contents(false);
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    holder->set_meta("invoice_tilt_deg", static_cast<double>(tilt_deg));

    auto* layer = holder->make_child<eng::Control>("LobbyInvoiceTilt");
    layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    layer->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Half the minimum size is the card's centre as long as the holder is laid out at that size. A
    // card stretched beyond it would turn around a point up and left of its middle.
    layer->set_pivot_offset(minimum_size / 2.0f);
    layer->set_rotation_degrees(tilt_deg);

    // Chooses between two looks. With the board picture the function returns from inside the
    // branch; without it the paper and its tape are drawn with styles. Both put the content on the
    // tilted layer.
    const eng::Texture board = lobby_level_board_texture();
    if (board) {
        auto* art = layer->make_child<eng::TextureRect>("LobbyInvoiceBoardArt");
        art->set_texture(board);
        // The picture's own pixel size must not enlarge the card, so it is ignored and the art is
        // stretched to the full rectangle, without keeping its proportions.
        art->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        art->set_stretch_mode(eng::TextureRect::StretchMode::SCALE);
        art->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        art->set_mouse_filter(eng::MouseFilter::IGNORE);
        // Added after the art, so the content is drawn over the picture.
        auto* margin = layer->make_child<eng::MarginContainer>("LobbyInvoiceContentMargin");
        margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        margin->set_margins(static_cast<int>(BOARD_MARGIN_LEFT), static_cast<int>(BOARD_MARGIN_TOP),
                            static_cast<int>(BOARD_MARGIN_RIGHT), static_cast<int>(BOARD_MARGIN_BOTTOM));
        margin->set_mouse_filter(eng::MouseFilter::IGNORE);
        // A null content is allowed and leaves an empty panel.
        if (content) margin->add(std::move(content));
        return holder;
    }
    auto* paper = layer->make_child<eng::PanelContainer>("LobbyInvoicePaper");
    eng::StyleBox box = PaperStyle::paper_box(tone);
    // The box is a local value, so these margins affect this card alone.
    box.content_margin[eng::SIDE_LEFT] = box.content_margin[eng::SIDE_RIGHT] = PAPER_MARGIN_SIDE;
    box.content_margin[eng::SIDE_TOP] = PAPER_MARGIN_TOP;
    box.content_margin[eng::SIDE_BOTTOM] = PAPER_MARGIN_BOTTOM;
    paper->add_theme_stylebox_override("panel", eng::make_style_box(box));
    paper->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    paper->set_mouse_filter(eng::MouseFilter::IGNORE);
    if (content) paper->add(std::move(content));
    eng::Panel* tape = layer->add(LobbyHomeStyle::make_tape(96, -2));
    tape->set_name("LobbyInvoiceTopTape");
    // The first four numbers are anchors, the last four offsets in the order left, top, right,
    // bottom. The strip is centred on the top edge, 96 wide like the tape made above and 22 high,
    // with 12 of that standing out over the card.
    _pin(*tape, {0.5f, 0.0f, 0.5f, 0.0f, -48.0f, -12.0f, 48.0f, 10.0f});
    return holder;
}

// Builds the title line shared by invoices. The header is a plain control whose children are
// anchored, not stacked, so title and stamp can share the same line.
std::unique_ptr<eng::Control> LobbyScreen::_build_lobby_invoice_header(const std::string& title_text,
                                                                       const std::string& title_node_name,
                                                                       const std::string& stamp_text,
                                                                       const std::string& stamp_node_name,
                                                                       const eng::Color& stamp_color) {
    auto header = std::make_unique<eng::Control>("LobbyInvoiceHeader");
    // The anchored title and stamp take their place from the header, so the header has to state
    // its own height.
    header->set_custom_minimum_size(eng::Vec2f(0.0f, HEADER_HEIGHT));
    header->set_clip_contents(false);
    header->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* title = header->add(PaperLabel::make(title_text, TITLE_FONT, PaperStyle::INK));
    title->set_name(title_node_name);
    title->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The title spans the header less the stamp's room: in a header 500 wide it gets 350, and
    // fit_title measures against that width.
    title->set_offset(eng::SIDE_RIGHT, -STAMP_ROOM);
    title->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    // The shown (translated) text arrives after the card is built: fit it whenever it or the width changes.
    title->resized.connect(*title, [title] { fit_title(*title); });
    title->minimum_size_changed.connect(*title, [title] { fit_title(*title); });
    // An empty text means no stamp at all; its name and colour are then unused.
    if (!stamp_text.empty()) {
        auto stamp = PaperStyle::make_stamp(stamp_text, stamp_color, -8.0f);
        stamp->set_name(stamp_node_name);
        stamp->set_mouse_filter(eng::MouseFilter::IGNORE);
        eng::Control* placed = header->add(std::move(stamp));
        placed->set_anchors_preset(eng::LayoutPreset::CENTER_RIGHT);
        placed->set_offsets_preset(eng::LayoutPreset::CENTER_RIGHT);
    }
    return header;
}

std::unique_ptr<eng::Control> LobbyScreen::_build_lobby_invoice_calendar_badge(int64_t day,
                                                                               const std::string& node_name) {
    // The offsets below make the badge 64 wide and 68 high, standing 14 out to the right of the
    // parent and 22 above it.
    auto holder = std::make_unique<eng::Control>(node_name);
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    // On the top-right corner, hanging over it a little.
    _pin(*holder, {1.0f, 0.0f, 1.0f, 0.0f, -50.0f, -22.0f, 14.0f, 46.0f});
    // This frame sits inside the card's tilted layer once attached, so its 7 degrees are added to
    // the tilt of the card.
    auto* frame = holder->make_child<TiltedFrame>("CalendarTilt");
    frame->set_tilt_degrees(CALENDAR_TILT);
    frame->set_mouse_filter(eng::MouseFilter::IGNORE);
    frame->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // A day count of zero or less is shown as 1.
    auto badge = PaperStyle::make_calendar_badge(std::max<int64_t>(1, day), "天");
    badge->set_mouse_filter(eng::MouseFilter::IGNORE);
    frame->add(std::move(badge));
    return holder;
}

// Finds the layer by the name that _make_lobby_invoice_panel gives it. If that name changes in one
// place only, the result is null and the callers fall back to the untilted card.
eng::Control* LobbyScreen::_lobby_invoice_tilt_holder(eng::Control& card) {
    return dynamic_cast<eng::Control*>(card.find_child("LobbyInvoiceTilt"));
}

void LobbyScreen::_attach_lobby_invoice_calendar_badge(eng::Control& card, std::unique_ptr<eng::Control> badge) {
    // Tolerates a null badge, in which case the card stays as it is.
    if (!badge) return;
    eng::Control* layer = _lobby_invoice_tilt_holder(card);
    (layer ? layer : &card)->add(std::move(badge));
}

// Adds two full-size siblings to the tilted layer, first the veil and then the message, so the
// message is drawn over the darkening and turns with the card.
void LobbyScreen::_add_lobby_invoice_locked_overlay(eng::Control& card, const eng::Json& field) {
    eng::Control* layer = _lobby_invoice_tilt_holder(card);
    eng::Control& target = layer ? *layer : card;
    auto* veil = target.make_child<eng::ColorRect>("FieldLockedInvoiceOverlay");
    veil->set_color(VEIL_COLOR);
    veil->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The veil darkens but does not block: like the other parts of the card it lets the mouse
    // through.
    veil->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* message = target.make_child<eng::VBoxContainer>("FieldLockedInvoiceMessage");
    // Centres the plate vertically, whatever height the wrapped requirement text takes.
    message->set_alignment(eng::BoxContainer::Alignment::CENTER);
    message->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    message->set_mouse_filter(eng::MouseFilter::IGNORE);
    // A darker plate under the lock and the requirement, so the rows showing through stay behind them.
    auto* plate = message->make_child<eng::PanelContainer>("FieldLockedInvoicePlate");
    eng::StyleBox box = eng::StyleBox::flat(VEIL_PLATE_COLOR);
    box.set_corner_radius_all(14);
    box.content_margin[eng::SIDE_LEFT] = box.content_margin[eng::SIDE_RIGHT] = 28;
    box.content_margin[eng::SIDE_TOP] = box.content_margin[eng::SIDE_BOTTOM] = 16;
    plate->add_theme_stylebox_override("panel", eng::make_style_box(box));
    // Without this the plate would be stretched over the full width of the column. Now it is as
    // wide as its content: 300 for the text plus 28 on each side, 356 in all.
    plate->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    plate->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = plate->make_child<eng::VBoxContainer>();
    column->set_separation(10);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto icon = IconSvg::make(IconSvg::Kind::LOCK, 58);
    icon->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    column->add(std::move(icon));
    eng::Label* requirement = column->add(PaperLabel::make(LobbyRules::locked_veil_text(field), 30, PaperStyle::CREAM,
                                                           PaperLabel::Layout::WRAPPED_CENTRED));
    // A wrapped label has no natural width, and the plate around it shrinks to its content, so the
    // width to wrap at has to be given here. The height of 0 leaves the number of lines free.
    requirement->set_custom_minimum_size(eng::Vec2f(VEIL_TEXT_WIDTH, 0.0f));
}

// ---- Invoice rows --------------------------------------------------------------------------------------

std::unique_ptr<eng::HBoxContainer> LobbyScreen::_field_invoice_row(const std::string& label_text,
                                                                    std::unique_ptr<eng::Control> value_node) {
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(10);
    row->set_custom_minimum_size(eng::Vec2f(0.0f, ROW_HEIGHT));
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* label = row->add(PaperLabel::make(label_text, ROW_LABEL_SIZE, PaperStyle::INK));
    // The label takes all spare width and so pushes the value to the right edge of the row.
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // A null value leaves a row with its label alone.
    if (value_node) row->add(std::move(value_node));
    return row;
}

std::unique_ptr<eng::HBoxContainer> LobbyScreen::_field_invoice_total_row(const std::string& label_text,
                                                                          int64_t value) {
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(8);
    // Ten higher than an ordinary row, 54 in all, to hold the larger label, the coin and the
    // amount.
    row->set_custom_minimum_size(eng::Vec2f(0.0f, ROW_HEIGHT + 10.0f));
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* label = row->add(PaperLabel::make(label_text, ROW_LABEL_SIZE + 4, PaperStyle::INK));
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    auto coin = PaperStyle::make_coin_icon(30);
    // Keeps the coin at its own height in the middle of the row instead of stretching it.
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    eng::Label* amount = row->add(PaperLabel::make(std::to_string(value), 36, PaperStyle::JADE_DEEP));
    amount->set_name("FieldInvoiceTotalValue");
    return row;
}

std::unique_ptr<eng::HBoxContainer> LobbyScreen::_field_risk_invoice_value(const eng::Json& field) {
    auto row = std::make_unique<eng::HBoxContainer>("FieldRiskValue");
    row->set_separation(10);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The lit dots and the number beside them come from separate rules, lit_risk_dots and
    // stored_mult, and the header's stamp uses a third, win_rate_percent. A change to one does not
    // move the others.
    auto dots = PaperStyle::make_risk_dots(LobbyRules::lit_risk_dots(field), LobbyRules::FIELD_RISK_MAX);
    dots->set_name("FieldRiskDots");
    dots->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(dots));
    row->add(PaperLabel::make(eng::Log::format("x%lld", eng::lld(LobbyRules::stored_mult(field))), 24,
                              PaperStyle::WARM_RED_DEEP));
    return row;
}

std::unique_ptr<eng::HBoxContainer> LobbyScreen::_invoice_plain_value(const std::string& text, int font_size,
                                                                      const eng::Color& font_color) {
    // The single label is wrapped in a row so that it can be passed to _field_invoice_row like the
    // composed values.
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* label = row->add(PaperLabel::make(text, font_size, font_color));
    label->set_v_size_flags(eng::SIZE_FILL);
    return row;
}

std::unique_ptr<eng::Control> LobbyScreen::_invoice_hairline(bool heavy) {
    auto line = std::make_unique<LobbySketchHairline>(heavy ? "InvoiceHairlineHeavy" : "InvoiceHairlineLight");
    // The light line keeps the defaults of LobbySketchHairline; just the heavy one overrides
    // colour, width and skew.
    if (heavy) {
        line->line_color = PaperStyle::INK;
        line->stroke_width = 3.0f;
        line->skew_px = -1.5f;
    }
    // Both kinds take the same height, so choosing the heavy line does not shift the rows below
    // it.
    line->set_custom_minimum_size(eng::Vec2f(0.0f, 6.0f));
    return line;
}

// ---- Red dot --------------------------------------------------------------------------------------------

std::unique_ptr<eng::Control> LobbyScreen::_round_patch(const char* name, const eng::Color& fill,
                                                        const eng::Color& border) {
    auto patch = std::make_unique<eng::Panel>(name);
    eng::StyleBox box = eng::StyleBox::flat(fill);
    box.border_color = border;
    box.set_border_width_all(2);
    // Far more than half the side of a small patch, so the corners meet: a square patch such as
    // the red dot becomes a circle.
    box.set_corner_radius_all(999);
    patch->add_theme_stylebox_override("panel", eng::make_style_box(box));
    patch->set_mouse_filter(eng::MouseFilter::IGNORE);
    return patch;
}

// The corner is where the dot's own top-right corner goes, measured from the parent's top-right
// corner. With (-2, 2) the dot of 16 covers -18 to -2 across and 2 to 18 down. The parent owns the
// dot; the returned reference lets the caller adjust it further.
eng::Control& LobbyScreen::_add_red_dot(eng::Control& parent, const char* name, const eng::Color& rim,
                                        eng::Vec2f corner) {
    constexpr float SIZE = 16;
    auto dot = _round_patch(name, PaperStyle::WARM_RED, rim);
    _pin(*dot, {1.0f, 0.0f, 1.0f, 0.0f, corner.x - SIZE, corner.y, corner.x, corner.y + SIZE});
    return *parent.add(std::move(dot));
}

}  // namespace lm
