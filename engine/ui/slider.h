// A range picked by dragging a grabber along a track (HSlider left to right, VSlider with its maximum
// at the top). A press on the track jumps there and starts the drag; the wheel moves one step.
#pragma once

#include "engine/ui/range.h"

namespace eng {

class Slider : public Range {
public:
    Slider(bool vertical, std::string name = {});
    const char* class_name() const override { return _vertical ? "VSlider" : "HSlider"; }
    const char* theme_type() const override { return _vertical ? "VSlider" : "HSlider"; }

    bool is_vertical() const { return _vertical; }
    bool is_editable() const { return _editable; }
    void set_editable(bool editable) { _editable = editable; }
    // Whether the wheel changes the value.
    bool is_scrollable() const { return _scrollable; }
    void set_scrollable(bool scrollable) { _scrollable = scrollable; }
    bool is_dragging() const { return _dragging; }

    Signal<> drag_started;
    Signal<> drag_ended;

    // The value ratio (0..1) for a local point, and the grabber centre for the current value.
    double ratio_at(const Vec2f& local) const;
    Vec2f grabber_center() const;

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _gui_input(const InputEvent& event) override;
    void _visibility_changed() override;

private:
    bool _vertical;
    bool _editable = true;
    bool _scrollable = true;
    bool _dragging = false;
};

class HSlider : public Slider {
public:
    explicit HSlider(std::string name = {}) : Slider(false, std::move(name)) {}
};

class VSlider : public Slider {
public:
    explicit VSlider(std::string name = {}) : Slider(true, std::move(name)) {}
};

}  // namespace eng
