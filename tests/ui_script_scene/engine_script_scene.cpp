/*
 * Builds a fixed set of controls under a tree's root and turns what input does to them into
 * integers that a script can query by key. Signal handlers and the pad's input handler update
 * counters and a set of marked cells, while state() reads those together with the live values of
 * the controls. The raw control pointers belong to the tree's nodes, so state() and the accessors
 * need those nodes alive. The handlers and probes() capture the scene object itself, which is why
 * it has to stay at one address.
 */
#include "tests/ui_script_scene/engine_script_scene.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/scene_tree_timer.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/slider.h"
#include "engine/ui/spin_box.h"

using namespace eng;

namespace script_scene {

namespace {

// Hands ownership of the control to the parent and returns a plain pointer for wiring. The
// rectangle is set after the add, so it applies to a control that already has its parent.
template <class T>
T* placed(Node* parent, std::unique_ptr<T> control, const Rect2f& rect) {
    T* c = parent->add(std::move(control));
    c->set_rect(rect);
    return c;
}

Label* caption(Node* parent, const std::string& text, const Vec2f& at) {
    auto* l = parent->make_child<Label>("", text);
    l->set_position(at);
    l->set_font_color(Color(0.75, 0.8, 0.7, 1));
    return l;
}

}  // namespace

EngineScriptScene::~EngineScriptScene() {
    // The weak reference yields null once the tree has dropped the root, so a tree destroyed
    // before the scene is not touched here. Freeing the root takes the controls below it along.
    if (Control* root = _root.get()) root->queue_free();
    if (_overflow_on_exit) {
        // A signed overflow on purpose, after the script's own failure line: the sanitizer build must
        // report it and the script run must fail on that report.
        volatile int64_t largest = INT64_MAX;
        // _presses + 1 is at least 1, so the sum passes INT64_MAX even when no button was pressed.
        // The volatile variables keep the compiler from folding or removing the addition.
        volatile int64_t sum = largest + (_presses + 1);
        (void)sum;
    }
}

EngineScriptScene::EngineScriptScene(SceneTree& tree) {
    auto* root = tree.root()->make_child<Control>("EngineScriptScene");
    _root = WeakRef<Control>(root);
    root->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    root->set_mouse_filter(MouseFilter::IGNORE);
    auto* backdrop = root->make_child<ColorRect>("Backdrop");
    backdrop->set_color(Color(0.14, 0.15, 0.17, 1));
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    backdrop->set_mouse_filter(MouseFilter::IGNORE);

    auto* title = caption(root, "Engine script scene", {100, 40});
    title->set_font_size(28);
    title->set_font_color(Color(0.95, 0.95, 0.9, 1));

    // Buttons: one that counts presses, one whose press is captured when it ends elsewhere.
    _count_button = placed(root, std::make_unique<Button>("CountButton", "Press me"), {100, 120, 160, 40});
    _count_button->pressed.connect(*_count_button, [this] { ++_presses; });
    _capture_button = placed(root, std::make_unique<Button>("CaptureButton", "Hold me"), {300, 120, 160, 40});
    _capture_button->pressed.connect(*_capture_button, [this] { ++_capture_presses; });
    auto* tip = placed(root, std::make_unique<Button>("TipButton", "Hover me"), {500, 120, 160, 40});
    tip->set_tooltip_text("A tooltip, shown after the pointer rests");

    // A slider with 400 px of travel for 0..100: value = (x - 108) / 4 inside it.
    caption(root, "Slider", {100, 270});
    // The 416 px width leaves 8 px at each end of the travel: x = 108 gives 0, x = 308 gives 50
    // and x = 508 gives 100.
    _slider = placed(root, std::make_unique<HSlider>("Slider"), {100, 300, 416, 16});

    // A scroll area with a 100 px page: each wheel notch moves an eighth of it.
    caption(root, "Scroll", {700, 70});
    _scroll = placed(root, std::make_unique<ScrollContainer>("Scroll"), {700, 100, 300, 100});
    _scroll->set_horizontal_scroll_mode(ScrollContainer::ScrollMode::DISABLED);
    auto* rows = _scroll->make_child<VBoxContainer>("Rows");
    rows->set_h_size_flags(SIZE_EXPAND_FILL);
    for (int i = 1; i <= 20; ++i) rows->make_child<Label>("", "Row " + std::to_string(i));

    // A pad that marks the cells the held pointer passes over.
    caption(root, "Scrub pad", {100, 390});
    _pad = placed(root, std::make_unique<Control>("ScrubPad"), {100, 420, 320, 160});
    _pad->set_draw_callback([this](Canvas& c) {
        // The 320 x 160 pad has cells of 40 x 20. Index 10 is column 2, row 1, so its corner is
        // (80, 20), and the inset of one pixel draws it as 38 x 18 from (81, 21).
        const Vec2f cell(_pad->size().x / PAD_COLUMNS, _pad->size().y / PAD_ROWS);
        c.draw_rect(Rect2f(Vec2f(), _pad->size()), Color(0.22, 0.24, 0.27, 1));
        for (int i : _cells) {
            const Vec2f at(static_cast<float>(i % PAD_COLUMNS) * cell.x, static_cast<float>(i / PAD_COLUMNS) * cell.y);
            c.draw_rect(Rect2f(at + Vec2f(1, 1), cell - Vec2f(2, 2)), Color(0.36, 0.72, 0.55, 1));
        }
    });
    _pad->gui_input.connect(*_pad, [this](const InputEvent& e) {
        // A press marks a cell at once, without waiting for motion. Motion counts only with the
        // left button in the mask, so hovering marks nothing.
        const bool held = e.is_primary_press() || (e.type == InputEventType::MOUSE_MOTION && (e.button_mask & MOUSE_MASK_LEFT));
        if (held) _touch_pad(e.position.x, e.position.y);
    });

    // Text entry.
    caption(root, "Name", {700, 270});
    _name = placed(root, std::make_unique<LineEdit>("NameField"), {700, 300, 300, 32});
    _name->set_placeholder_text("your name");
    _name->set_max_length(12);
    _name->gui_input.connect(*_name, [this](const InputEvent& e) {
        if (e.type == InputEventType::KEY && e.pressed) ++_keys;
    });
    caption(root, "Seed", {700, 390});
    _seed = placed(root, std::make_unique<SpinBox>("SeedBox"), {700, 420, 200, 32});
    _seed->set_max(99999999);

    // Appears after one second of game time.
    auto* ready = placed(root, std::make_unique<Label>("ReadyLabel", "Ready"), {1100, 40, 100, 30});
    ready->set_font_size(22);
    ready->hide();
    _ready = ready;
    // The handler captures the label rather than the scene, so it needs nothing from this object
    // when the timer fires.
    tree.create_timer(1.0)->timeout.connect(*ready, [ready] { ready->show(); });

    // Outside the viewport: never visible to a script.
    placed(root, std::make_unique<Button>("OffScreen", "Off screen"), {1400, 100, 100, 40});
}

void EngineScriptScene::_touch_pad(float x, float y) {
    const Vec2f size = _pad->size();
    // The far edges are excluded: x = 320 would give column 8, which the index below would count
    // as column 0 of the next row.
    if (x < 0 || y < 0 || x >= size.x || y >= size.y) return;
    const int col = static_cast<int>(x / (size.x / PAD_COLUMNS));
    const int row = static_cast<int>(y / (size.y / PAD_ROWS));
    // At (85, 30) the column is 2 and the row is 1, so the index is 1 * 8 + 2 = 10. The set
    // ignores a cell that is already marked, and a redraw is requested just for a new one.
    if (_cells.insert(row * PAD_COLUMNS + col).second) _pad->queue_redraw();
}

// Keep this list in step with the comparisons in state(): a key listed here but not handled there
// reads as no value.
const std::vector<std::string>& EngineScriptScene::state_keys() {
    static const std::vector<std::string> keys = {"presses", "capture_presses", "slider", "scroll", "scrubbed_cells",
                                                  "name_length", "seed_box", "keys", "ready",
                                                  "overflow_on_exit"};
    return keys;
}

std::optional<int64_t> EngineScriptScene::state(const std::string& key) const {
    if (key == "presses") return _presses;
    if (key == "capture_presses") return _capture_presses;
    // The cast drops any fraction, so 49.9 reads as 49.
    if (key == "slider") return static_cast<int64_t>(_slider->value());
    if (key == "scroll") return _scroll->v_scroll();
    if (key == "scrubbed_cells") return static_cast<int64_t>(_cells.size());
    if (key == "name_length") return static_cast<int64_t>(_name->text().size());
    if (key == "seed_box") return static_cast<int64_t>(_seed->value());
    if (key == "keys") return _keys;
    if (key == "ready") return _ready->is_visible() ? 1 : 0;
    if (key == "overflow_on_exit") {
        // This read has a side effect: it arms the overflow in the destructor. The flag is mutable
        // because state() is const, and nothing clears it again.
        _overflow_on_exit = true;
        return 0;
    }
    return std::nullopt;
}

// Static, so the vocabulary is available before a scene exists. The state reader stays unset here
// and is added by probes().
UiScriptProbes EngineScriptScene::words() {
    UiScriptProbes p;
    p.state_keys = state_keys();
    p.phases = {"buy", "sell"};
    p.screens = {"lobby", "run"};
    return p;
}

UiScriptProbes EngineScriptScene::probes() const {
    UiScriptProbes p = words();
    // The reader holds a pointer to this scene, so it must not be called after the scene is
    // destroyed.
    p.state = [this](const std::string& key) { return state(key); };
    return p;
}

}  // namespace script_scene
