/*
 * Builds the wooden shelf: two nails, then a board over them that holds a scrolling grid of tiles
 * and a footer. The shelf makes one tile for each entry of the display list, and each tile sizes
 * its thumbnail by the aspect rule and places its layers by hand with anchors and offsets. Later
 * children are drawn over earlier ones, so the order of the add calls is part of the look. Nothing
 * is kept between calls; a change in the run state shows only once the shelf is built again.
 */
#include "ui/trading/sell_shelf.h"

#include <algorithm>
#include <string>

#include "data/jewelry_data.h"
#include "data/run_state.h"
#include "engine/core/numbers.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/tilted_frame.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

namespace {

using eng::Color;
using eng::Vec2f;

constexpr Color WOOD = color8(146, 96, 56);
constexpr Color WOOD_DARK = color8(104, 64, 34);
constexpr Color WOOD_GROOVE = color8(120, 78, 44);
// Both heights are used twice in a tile: to find the space left for the thumbnail, and to stack
// the groove and the name upwards from the bottom edge.
constexpr float NAME_BAND_HEIGHT = 28.0f;
constexpr float GROOVE_HEIGHT = 8.0f;
constexpr float PRICE_TAG_TILT_DEG = 7.0f;

// Anchors a child to a point of its parent, with its rectangle given relative to that point.
void place(eng::Control& child, float ax, float ay, float left, float top, float right, float bottom) {
    // Opposite sides share one anchor, so the child's size comes from the offsets alone and stays
    // the same when the parent grows. With ax 1, left -50 and right 8 the child is 58 wide and its
    // last 8 lie past the parent's right edge.
    child.set_anchor(eng::SIDE_LEFT, ax);
    child.set_anchor(eng::SIDE_RIGHT, ax);
    child.set_anchor(eng::SIDE_TOP, ay);
    child.set_anchor(eng::SIDE_BOTTOM, ay);
    child.set_offset(eng::SIDE_LEFT, left);
    child.set_offset(eng::SIDE_TOP, top);
    child.set_offset(eng::SIDE_RIGHT, right);
    child.set_offset(eng::SIDE_BOTTOM, bottom);
}

std::unique_ptr<eng::Panel> flat_panel(const std::string& name, const eng::StyleBox& box) {
    auto panel = std::make_unique<eng::Panel>(name);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);
    return panel;
}

// The caller reads the tag's minimum size to place it, so the coin and the price have to be in it
// before it is returned.
std::unique_ptr<eng::Control> price_tag(int64_t price) {
    auto tag = std::make_unique<TiltedFrame>("SellShelfPriceTag");
    tag->set_tilt_degrees(PRICE_TAG_TILT_DEG);
    tag->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* paper = tag->make_child<eng::PanelContainer>();
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_WARM, 2, 4);
    box.set_content_margins(6, 2, 8, 2);
    paper->add_theme_stylebox_override("panel", eng::make_style_box(box));
    paper->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* row = paper->make_child<eng::HBoxContainer>();
    row->set_separation(3);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto coin = PaperStyle::make_coin_icon(16);
    coin->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(coin));
    row->add(PaperLabel::make(std::to_string(price), 16, PaperStyle::INK))->set_name("SellShelfPrice");
    return tag;
}

}  // namespace

// Portrait ignores the viewport. On the desktop a height of 720 gives 417.6, cut to 417; 600 gives
// 348, raised to 360; 1080 gives 626.4, lowered to 480.
int SellShelf::shelf_height(bool pc_landscape, Vec2f viewport) {
    if (!pc_landscape) return PORTRAIT_HEIGHT;
    double height = viewport.y;
    if (height <= 0.0) height = static_cast<double>(MiniGameLayoutService::DESIGN_HEIGHT);
    return static_cast<int>(std::clamp(height * PC_HEIGHT_RATIO, PC_HEIGHT_MIN, PC_HEIGHT_MAX));
}

