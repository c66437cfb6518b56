// A button that shows the selected one of its items and opens a PopupMenu of them when pressed;
// choosing an item selects it and emits item_selected.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/button.h"

namespace eng {

class PopupMenu;

class OptionButton : public Button {
public:
    explicit OptionButton(std::string name = {});
    ~OptionButton() override;
    const char* class_name() const override { return "OptionButton"; }
    const char* theme_type() const override { return "OptionButton"; }

    // id < 0 uses the item's index.
    void add_item(const std::string& text, int id = -1);
    void set_item_text(int index, const std::string& text);
    std::string item_text(int index) const;
    int item_id(int index) const;
    int item_count() const { return static_cast<int>(_items.size()); }
    void clear();

    // Selects without a signal; -1 selects nothing, an index out of range is ignored.
    void select(int index);
    int selected() const { return _selected; }
    int selected_id() const { return _selected >= 0 ? item_id(_selected) : -1; }

    // The open menu, while it is open.
    PopupMenu* popup() const;
    void show_popup();

    Signal<int> item_selected;

protected:
    Vec2f _extra_content_size() const override;
    void _draw(Canvas& canvas) override;
    void _exit_tree() override;

private:
    struct Item {
        std::string text;
        int id = 0;
    };
    void _close_popup();

    std::vector<Item> _items;
    int _selected = -1;
    WeakRef<PopupMenu> _popup;
};

}  // namespace eng
