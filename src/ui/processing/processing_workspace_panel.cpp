// The stone panel with what floats over the view, the processed seal and the owned stone cards.
#include <memory>

#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "services/game_service.h"
#include "ui/common/stone_thumbnail_view.h"
#include "ui/common/stone_view.h"
#include "ui/common/value_matrix_overlay.h"
#include "ui/processing/processing_workspace.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/tilted_frame.h"

namespace lm {

namespace {

constexpr float MAT_FILL_ALPHA = 0.1f;
// The value matrix sits at 50 and the processed seal at 100, so the seal stays on top of it.
constexpr int VALUE_MATRIX_LAYER = 50;
constexpr int SEAL_LAYER = 100;
constexpr float SEAL_WASH_ALPHA = 0.3f;
constexpr float SEAL_BAND_TILT_DEG = -18.0f;
constexpr int SEAL_BAND_FONT_SIZE = 30;
constexpr float SEAL_STAMP_TILT_DEG = 9.0f;
constexpr float SEAL_STAMP_INSET = 16.0f;
constexpr float PROCESSED_PREVIEW_GREY = 0.85f;

// Frames an owned stone card waits for its picture after the first build of a phase.
constexpr int CARD_PICTURE_DELAY_FRAMES = 2;

// The view is held weakly because its card can be freed during the wait, while the shared pointer
// keeps the stone alive. Both are passed by value so that they live in the coroutine's frame. The
// scheduler is only a reference and must outlast the wait.
eng::Task<> show_stone_later(eng::Scheduler& scheduler, eng::WeakRef<StoneThumbnailView> view,
                             std::shared_ptr<StoneData> stone) {
    for (int i = 0; i < CARD_PICTURE_DELAY_FRAMES; ++i) co_await scheduler.next_frame();
    // A later rebuild freed the card: its own build shows the stone.
    if (StoneThumbnailView* shown = eng::alive(view)) shown->set_stone(std::move(stone), true);
}

}  // namespace

// Builds the panel from the inside out: the view goes in first, then the overlays on top of it.
// The panel takes ownership of the view, and of the mode switch and blueprint slot when they are
// given; either of those two may be null.
std::unique_ptr<eng::Control> ProcessingWorkspace::_stone_panel(std::unique_ptr<StoneView> view, const StoneData& stone,
                                                                std::unique_ptr<eng::Control> mode_switch,
                                                                std::unique_ptr<eng::Control> blueprint_slot) {
    auto panel = std::make_unique<eng::PanelContainer>("ProcessingStonePanel");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER_COOL, 3, 14);
    // Only the box's background is replaced, with the mat green at an alpha of 0.1, so most of
    // what lies behind shows through. The rest of the paper box is kept.
    box.bg_color = eng::Color(PaperStyle::MAT_GREEN.r, PaperStyle::MAT_GREEN.g, PaperStyle::MAT_GREEN.b, MAT_FILL_ALPHA);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    panel->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    panel->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    panel->set_mouse_filter(eng::MouseFilter::IGNORE);

    // The holder takes the view's least size and lets everything over the view be anchored to it.
    auto* holder = panel->make_child<eng::Control>("ProcessingStoneHolder");
    holder->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    holder->set_mouse_filter(eng::MouseFilter::IGNORE);
    holder->set_clip_contents(false);
    // The view now belongs to the holder. The raw pointer returned here is what the size callback
    // and the matrix use below.
    StoneView* view_ptr = holder->add(std::move(view));
    view_ptr->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The size is set once by hand, as the signal reports only later changes.
    holder->set_custom_minimum_size(view_ptr->combined_minimum_size());
    view_ptr->minimum_size_changed.connect(*holder, [holder, view_ptr] {
        holder->set_custom_minimum_size(view_ptr->combined_minimum_size());
    });