Vec2f SellShelf::thumb_size_for_jewelry(const JewelryData* jewelry, double max_long, double max_short) {
    if (JewelryThumbnailView::uses_diagonal_product_display(jewelry)) {
        // The smaller limit bounds both sides of the square: limits of 132 and 100 give 100 by
        // 100.
        const float side = static_cast<float>(eng::round_half_away(std::min(max_long, max_short)));
        return Vec2f(side, side);
    }
    // The aspect stays 1 when there is no piece, blueprint or picture, or when a picture has an
    // empty side; the size test also keeps the division away from a zero height. Under limits of
    // 132 and 100 that fallback gives a square of 100.
    double aspect = 1.0;
    if (jewelry) {
        if (const auto blueprint = CraftBlueprintLibrary::get_blueprint(jewelry->blueprint_id)) {
            if (const auto picture = blueprint->product_texture()) {
                if (picture->width() > 0 && picture->height() > 0) {
                    aspect = static_cast<double>(picture->width()) / static_cast<double>(picture->height());
                }
            }
        }
    }
    return thumb_size_for_aspect(aspect, max_long, max_short);
}

// The longer side starts at the long limit, and both sides shrink together if the other one is
// over the short limit. With limits of 132 and 100, aspect 2 gives 132 by 66 at once, while aspect
// 1.2 would be 110 high and so becomes 120 by 100. The second step can only make the result
// smaller, so the long limit still holds.
Vec2f SellShelf::thumb_size_for_aspect(double aspect, double max_long, double max_short) {
    double w = 0.0;
    double h = 0.0;
    if (aspect >= 1.0) {
        w = max_long;
        h = max_long / aspect;
        if (h > max_short) {
            h = max_short;
            w = max_short * aspect;
        }
    } else {
        // For upright pictures the long limit bounds the height: aspect 0.8 starts at 105.6 by 132
        // and ends at 100 by 125. The division below runs only after the width has exceeded the
        // short limit, so a zero aspect does not reach it.
        h = max_long;
        w = max_long * aspect;
        if (w > max_short) {
            w = max_short;
            h = max_short / aspect;
        }
    }
    return Vec2f(static_cast<float>(eng::round_half_away(w)), static_cast<float>(eng::round_half_away(h)));
}

