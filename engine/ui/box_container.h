// Lays its children out in a row (HBoxContainer) or a column (VBoxContainer) with a separation
// (theme constant "separation"), sharing spare space among EXPAND children by stretch ratio; without
// expanders the children are aligned to the begin, centre or end.
#pragma once

#include "engine/ui/container.h"

namespace eng {

class BoxContainer : public Container {
public:
    enum class Alignment { BEGIN, CENTER, END };

    BoxContainer(bool vertical, std::string name = {});
    const char* class_name() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }
    const char* theme_type() const override { return _vertical ? "VBoxContainer" : "HBoxContainer"; }

    bool is_vertical() const { return _vertical; }
    Alignment alignment() const { return _alignment; }
    void set_alignment(Alignment alignment);
    // Shortcut for the "separation" constant override.
    void set_separation(int pixels) { add_theme_constant_override("separation", pixels); }
    int separation() const { return get_theme_constant("separation"); }

protected:
    Vec2f _get_minimum_size() const override;
    void _sort() override;

private:
    bool _vertical;
    Alignment _alignment = Alignment::BEGIN;
};

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = {}) : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = {}) : BoxContainer(true, std::move(name)) {}
};

}  // namespace eng
