/*
 * Builds the debug screen's widgets once, then feeds stones into them. The seed field, the random
 * button, the rescratch button and the chance sliders all end in generate_for_seed, which makes a
 * new stone and hands it to the controller in _stone_ops. The controller's signals come back here
 * to refresh the labels and the brush slider. Code that writes a control uses a no-signal setter
 * or a guard flag, so its own update does not return as user input. Widget pointers stay null
 * until the layout is built, which is why several methods test them first.
 */
#include "debug/stone_debug_screen.h"

#include <random>
#include <string>
#include <utility>

#include "data/stone_data.h"
#include "debug/stone_debug_blueprint_card.h"
#include "debug/stone_debug_slider_row.h"
#include "debug/stone_debug_style.h"
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/check_button.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/separator.h"
#include "engine/ui/slider.h"
#include "engine/ui/spin_box.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/game_config.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_value_config.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_operation_controller.h"
#include "ui/common/stone_view.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

// A random 32-bit integer for the "随机" seed; a debug tool wants a new stone, not a replay.
uint32_t random_u32() {
    // The device is constructed on the first call and reused afterwards, so repeated presses share
    // one source.
    static std::random_device device;
    return device();
}

}  // namespace

// The controller exists from construction on, so stone_ops() can be dereferenced before _ready has
// built any widget. The tuning is held by value: the chance sliders write to this object, not
// through the pointer that current_tuning() returns.
StoneDebugScreen::StoneDebugScreen()
    : eng::Control("StoneDebugScreen"),
      _stone_ops(std::make_unique<StoneOperationController>()),
      _tuning(StoneValueConfig::current_tuning()->duplicate_runtime()) {}

// Defined here because the header only forward-declares StoneOperationController, and destroying
// the unique_ptr needs the complete type.
StoneDebugScreen::~StoneDebugScreen() = default;

// ------------------------------------------------------------------------------------------------ Texts

int64_t StoneDebugScreen::variant_for_seed(int64_t seed) { return eng::posmod(seed, StoneTextureFactory::VARIANT_COUNT); }

// The order of the lines is a contract with info_labels(), because _refresh_info_labels pairs the
// two lists by index. The current value is rounded once and the profit is taken from the rounded
// number, so the shown figures add up: a value of 120.6 with a purchase price of 100 shows 121 and
// +21.
std::vector<std::string> StoneDebugScreen::stone_info_lines(const StoneData& stone, int64_t seed) {
    const int64_t current = eng::round_half_away(stone.current_value());
    return {
        eng::Log::format("买入价:  %lld", eng::lld(stone.purchase_price)),
        eng::Log::format("现价:    %lld  (盈亏 %+lld)", eng::lld(current), eng::lld(current - stone.purchase_price)),
        eng::Log::format("真实总价: %lld  (全开后的最终价值)", eng::lld(eng::round_half_away(stone.true_value))),
        eng::Log::format("刮开:    %.1f%%   risk×%.2f", stone.opened_ratio * 100.0, stone.risk_coefficient()),
        eng::Log::format("种水: BO %lld  /  NUO %lld  /  DOU %lld   色带: %lld", eng::lld(stone.bo_count), eng::lld(stone.nuo_count),
                         eng::lld(stone.dou_count), eng::lld(stone.color_band_count)),
        eng::Log::format("裂: 小%lld  大%lld   crack_penalty×%.2f", eng::lld(stone.small_crack_count), eng::lld(stone.big_crack_count),
                         stone.crack_penalty()),
        eng::Log::format("变体: #%02lld   (seed = %lld)", eng::lld(variant_for_seed(seed)), eng::lld(seed)),
    };
}

float StoneDebugScreen::top_margin() {
    // The service is optional. A notch margin of 44 gives 52 here, while a host without the
    // service gets the fixed margin.
    if (auto* layout = eng::find_service<MiniGameLayoutService>()) {
        return static_cast<float>(layout->get_notch_top_margin()) + TOP_MARGIN_BELOW_NOTCH;
    }
    return TOP_MARGIN_WITHOUT_LAYOUT_SERVICE;
}

// ------------------------------------------------------------------------------------------------ Start and layout

