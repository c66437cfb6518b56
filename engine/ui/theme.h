// The look shared by a subtree: per control type colours, constants, font sizes, fonts and style boxes,
// plus a default font and size. Set on a subtree root and inherited by its descendants; controls fall back
// to engine_default() for anything no theme on their path defines. Build a theme before handing it to
// set_theme: controls re-read their look when a theme is set, not when a set theme is edited.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/font.h"
#include "engine/ui/style_box.h"

namespace eng {

class Theme {
public:
    // Items are keyed by a control type ("Button", "Label") and an item name ("font_color", "normal").
    void set_color(const std::string& type, const std::string& name, const Color& value);
    void set_constant(const std::string& type, const std::string& name, int value);
    void set_font_size(const std::string& type, const std::string& name, int value);
    void set_font(const std::string& type, const std::string& name, const Font& value);
    void set_stylebox(const std::string& type, const std::string& name, StyleBoxRef value);

    std::optional<Color> color(const std::string& type, const std::string& name) const;
    std::optional<int> constant(const std::string& type, const std::string& name) const;
    std::optional<int> font_size(const std::string& type, const std::string& name) const;
    std::optional<Font> font(const std::string& type, const std::string& name) const;
    // nullptr when the theme has no such box.
    StyleBoxRef stylebox(const std::string& type, const std::string& name) const;

    // Used by every control of the subtree that has no type-specific font or size.
    void set_default_font(const Font& font) { _default_font = font; }
    void set_default_font_size(int size) { _default_font_size = size; }
    const std::optional<Font>& default_font() const { return _default_font; }
    const std::optional<int>& default_font_size() const { return _default_font_size; }

    // The engine's built-in look (font size 16, grey buttons, light text).
    static const Theme& engine_default();

private:
    static std::string key(const std::string& type, const std::string& name) { return type + '/' + name; }

    std::map<std::string, Color> _colors;
    std::map<std::string, int> _constants;
    std::map<std::string, int> _font_sizes;
    std::map<std::string, Font> _fonts;
    std::map<std::string, StyleBoxRef> _styleboxes;
    std::optional<Font> _default_font;
    std::optional<int> _default_font_size;
};

using ThemeRef = std::shared_ptr<Theme>;

}  // namespace eng