    GameService* game = _context.game();
    // A processed stone gets neither the value overlay nor the tools; it gets the seal at the end
    // instead.
    if (!stone.processed) {
        // Without a game the panel is built as for the scratch phase.
        const Phase phase = game ? game->phase : Phase::SCRATCH;
        // The && binds tighter than the ?:, so the service is asked only in the craft phase with a
        // game present. Every other case takes the default status.
        const CraftStatus status = phase == Phase::CRAFT && game ? game->selected_stone_craft_status(false) : CraftStatus();
        holder->add(_value_column.build_overlay(&stone, phase, status));
        holder->add(_stone_tools.build(_value_column.build_selection_summary()));
    }
    if (!stone.processed && game && game->phase == Phase::CRAFT && _context.value_matrix_visible()) {
        // Added after the value card, so it draws above it at the same layer.
        auto* matrix = holder->make_child<ValueMatrixOverlay>();
        matrix->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        matrix->set_mouse_filter(eng::MouseFilter::IGNORE);
        matrix->set_z_index(VALUE_MATRIX_LAYER);
        // The matrix follows the view just added but reads the game's selected stone, so the stone
        // passed to this method is expected to be that same one.
        matrix->bind(view_ptr, game->selected_stone);
    }
    // The order here is the drawing order among siblings at equal layers: the slot, then the mode
    // switch above it. The seal comes last and also has the highest layer set here.
    if (blueprint_slot) holder->add(std::move(blueprint_slot));
    if (mode_switch) holder->add(std::move(mode_switch));
    if (stone.processed) holder->add(_build_processed_seal_overlay());
    return panel;
}

std::unique_ptr<eng::Control> ProcessingWorkspace::_build_processed_seal_overlay() {
    auto seal = std::make_unique<eng::Control>("ProcessingProcessedSeal");
    seal->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The overlay, wash, band and stamp all ignore the mouse, so the seal is a picture and doesn't
    // stop input by itself.
    seal->set_mouse_filter(eng::MouseFilter::IGNORE);
    seal->set_z_index(SEAL_LAYER);

    auto* wash = seal->make_child<eng::ColorRect>(
        "ProcessingProcessedWash",
        eng::Color(PaperStyle::PAPER_WARM.r, PaperStyle::PAPER_WARM.g, PaperStyle::PAPER_WARM.b, SEAL_WASH_ALPHA));
    wash->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    wash->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* band = seal->make_child<eng::PanelContainer>("ProcessingProcessedBand");
    eng::StyleBox band_box = eng::StyleBox::flat(PaperStyle::CREAM);
    band_box.border_color = PaperStyle::WARM_RED_DEEP;
    band_box.set_border_width_all(2);
    band_box.set_corner_radius_all(4);
    band->add_theme_stylebox_override("panel", eng::make_style_box(band_box));
    band->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The preset puts all four anchors at the middle of the overlay. The offsets of minus and plus
    // half the size then centre the band: a width of 300 would run from -150 to 150.
    band->set_anchors_preset(eng::LayoutPreset::CENTER, false);
    band->set_offset(eng::SIDE_LEFT, -SEAL_BAND_WIDTH * 0.5f);
    band->set_offset(eng::SIDE_RIGHT, SEAL_BAND_WIDTH * 0.5f);
    band->set_offset(eng::SIDE_TOP, -SEAL_BAND_HEIGHT * 0.5f);
    band->set_offset(eng::SIDE_BOTTOM, SEAL_BAND_HEIGHT * 0.5f);
    // The band turns about its own middle. With the pivot left at the corner, the tilt would swing
    // it away from the centre.
    band->set_pivot_offset(eng::Vec2f(SEAL_BAND_WIDTH * 0.5f, SEAL_BAND_HEIGHT * 0.5f));
    band->set_rotation_degrees(SEAL_BAND_TILT_DEG);
    eng::Label* text = band->add(PaperLabel::make("制 作 中 · 已 入 库 · 不 可 操 作", SEAL_BAND_FONT_SIZE,
                                                  PaperStyle::WARM_RED_DEEP, PaperLabel::Layout::CENTRED));
    text->set_vertical_alignment(eng::VerticalAlignment::CENTER);

    std::unique_ptr<TiltedFrame> stamp = PaperStyle::make_stamp("已 完 工", PaperStyle::JADE_DEEP, SEAL_STAMP_TILT_DEG);
    stamp->set_name("ProcessingProcessedStamp");
    stamp->set_mouse_filter(eng::MouseFilter::IGNORE);
    // The stamp's size has to be known before the offsets, which fix all four of its edges.
    const eng::Vec2f size = stamp->combined_minimum_size();
    stamp->set_anchor(eng::SIDE_LEFT, 1.0f);
    stamp->set_anchor(eng::SIDE_RIGHT, 1.0f);
    // Both side anchors sit on the right edge, so these offsets count leftwards from it. A stamp
    // of 80 by 40 gets left -96, right -16, top 16 and bottom 56, which leaves an inset of 16 at
    // the top right corner.
    stamp->set_offset(eng::SIDE_LEFT, -SEAL_STAMP_INSET - size.x);
    stamp->set_offset(eng::SIDE_RIGHT, -SEAL_STAMP_INSET);
    stamp->set_offset(eng::SIDE_TOP, SEAL_STAMP_INSET);
    stamp->set_offset(eng::SIDE_BOTTOM, SEAL_STAMP_INSET + size.y);
    seal->add(std::move(stamp));
    return seal;
}