void StoneDebugScreen::_ready() {
    // A second run would add another set of widgets and connect every controller signal twice, so
    // only the first call does the work.
    if (_started) return;
    _started = true;
    set_mouse_filter(eng::MouseFilter::STOP);
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_theme(PaperStyle::create_default_theme());
    // Connected before the widgets exist. A signal raised while the view is being bound is
    // harmless, because the refresh methods and the brush handler return early while their labels
    // and slider are null.
    _connect_controller();
    _build_layout();
    // Comes after the layout so the first stone has a view and labels to fill. The mask keeps the
    // low 31 bits, which makes the seed non-negative but still lets it exceed the field's
    // SEED_MAX.
    generate_for_seed(eng::Clock::ticks_msec() & SEED_MASK);
}

// The handlers use little of what the signals carry: the stone and the selection are read back
// from the view or the controller, so the labels show the present state. The radius is used as
// sent, and the id of a changed mould only for its sign.
void StoneDebugScreen::_connect_controller() {
    StoneOperationController& ops = *_stone_ops;
    ops.scratched.connect(*this, [this](const std::shared_ptr<StoneData>&) { _refresh_info_labels(); });
    ops.scratch_ended.connect(*this, [this](const std::shared_ptr<StoneData>&) { _refresh_info_labels(); });
    ops.brush_radius_changed.connect(*this, [this](double radius) { _on_brush_radius_changed(radius); });
    ops.craft_shape_changed.connect(
        *this, [this](int64_t id, eng::Vec2f, double, double, bool) { _on_craft_shape_changed(id); });
    ops.craft_shape_deleted.connect(*this, [this](int64_t) { _on_craft_shape_deleted(); });
}

void StoneDebugScreen::_build_layout() {
    add(LobbyHomeStyle::make_cutting_mat_background());

    auto* margins = make_child<eng::MarginContainer>("StoneDebugMargins");
    margins->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // The casts drop fractions, so a top margin of 52.7 becomes 52. top_margin() is sampled once,
    // while the layout is built.
    margins->set_margins(static_cast<int>(SIDE_MARGIN), static_cast<int>(top_margin()), static_cast<int>(SIDE_MARGIN),
                         static_cast<int>(BOTTOM_MARGIN));

    _scroll = margins->make_child<eng::ScrollContainer>("StoneDebugScroll");
    _scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    _scroll->set_vertical_scroll_mode(eng::ScrollContainer::ScrollMode::AUTO);

    auto* column = _scroll->make_child<eng::VBoxContainer>("StoneDebugColumn");
    column->set_separation(10);
    column->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    _build_header(*column);
    _build_stone_block(*column);
    _build_controls(*column);
}

void StoneDebugScreen::_build_header(eng::VBoxContainer& column) {
    auto* header = column.make_child<eng::HBoxContainer>("StoneDebugHeader");
    header->set_separation(10);
    auto title = std::make_unique<eng::Label>("StoneDebugTitle", "石头调试");
    title->set_font_size(StoneDebugStyle::TITLE_FONT_SIZE);
    title->set_font_color(StoneDebugStyle::TITLE_COLOR);
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    title->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    header->add(std::move(title));
    eng::Button* back = header->add(StoneDebugStyle::make_button("返回", PaperStyle::Tone::PAPER, BACK_BUTTON_SIZE));
    back->set_name("StoneDebugBackButton");
    // close() queues the deletion instead of destroying the screen on the spot, so this handler
    // can return to the button that called it.
    back->pressed.connect(*this, [this] { close(); });
}