// The layers go face, thumbnail, groove, name, price tag, each over the one before. An empty piece
// pointer gives a blank name and a price of 0.
std::unique_ptr<eng::Control> SellShelf::build_shelf_tile(const std::shared_ptr<const JewelryData>& jewelry, bool focused,
                                                          bool pc_landscape) {
    auto tile = std::make_unique<eng::Control>(focused ? "SellShelfTileFocused" : "SellShelfTile");
    tile->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Portrait asks for no width and lets the tile expand to share the grid's row; the desktop
    // keeps a fixed width, which the shelf centres in a cell.
    tile->set_custom_minimum_size(Vec2f(pc_landscape ? PC_TILE_WIDTH : 0.0f, TILE_HEIGHT));
    if (pc_landscape) {
        tile->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    } else {
        tile->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    }

    eng::StyleBox face = PaperStyle::paper_box(focused ? PaperStyle::Tone::PAPER : PaperStyle::Tone::PAPER_COOL,
                                               focused ? 5 : 2, 8);
    face.bg_color = focused ? PaperStyle::CREAM : PaperStyle::PAPER_COOL;
    face.border_color = focused ? PaperStyle::WARM_RED : PaperStyle::INK;
    eng::Panel* back = tile->add(flat_panel("SellShelfTileFace", face));
    back->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);

    const Vec2f thumb = thumb_size_for_jewelry(jewelry.get(), THUMB_MAX_LONG, THUMB_MAX_SHORT);
    auto view = std::make_unique<JewelryThumbnailView>();
    view->set_mouse_filter(eng::MouseFilter::IGNORE);
    view->set_highlighted(false);
    view->set_jewelry(jewelry);
    eng::Control* shown = tile->add(std::move(view));
    // Centred in the space above the name band.
    const float above = TILE_HEIGHT - NAME_BAND_HEIGHT - GROOVE_HEIGHT;
    // The space is 164 - 28 - 8 = 128, so a thumbnail 100 high starts at 14. One 132 high would
    // start at -2, and the floor of 4 keeps it inside the tile's top edge.
    const float top = std::max(4.0f, (above - thumb.y) * 0.5f);
    // Anchored at the middle of the tile, so it stays centred at whatever width a portrait tile is
    // stretched to.
    place(*shown, 0.5f, 0.0f, -thumb.x * 0.5f, top, thumb.x * 0.5f, top + thumb.y);

    eng::StyleBox groove = eng::StyleBox::flat(WOOD_GROOVE);
    // Only the bottom corners are rounded, as the strip's top edge runs straight under the name.
    groove.set_corner_radius_all(0);
    groove.corner_radius[eng::CORNER_BOTTOM_LEFT] = 8;
    groove.corner_radius[eng::CORNER_BOTTOM_RIGHT] = 8;
    eng::Panel* strip = tile->add(flat_panel("SellShelfTileGroove", groove));
    strip->set_anchor(eng::SIDE_LEFT, 0.0f);
    strip->set_anchor(eng::SIDE_RIGHT, 1.0f);
    strip->set_anchor(eng::SIDE_TOP, 1.0f);
    strip->set_anchor(eng::SIDE_BOTTOM, 1.0f);
    // The same 5 and 2 as in the face's box above; change them together, or the strip no longer
    // lines up with the face when the tile is focused.
    const float inset = focused ? 5.0f : 2.0f;
    strip->set_offset(eng::SIDE_LEFT, inset);
    strip->set_offset(eng::SIDE_RIGHT, -inset);
    strip->set_offset(eng::SIDE_TOP, -inset - GROOVE_HEIGHT);
    strip->set_offset(eng::SIDE_BOTTOM, -inset);

    auto name = PaperLabel::make(jewelry ? jewelry->jewelry_name : "", 16, PaperStyle::INK, PaperLabel::Layout::CENTRED);
    name->set_name("SellShelfTileName");
    // A name too long for the tile ends in an ellipsis instead of running past the sides; a
    // desktop tile leaves it 176 - 16 = 160.
    name->set_text_overrun_behavior(eng::Label::OverrunBehavior::TRIM_ELLIPSIS);
    name->set_clip_text(true);
    eng::Label* label = tile->add(std::move(name));
    label->set_anchor(eng::SIDE_LEFT, 0.0f);
    label->set_anchor(eng::SIDE_RIGHT, 1.0f);
    label->set_anchor(eng::SIDE_TOP, 1.0f);
    label->set_anchor(eng::SIDE_BOTTOM, 1.0f);
    label->set_offset(eng::SIDE_LEFT, 8.0f);
    label->set_offset(eng::SIDE_RIGHT, -8.0f);
    // The name band rests on the groove. On an unfocused tile the groove covers 10 to 2 above the
    // bottom edge and the name 38 to 10; on a focused one both sit 3 higher.
    label->set_offset(eng::SIDE_TOP, -inset - GROOVE_HEIGHT - NAME_BAND_HEIGHT);
    label->set_offset(eng::SIDE_BOTTOM, -inset - GROOVE_HEIGHT);

    eng::Control* tag = tile->add(price_tag(jewelry ? jewelry->sell_price : 0));
    // The tag has not been laid out yet, so its minimum size stands in for its real one. A tag of
    // 60 by 26 runs from -52 to 8 across and from -10 to 16 down, overhanging the corner by 8 to
    // the right and 10 above. The grid's margins and gaps are larger than that, so they must grow
    // if the overhang does.
    const Vec2f tag_size = tag->combined_minimum_size();
    place(*tag, 1.0f, 0.0f, -tag_size.x + 8.0f, -10.0f, 8.0f, tag_size.y - 10.0f);
    return tile;
}

