/*
 * Keeps a list of items and mirrors the selected one's text onto the button, so every selection
 * change goes through select(). A press builds a fresh menu from the current texts and adds it
 * under the tree's root, not under this button. The menu is held only by a weak reference, and the
 * button closes it itself on leaving the tree or being destroyed. A choice in the menu selects
 * first and emits afterwards, so handlers already see the new selection.
 */
#include "engine/ui/option_button.h"

#include <cmath>

#include "engine/ui/popup_menu.h"
#include "engine/ui/scene_tree.h"

namespace eng {

namespace {
constexpr float ARROW_WIDTH = 12.0f;
}

OptionButton::OptionButton(std::string name) : Button(std::move(name)) {
    set_alignment(HorizontalAlignment::LEFT);
    pressed.connect(*this, [this] { show_popup(); });
}

OptionButton::~OptionButton() { _close_popup(); }

void OptionButton::add_item(const std::string& text, int id) {
    // The default id is the list size before the push: the third item added without an id gets 2.
    _items.push_back({text, id < 0 ? static_cast<int>(_items.size()) : id});
    // With nothing selected, adding an item selects the first in the list, which need not be the
    // new one after select(-1).
    if (_selected < 0) select(0);
}

void OptionButton::set_item_text(int index, const std::string& text) {
    if (index < 0 || index >= item_count()) return;
    _items[static_cast<size_t>(index)].text = text;
    if (index == _selected) set_text(text);
}

std::string OptionButton::item_text(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<size_t>(index)].text : std::string();
}

int OptionButton::item_id(int index) const {
    return index >= 0 && index < item_count() ? _items[static_cast<size_t>(index)].id : -1;
}

void OptionButton::clear() {
    _items.clear();
    _selected = -1;
    set_text({});
}

void OptionButton::select(int index) {
    if (index < -1 || index >= item_count()) return;
    _selected = index;
    set_text(index >= 0 ? _items[static_cast<size_t>(index)].text : std::string());
}

PopupMenu* OptionButton::popup() const { return _popup.get(); }

void OptionButton::show_popup() {
    SceneTree* t = tree();
    // A live menu blocks a second one, and an empty list opens none.
    if (!t || _items.empty() || _popup) return;
    auto menu = std::make_unique<PopupMenu>("OptionButtonPopup");
    std::vector<std::string> texts;
    for (const Item& item : _items) texts.push_back(item.text);
    menu->set_items(std::move(texts));
    const Rect2f r = global_rect();
    menu->set_panel_origin(Vec2f(r.position.x, r.end().y), r.size.x);
    PopupMenu* raw = t->root()->add(std::move(menu));
    if (!raw) return;
    _popup = WeakRef<PopupMenu>(raw);
    raw->index_pressed.connect(*this, [this](int index) {
        select(index);
        item_selected.emit(index);
    });
}

void OptionButton::_close_popup() {
    if (PopupMenu* p = _popup.get()) {
        // A menu that is closing has already queued itself, so it is not queued twice.
        if (!p->is_queued_for_deletion()) p->queue_free();
    }
    _popup.reset();
}

void OptionButton::_exit_tree() {
    // The menu hangs under the root and would outlive this button's stay in the tree, so it is
    // closed here.
    _close_popup();
    Button::_exit_tree();
}

Vec2f OptionButton::_extra_content_size() const { return Vec2f(ARROW_WIDTH, 0.0f); }

void OptionButton::_draw(Canvas& canvas) {
    Button::_draw(canvas);
    const Rect2f content = _state_style()->content_rect(Rect2f(Vec2f(), size()));
    // The arrow is centred in the strip reserved by _extra_content_size: with the content's right
    // edge at 100, cx is 94 and the triangle spans 90 to 98.
    const float cx = content.end().x - ARROW_WIDTH / 2.0f;
    const float cy = content.center().y;
    canvas.draw_colored_polygon({{cx - 4.0f, cy - 2.0f}, {cx + 4.0f, cy - 2.0f}, {cx, cy + 3.0f}}, _state_font_color());
}

}  // namespace eng