void StoneDebugScreen::_build_stone_block(eng::VBoxContainer& column) {
    auto* block = column.make_child<eng::VBoxContainer>("StoneDebugStoneBlock");
    block->set_separation(6);

    auto view = std::make_unique<StoneView>("StoneDebugStoneView");
    view->set_custom_minimum_size(eng::Vec2f(0, STONE_VIEW_MIN_HEIGHT));
    view->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    _stone_view = block->add(std::move(view));
    // The controller gets a plain pointer, as the tree owns the view. Binding has to precede the
    // first generate_for_seed: _refresh_info_labels reads the stone through the view, and this
    // screen hands stones only to the controller.
    _stone_ops->bind_view(_stone_view);

    // A dark card under the text keeps the pale lines readable on the mat.
    auto* info_card = block->make_child<eng::PanelContainer>("StoneDebugInfoCard");
    info_card->add_theme_stylebox_override("panel", eng::make_style_box(StoneDebugStyle::block_box()));
    info_card->set_mouse_filter(eng::MouseFilter::PASS);
    auto* info = info_card->make_child<eng::VBoxContainer>("StoneDebugInfo");
    info->set_separation(2);
    // Returns a non-owning pointer for the matching member. The text passed in is a placeholder
    // that stands until the first _refresh_info_labels.
    auto line = [info](const char* name, const char* text) {
        eng::Label* label = info->add(StoneDebugStyle::make_info_label(text));
        label->set_name(name);
        return label;
    };
    _purchase_label = line("StoneDebugPurchase", "买入价: --");
    _current_value_label = line("StoneDebugCurrentValue", "现价: --");
    _true_value_label = line("StoneDebugTrueValue", "真实总价: --");
    _opened_label = line("StoneDebugOpened", "刮开: --");
    info->make_child<eng::HSeparator>();
    _subtype_label = line("StoneDebugSubtypes", "种水: --");
    _crack_label = line("StoneDebugCracks", "裂: --");
    _variant_label = line("StoneDebugVariant", "变体: --");
}

// Each control gets its starting value before its handler is attached, so building the card
// generates no stone. The craft panel goes into the same card, between the operations and the help
// text.
void StoneDebugScreen::_build_controls(eng::VBoxContainer& column) {
    auto* controls_card = column.make_child<eng::PanelContainer>("StoneDebugControlsCard");
    controls_card->add_theme_stylebox_override("panel", eng::make_style_box(StoneDebugStyle::block_box()));
    controls_card->set_mouse_filter(eng::MouseFilter::PASS);
    auto* controls = controls_card->make_child<eng::VBoxContainer>("StoneDebugControls");
    controls->set_separation(10);

    // Seed.
    controls->add(StoneDebugStyle::make_section_label("Seed"));
    auto* seed_row = controls->make_child<eng::HBoxContainer>("StoneDebugSeedRow");
    seed_row->set_separation(8);
    _seed_input = seed_row->make_child<eng::SpinBox>("StoneDebugSeedInput");
    _seed_input->set_min(0);
    _seed_input->set_max(static_cast<double>(SEED_MAX));
    _seed_input->set_step(1);
    _seed_input->set_value_no_signal(0);
    _seed_input->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // A notch while scrolling past the field must not change the stone.
    _seed_input->set_wheel_needs_focus(true);
    _seed_input->add_theme_font_size_override("font_size", StoneDebugStyle::INFO_FONT_SIZE);
    // The spin box reports a double, so it is rounded back to a whole seed. Typing a value
    // replaces the stone at once, along with its scratches and moulds.
    _seed_input->value_changed.connect(*this, [this](double value) { generate_for_seed(eng::round_half_away(value)); });
    eng::Button* random = seed_row->add(
        StoneDebugStyle::make_button("随机", PaperStyle::Tone::GOLD, eng::Vec2f(84, 38)));
    random->set_name("StoneDebugRandomButton");
    random->pressed.connect(*this, [this] { generate_random(); });

    // Presence chances.
    controls->add(StoneDebugStyle::make_section_label("概率门 (变化即重新生成)"));
    auto* chances = controls->make_child<eng::VBoxContainer>("StoneDebugChances");
    chances->set_separation(4);
    // The rows start from the chances in _tuning, so they show what the first stone will be
    // generated with.
    _seed_water_slider =
        chances->add(std::make_unique<StoneDebugSliderRow>("种水", "StoneDebugSeedWaterSlider", _tuning.seed_water_presence_chance));
    _color_band_slider =
        chances->add(std::make_unique<StoneDebugSliderRow>("色带", "StoneDebugColorBandSlider", _tuning.color_band_presence_chance));
    _crack_slider = chances->add(std::make_unique<StoneDebugSliderRow>("裂", "StoneDebugCrackSlider", _tuning.crack_presence_chance));
    // The numbers 0, 1 and 2 must agree with the switches in set_presence_chance and presence_row.
    _seed_water_slider->set_action([this](double v) { set_presence_chance(0, v); });
    _color_band_slider->set_action([this](double v) { set_presence_chance(1, v); });
    _crack_slider->set_action([this](double v) { set_presence_chance(2, v); });

    // Brush.
    controls->add(StoneDebugStyle::make_section_label("笔刷大小 (StoneView 内滚轮也可调)"));
    _brush_slider = controls->add(StoneDebugStyle::make_slider("StoneDebugBrushSlider"));
    // The slider works in its own units, so the default radius is converted first. Setting it
    // without a signal leaves the controller's brush untouched.
    _brush_slider->set_value_no_signal(GameConfig::slider_from_brush_radius(GameConfig::BRUSH_RADIUS_DEFAULT));
    _brush_slider->value_changed.connect(*this, [this](double value) { _on_brush_slider_changed(value); });

    // Operations.
    controls->add(StoneDebugStyle::make_section_label("操作"));
    auto* ops_row = controls->make_child<eng::HBoxContainer>("StoneDebugOperations");
    ops_row->set_separation(8);
    eng::Button* open = ops_row->add(StoneDebugStyle::make_button("Force-open", PaperStyle::Tone::JADE, eng::Vec2f(0, 38)));
    open->set_name("StoneDebugForceOpenButton");
    open->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    open->pressed.connect(*this, [this] { force_open(); });
    eng::Button* again = ops_row->add(StoneDebugStyle::make_button("重新刮", PaperStyle::Tone::PAPER, eng::Vec2f(0, 38)));
    again->set_name("StoneDebugRescratchButton");
    again->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    again->pressed.connect(*this, [this] { regenerate(); });

    _build_craft_panel(*controls);

    // Help.
    controls->add(StoneDebugStyle::make_section_label("使用说明"));
    eng::Label* help = controls->add(StoneDebugStyle::make_info_label(
        "拖动鼠标在石头上刮；滚轮调笔刷；改概率/seed 会立刻重新生成石头。\n"
        "买入价是按 BASE_PRICE×随机系数算的，与真实总价分开 —— 这是赌石的信息差。\n"
        "制作调试不会写入正式库存，只用于检查蓝图套形、有效性和价格。"));
    help->set_name("StoneDebugHelp");
}

