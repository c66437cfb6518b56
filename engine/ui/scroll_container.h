// Shows a part of its content (its child controls) and scrolls it per axis: by the wheel (Shift turns it
// sideways) and by dragging or clicking its scroll bars. There is no drag-to-scroll of the content itself;
// screens that want it build it. Offsets are whole pixels, clamped to 0 .. max(0, content - page) on every
// set, so before the first layout they read 0.
#pragma once

#include "engine/ui/container.h"

namespace eng {

class ScrollContainer : public Container {
public:
    enum class ScrollMode { DISABLED, AUTO, SHOW_ALWAYS, SHOW_NEVER };

    explicit ScrollContainer(std::string name = {});
    const char* class_name() const override { return "ScrollContainer"; }
    const char* theme_type() const override { return "ScrollContainer"; }

    ScrollMode horizontal_scroll_mode() const { return _h_mode; }
    ScrollMode vertical_scroll_mode() const { return _v_mode; }
    void set_horizontal_scroll_mode(ScrollMode mode);
    void set_vertical_scroll_mode(ScrollMode mode);

    int h_scroll() const { return _h_scroll; }
    int v_scroll() const { return _v_scroll; }
    void set_h_scroll(int offset);
    void set_v_scroll(int offset);
    // Largest offsets: max(0, content - page), from the last layout.
    int h_scroll_max() const;
    int v_scroll_max() const;
    Vec2f content_size() const { return _content_size; }
    // The visible part of the content (the viewport) in local coordinates.
    Rect2f viewport_rect() const { return _viewport; }
    Vec2f page_size() const { return _viewport.size; }
    bool is_h_bar_visible() const { return _h_bar; }
    bool is_v_bar_visible() const { return _v_bar; }

    Signal<> scrolled;

    Rect2f clip_rect() const override { return _viewport; }

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;

private:
    Rect2f _bar_rect(bool vertical) const;
    Rect2f _grabber_rect(bool vertical) const;
    void _reposition();
    bool _scroll_by(bool vertical, float amount);

    ScrollMode _h_mode = ScrollMode::AUTO;
    ScrollMode _v_mode = ScrollMode::AUTO;
    int _h_scroll = 0;
    int _v_scroll = 0;
    Vec2f _content_size;
    Rect2f _viewport;
    bool _h_bar = false;
    bool _v_bar = false;
    int _drag_axis = -1;  // 0 horizontal, 1 vertical, -1 none
    float _drag_from = 0.0f;
    int _drag_start_offset = 0;
};

}  // namespace eng
