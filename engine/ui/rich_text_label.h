// Text made of coloured runs and inline pictures, word-wrapped, optionally as tall as its content
// (fit_content). Built piece by piece (push_color / add_text / add_image / pop) or from a small markup:
// [color=#rrggbb]...[/color], with [lb] and [rb] for literal brackets (escape() writes them). Unknown tags
// show as text. Theme items: normal_font, normal_font_size, default_color, line_separation, "normal" box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/texture.h"

namespace eng {

class RichTextLabel : public Control {
public:
    explicit RichTextLabel(std::string name = {});
    const char* class_name() const override { return "RichTextLabel"; }
    const char* theme_type() const override { return "RichTextLabel"; }

    // With markup on (the default) set_text parses tags; with it off the text is taken literally.
    bool is_bbcode_enabled() const { return _bbcode; }
    void set_bbcode_enabled(bool enabled);
    const std::string& text() const { return _source; }
    void set_text(std::string text);

    void clear();
    void append_text(std::string_view markup);
    void add_text(std::string_view literal);
    void add_image(const Texture& texture, float width, float height);
    void push_color(const Color& color);
    void pop();

    // Literal text made safe to put inside markup.
    static std::string escape(std::string_view text);
    // All text without tags and pictures.
    std::string get_parsed_text() const;

    bool fit_content() const { return _fit_content; }
    void set_fit_content(bool fit);
    bool autowrap() const { return _autowrap; }
    void set_autowrap(bool wrap);
    int line_count() const { return static_cast<int>(_layout().size()); }
    // Height of the laid-out content at the current width.
    float content_height() const;

    // One piece of the content.
    struct Item {
        bool is_image = false;
        std::string text;
        std::optional<Color> color;
        Texture texture;
        Vec2f image_size;
    };
    const std::vector<Item>& items() const { return _items; }

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _resized() override;
    void _theme_changed() override;

private:
    struct Line {
        TextLine range;
        float height = 0.0f;
    };
    void _changed();
    void _rebuild_flat() const;
    const std::vector<Line>& _layout() const;
    float _wrap_width() const;

    bool _bbcode = true;
    std::string _source;
    std::vector<Item> _items;
    std::vector<Color> _color_stack;
    bool _fit_content = false;
    bool _autowrap = true;

    // The content as one string (pictures as U+FFFC) with the item each byte belongs to.
    mutable std::string _flat;
    mutable std::vector<size_t> _item_start;
    mutable bool _flat_valid = false;
    mutable std::vector<Line> _lines;
    mutable bool _lines_valid = false;
    mutable float _lines_width = -1.0f;
    mutable float _laid_height = -1.0f;
};

}  // namespace eng