// ------------------------------------------------------------------------------------------------ Generation

std::shared_ptr<StoneData> StoneDebugScreen::stone() const { return _stone_ops->stone; }

// Gives null for an index outside 0 to 2, and for a valid one as long as the controls are not
// built.
StoneDebugSliderRow* StoneDebugScreen::presence_row(int which) const {
    switch (which) {
        case 0: return _seed_water_slider;
        case 1: return _color_band_slider;
        case 2: return _crack_slider;
        default: return nullptr;
    }
}

// Keep this order in step with stone_info_lines. The pointers are all null before
// _build_stone_block runs, which sets them together; testing the first one is therefore enough for
// a caller.
std::vector<eng::Label*> StoneDebugScreen::info_labels() const {
    return {_purchase_label, _current_value_label, _true_value_label, _opened_label,
            _subtype_label,  _crack_label,         _variant_label};
}

// Replaces the whole stone and brings the rest of the screen in line with it. The steps depend on
// their order: the old selection goes first, then the controller takes the new stone, then mode,
// moulds and labels are derived from it.
void StoneDebugScreen::generate_for_seed(int64_t seed) {
    _current_seed = seed;
    // The field holds at most its range; the stone takes the whole seed.
    if (_seed_input) _seed_input->set_value_no_signal(static_cast<double>(eng::clampi(seed, 0, SEED_MAX)));
    // Passing the address of _tuning is what makes the chance sliders count for this stone.
    auto stone = std::make_shared<StoneData>(StoneGenerator::generate_stone(seed, 0, &_tuning));
    // Instance ids belong to the moulds of the old stone, so both this screen and the controller
    // forget the selection before the new stone arrives.
    _selected_shape_id = -1;
    _stone_ops->set_selected_shape(-1);
    _stone_ops->set_stone(std::move(stone));
    // The toggle decides the mode, so craft mode survives a new seed. Before the toggle exists the
    // mode is off.
    _stone_ops->set_craft_mode(_craft_toggle && _craft_toggle->is_pressed());
    // The preview would otherwise go on showing a piece made from the previous stone.
    if (_craft_preview) _craft_preview->set_jewelry(nullptr);
    _sync_craft_shapes();
    _refresh_info_labels();
}