// Builds one card with a picture above a select button. The stone must not be null, as it is read
// without a check.
std::unique_ptr<eng::Control> ProcessingWorkspace::_owned_stone_card(const std::shared_ptr<StoneData>& stone, int64_t index,
                                                                     const std::string& label) {
    auto card = std::make_unique<eng::PanelContainer>("OwnedStoneCard");
    // Selection is judged by position in the list, not by comparing stones.
    const bool selected = index == _context.selection().selected_stone_index;
    // Selection wins over the processed look: a selected processed stone gets the warm tone, and
    // the cool one returns when the selection moves on.
    const int tone = selected ? PaperStyle::Tone::PAPER_WARM
                              : (stone->processed ? PaperStyle::Tone::PAPER_COOL : PaperStyle::Tone::PAPER);
    eng::StyleBox box = PaperStyle::paper_box(tone, 2, 8);
    // This replaces the margins that came with the paper box.
    box.set_content_margin_all(4);
    card->add_theme_stylebox_override("panel", eng::make_style_box(box));
    card->set_custom_minimum_size(eng::Vec2f(CARD_MIN_WIDTH, CARD_MIN_HEIGHT));
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(2);
    column->set_mouse_filter(eng::MouseFilter::PASS);

    auto* preview = column->make_child<eng::Control>("OwnedStoneCardPreview");
    preview->set_custom_minimum_size(eng::Vec2f(CARD_PREVIEW_WIDTH, CARD_PREVIEW_HEIGHT));
    preview->set_mouse_filter(eng::MouseFilter::PASS);
    auto* thumbnail = preview->make_child<StoneThumbnailView>();
    thumbnail->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    thumbnail->set_mouse_filter(eng::MouseFilter::PASS);
    // The delay needs the screen to be in the tree, because the scheduler comes from there. If
    // either condition fails, the picture is set at once.
    if (_card_pictures_later && _context.screen().is_inside_tree()) {
        eng::Scheduler& scheduler = _context.screen().tree()->scheduler();
        // The task gets a weak reference to the thumbnail, which the card owns, and its own share
        // of the stone. A card dropped before the picture is due does no harm.
        scheduler.spawn(show_stone_later(scheduler, eng::WeakRef<StoneThumbnailView>(thumbnail), stone));
    } else {
        thumbnail->set_stone(stone, true);
    }
    // The grey is put on the thumbnail and not on the picture, so it holds for both branches
    // above, even when the stone is set some frames later.
    if (stone->processed) {
        thumbnail->set_modulate(eng::Color(PROCESSED_PREVIEW_GREY, PROCESSED_PREVIEW_GREY, PROCESSED_PREVIEW_GREY, 1.0));
    }

    // The index is fixed when the card is built. If the list of stones shifts, the cards have to
    // be built again, or a press would report the old position.
    auto button = _context.widgets().small_button(label, [this, index] { _on_stone_card_pressed(index); });
    button->set_name("OwnedStoneCardSelect");
    button->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The styling must come before the move into the column, after which this pointer is empty.
    if (stone->processed) ScreenWidgets::force_button_font_color(*button, PaperStyle::JADE_DEEP);
    column->add(std::move(button));

    return card;
}

}  // namespace lm
