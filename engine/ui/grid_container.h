// Lays its children out in rows of a fixed number of columns: each column as wide as its widest child,
// each row as tall as its tallest; columns (rows) holding an EXPAND child share the spare width (height)
// equally. Theme constants "h_separation" and "v_separation".
#pragma once

#include "engine/ui/container.h"

namespace eng {

class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = {});
    const char* class_name() const override { return "GridContainer"; }
    const char* theme_type() const override { return "GridContainer"; }

    int columns() const { return _columns; }
    void set_columns(int columns);  // at least 1
    void set_h_separation(int pixels) { add_theme_constant_override("h_separation", pixels); }
    void set_v_separation(int pixels) { add_theme_constant_override("v_separation", pixels); }

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;

private:
    int _columns = 1;
};

}  // namespace eng