void StoneDebugScreen::generate_random() {
    // The random value is unsigned and widens without a sign, and the mask then cuts the mix to 31
    // bits, so the seed falls between 0 and 2147483647.
    const int64_t mixed = eng::Clock::ticks_usec() ^ static_cast<int64_t>(random_u32());
    generate_for_seed(mixed & SEED_MASK);
}

// Uses the stored seed, not the field, because the field may show a clamped number. The present
// slider chances apply.
void StoneDebugScreen::regenerate() { generate_for_seed(_current_seed); }

// An unknown index returns before anything is regenerated. The value is stored as given, with no
// range check here, and each accepted change costs the current scratches and moulds.
void StoneDebugScreen::set_presence_chance(int which, double value) {
    switch (which) {
        case 0: _tuning.seed_water_presence_chance = value; break;
        case 1: _tuning.color_band_presence_chance = value; break;
        case 2: _tuning.crack_presence_chance = value; break;
        default: return;
    }
    generate_for_seed(_current_seed);
}

// ------------------------------------------------------------------------------------------------ Brush

void StoneDebugScreen::_on_brush_slider_changed(double value) {
    // True only while _on_brush_radius_changed is moving the slider. Without this test a radius
    // reported by the controller would be converted to slider units and sent straight back to it
    // as a new brush setting.
    if (_syncing_brush) return;
    _stone_ops->set_brush_from_slider(value);
}

void StoneDebugScreen::_on_brush_radius_changed(double radius) {
    if (!_brush_slider) return;
    _syncing_brush = true;
    // set_value can emit value_changed, and it does so inside the call, so the flag needs to be up
    // only around this line.
    _brush_slider->set_value(GameConfig::slider_from_brush_radius(radius));
    _syncing_brush = false;
}

// ------------------------------------------------------------------------------------------------ Stone operations

void StoneDebugScreen::force_open() {
    if (!_stone_ops->stone) return;
    _stone_ops->force_open_stone();
    // Opening changes the stone under the moulds, so they are evaluated again before the labels
    // are written.
    _sync_craft_shapes();
    _refresh_info_labels();
}

// Evaluates the moulds first, so the controller passes on fresh results, and then adopts the
// controller's selection. The controller is the authority on which mould is selected;
// _selected_shape_id is a copy that has to be renewed after such calls.
void StoneDebugScreen::_sync_craft_shapes() {
    if (!_stone_view || !_stone_ops->stone) return;
    _stone_ops->stone->refresh_craft_shape_evaluations();
    _stone_ops->sync_craft_shapes();
    _selected_shape_id = _stone_ops->selected_shape_id;
}

void StoneDebugScreen::_refresh_info_labels() {
    // Covers calls that arrive before the layout is built or before the view has a stone.
    if (!_stone_view || !_stone_view->stone || !_purchase_label) return;
    const std::vector<std::string> lines = stone_info_lines(*_stone_view->stone, _current_seed);
    const std::vector<eng::Label*> labels = info_labels();
    // Stops at the shorter list, so a mismatch in length leaves labels unchanged instead of
    // reading past the end.
    for (size_t i = 0; i < labels.size() && i < lines.size(); ++i) labels[i]->set_text(lines[i]);
    // One call thus updates the craft panel as well, since scratching changes the opened ratio
    // shown there.
    _refresh_craft_labels();
}

// ------------------------------------------------------------------------------------------------ Closing

void StoneDebugScreen::close() {
    // Listeners run while the screen is still alive and can read its state; the deletion is
    // requested only afterwards.
    close_requested.emit();
    queue_free();
}

}  // namespace lm
