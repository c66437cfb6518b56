// A number between a minimum and a maximum, snapped to a step: the model of sliders and spin boxes.
// value_changed fires whenever the value changes, from the user or from set_value; set_value_no_signal
// changes it quietly.
#pragma once

#include "engine/ui/control.h"

namespace eng {

class Range : public Control {
public:
    explicit Range(std::string name = {}) : Control(std::move(name)) {}
    const char* class_name() const override { return "Range"; }

    double min_value() const { return _min; }
    double max_value() const { return _max; }
    double step() const { return _step; }
    double page() const { return _page; }
    double value() const { return _value; }
    void set_min(double v);
    void set_max(double v);
    void set_step(double v);  // 0 = no snapping
    void set_page(double v);
    void set_value(double v);
    void set_value_no_signal(double v);
    // Position of the value between min (0) and max (1).
    double as_ratio() const;
    void set_as_ratio(double ratio);

    Signal<double> value_changed;

protected:
    virtual void _value_changed() { queue_redraw(); }
    // The minimum, maximum, step or page changed.
    virtual void _range_changed() {}

private:
    double _validated(double v) const;
    void _set(double v, bool emit);

    double _min = 0.0;
    double _max = 100.0;
    double _step = 1.0;
    double _page = 0.0;
    double _value = 0.0;
};

}  // namespace eng