std::unique_ptr<eng::Control> SellShelf::build_wood_shelf(const RunState& state, bool pc_landscape, int height) {
    auto shelf = std::make_unique<eng::Control>("SellWoodShelf");
    shelf->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The height is set on the outer control and the board is stretched over it, so the number of
    // tiles does not decide it.
    shelf->set_custom_minimum_size(Vec2f(0.0f, static_cast<float>(height)));
    shelf->set_h_size_flags(eng::SIZE_EXPAND_FILL);

    // The nails first, so the board covers all of them but the heads above its top edge.
    const float nail = TradingWidgets::NAIL_SIZE;
    for (const float ax : {0.0f, 1.0f}) {
        eng::Panel* pin = shelf->add(TradingWidgets::make_shelf_nail());
        // Each nail stands 14 in from its side, the right one counting its own width as well. Its
        // centre lies 2 above the shelf's top edge, so a little more than half of it shows.
        const float left = ax == 0.0f ? 14.0f : -14.0f - nail;
        place(*pin, ax, 0.0f, left, -nail * 0.5f - 2.0f, left + nail, nail * 0.5f - 2.0f);
    }

    auto board = std::make_unique<eng::PanelContainer>("SellWoodBoard");
    eng::StyleBox wood = eng::StyleBox::flat(WOOD);
    wood.border_color = PaperStyle::INK;
    wood.set_border_width_all(3);
    wood.set_corner_radius_all(10);
    wood.set_content_margins(14, 20, 14, 8);
    wood.shadow_color = Color(0, 0, 0, 0.22);
    wood.shadow_size = 4;
    wood.shadow_offset = Vec2f(0, 3);
    board->add_theme_stylebox_override("panel", eng::make_style_box(wood));
    board->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = board->make_child<eng::VBoxContainer>();
    column->set_separation(4);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    // Unlike the containers around and inside it, this one is not set to ignore the mouse, because
    // it has to receive the scrolling.
    auto* scroll = column->make_child<eng::ScrollContainer>("SellShelfScroll");
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);
    // The scroll area takes the height the footer leaves, so the footer stays in view while the
    // tiles move.
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    scroll->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Room above the first row and beside the last column for the price tags over the tiles' corners.
    auto* pad = scroll->make_child<eng::MarginContainer>();
    pad->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    pad->set_mouse_filter(eng::MouseFilter::IGNORE);
    pad->add_theme_constant_override("margin_top", 12);
    pad->add_theme_constant_override("margin_right", 10);
    pad->add_theme_constant_override("margin_bottom", 4);
    auto* grid = pad->make_child<eng::GridContainer>("SellShelfGrid");
    grid->set_columns(COLUMNS);
    grid->set_h_separation(12);
    grid->set_v_separation(14);
    grid->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    grid->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Matched by position in the list, so of two equal pieces only the one asked for is marked. A
    // negative index matches no tile.
    const int64_t focused = state.current_customer_jewelry_index;
    for (size_t i = 0; i < state.display_jewelry.size(); ++i) {
        auto tile = build_shelf_tile(state.display_jewelry[i], static_cast<int64_t>(i) == focused, pc_landscape);
        if (pc_landscape) {
            // A fixed-width tile centred in its cell.
            auto cell = std::make_unique<eng::CenterContainer>();
            cell->set_h_size_flags(eng::SIZE_EXPAND_FILL);
            cell->set_mouse_filter(eng::MouseFilter::IGNORE);
            cell->add(std::move(tile));
            grid->add(std::move(cell));
        } else {
            grid->add(std::move(tile));
        }
    }

    auto footer = PaperLabel::make(FOOTER_TEXT, 14, PaperStyle::CREAM);
    footer->set_name("SellShelfFooter");
    footer->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    column->add(std::move(footer));

    // The board's own pointer is empty after the move, so the anchors are set through the one add
    // returns. They stretch the board over the whole shelf, whatever height was asked for.
    eng::PanelContainer* placed = shelf->add(std::move(board));
    placed->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    return shelf;
}

}  // namespace lm
