// A full-screen developer tool for stones, opened from the main screen's floating debug button: generates
// a stone from a typed or random seed under a private copy of the stone tuning whose three presence chances
// move live, shows it in a stone view to scratch, zoom and pan, opens it whole, regenerates it unscratched,
// and tries blueprint moulds on it with live evaluation and a production preview that never touches the run.
//
// Sections of the implementation:
//   stone_debug_screen.cpp         layout, generation, brush, stone operations, info lines, closing
//   stone_debug_screen_craft.cpp   craft mode, blueprint cards, mould lines, production preview
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/stone_value_tuning.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/ui/control.h"

namespace eng {
class Button;
class CheckButton;
class HSlider;
class Label;
class ScrollContainer;
class SpinBox;
class VBoxContainer;
}  // namespace eng

namespace lm {

class JewelryThumbnailView;
class StoneData;
class StoneDebugSliderRow;
class StoneOperationController;
class StoneView;

class StoneDebugScreen : public eng::Control {
public:
    static constexpr int64_t SEED_MAX = 99999999;
    static constexpr int64_t SEED_MASK = 2147483647;
    static constexpr float SIDE_MARGIN = 12.0f;
    static constexpr float BOTTOM_MARGIN = 14.0f;
    static constexpr float TOP_MARGIN_WITHOUT_LAYOUT_SERVICE = 50.0f;
    static constexpr float TOP_MARGIN_BELOW_NOTCH = 8.0f;
    static constexpr float STONE_VIEW_MIN_HEIGHT = 460.0f;
    static constexpr eng::Vec2f BACK_BUTTON_SIZE{92, 42};
    static constexpr float CRAFT_PREVIEW_SIZE = 96.0f;
    static constexpr int BLUEPRINT_COLUMNS = 3;
    static constexpr const char* NEEDS_FULL_OPEN_TEXT = "需要先全开才能制作。";
    static constexpr const char* INVALID_MOULDS_TEXT = "存在无效蓝图，不能生产。";

    StoneDebugScreen();
    ~StoneDebugScreen() override;
    const char* class_name() const override { return "StoneDebugScreen"; }

    // Emitted when "返回" is pressed, just before the screen frees itself.
    eng::Signal<> close_requested;

    // ---- Texts (the stone's own numbers, formatted as the screen shows them) ----
    // The seven info lines, the separator left out.
    static std::vector<std::string> stone_info_lines(const StoneData& stone, int64_t seed);
    // The shell variant the screen names for a seed: the seed modulo 32, never negative.
    static int64_t variant_for_seed(int64_t seed);
    // The top margin: the host's notch margin plus 8 when the layout service is there, else 50.
    static float top_margin();

    // ---- Actions (what the screen's controls do; public for tests) ----
    void generate_for_seed(int64_t seed);
    void generate_random();
    void regenerate();  // "重新刮": the current seed again, fresh and without moulds
    void force_open();  // "Force-open" and "全开估价"
    void set_presence_chance(int which, double value);  // 0 seed water, 1 colour band, 2 crack
    void add_blueprint(int64_t blueprint_id);
    void clear_blueprints();
    void run_production_preview();
    void close();

    // ---- State read by tests ----
    int64_t current_seed() const { return _current_seed; }
    int64_t selected_shape_id() const { return _selected_shape_id; }
    const StoneValueTuning& tuning() const { return _tuning; }
    StoneOperationController& stone_ops() const { return *_stone_ops; }
    std::shared_ptr<StoneData> stone() const;
    StoneView* stone_view() const { return _stone_view; }
    eng::SpinBox* seed_input() const { return _seed_input; }
    eng::HSlider* brush_slider() const { return _brush_slider; }
    StoneDebugSliderRow* presence_row(int which) const;
    eng::CheckButton* craft_toggle() const { return _craft_toggle; }
    eng::ScrollContainer* scroll() const { return _scroll; }
    JewelryThumbnailView* craft_preview() const { return _craft_preview; }
    eng::Label* craft_status_label() const { return _craft_status_label; }
    // "明细: " and the mould lines, one per line.
    std::string craft_detail_text() const;
    eng::Label* craft_selected_label() const { return _craft_selected_label; }
    // The seven info labels in their order.
    std::vector<eng::Label*> info_labels() const;
    eng::Button* blueprint_button(int64_t blueprint_id) const;

protected:
    void _ready() override;

private:
    // Layout.
    void _build_layout();
    void _build_header(eng::VBoxContainer& column);
    void _build_stone_block(eng::VBoxContainer& column);
    void _build_controls(eng::VBoxContainer& column);
    void _build_craft_panel(eng::VBoxContainer& column);
    void _connect_controller();

    // Stone.
    void _refresh_info_labels();
    void _sync_craft_shapes();

    // Brush.
    void _on_brush_slider_changed(double value);
    void _on_brush_radius_changed(double radius);

    // Craft.
    void _on_craft_toggled(bool enabled);
    void _on_craft_shape_changed(int64_t instance_id);
    void _on_craft_shape_deleted();
    void _refresh_craft_labels();
    void _show_detail_lines(const std::vector<std::string>& lines);

    // Widgets (owned by the tree under this screen).
    StoneView* _stone_view = nullptr;
    eng::SpinBox* _seed_input = nullptr;
    eng::HSlider* _brush_slider = nullptr;
    StoneDebugSliderRow* _seed_water_slider = nullptr;
    StoneDebugSliderRow* _color_band_slider = nullptr;
    StoneDebugSliderRow* _crack_slider = nullptr;
    eng::Label* _purchase_label = nullptr;
    eng::Label* _current_value_label = nullptr;
    eng::Label* _true_value_label = nullptr;
    eng::Label* _opened_label = nullptr;
    eng::Label* _subtype_label = nullptr;
    eng::Label* _crack_label = nullptr;
    eng::Label* _variant_label = nullptr;
    eng::CheckButton* _craft_toggle = nullptr;
    eng::Label* _craft_status_label = nullptr;
    eng::Label* _craft_detail_label = nullptr;  // the first detail line
    eng::VBoxContainer* _craft_detail_lines = nullptr;
    eng::Label* _craft_selected_label = nullptr;
    JewelryThumbnailView* _craft_preview = nullptr;
    eng::ScrollContainer* _scroll = nullptr;
    std::vector<eng::Button*> _blueprint_buttons;

    // State.
    int64_t _current_seed = 0;
    bool _syncing_brush = false;
    int64_t _selected_shape_id = -1;
    bool _started = false;
    std::unique_ptr<StoneOperationController> _stone_ops;
    StoneValueTuning _tuning;
};

}  // namespace lm
