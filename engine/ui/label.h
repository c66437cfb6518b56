// A control that shows text in one font and colour: alignment, line breaks, word autowrap (its minimum
// height then follows its width), clipping and an ellipsis at the end. Theme items: font, font_size,
// font_color, line_spacing, the "normal" style box.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.h"
#include "engine/ui/text_measure.h"

namespace eng {

class Label : public Control {
public:
    enum class AutowrapMode { OFF, WORD_SMART };
    enum class OverrunBehavior { NO_TRIMMING, TRIM_ELLIPSIS };

    explicit Label(std::string name = {}, std::string text = {});
    const char* class_name() const override { return "Label"; }
    const char* theme_type() const override { return "Label"; }

    const std::string& text() const { return _text; }
    void set_text(std::string text);
    HorizontalAlignment horizontal_alignment() const { return _h_align; }
    void set_horizontal_alignment(HorizontalAlignment a);
    VerticalAlignment vertical_alignment() const { return _v_align; }
    void set_vertical_alignment(VerticalAlignment a);
    AutowrapMode autowrap_mode() const { return _autowrap; }
    void set_autowrap_mode(AutowrapMode mode);
    bool clip_text() const { return _clip_text; }
    void set_clip_text(bool clip);
    OverrunBehavior text_overrun_behavior() const { return _overrun; }
    void set_text_overrun_behavior(OverrunBehavior behavior);

    // Shortcuts for the usual overrides.
    void set_font_size(int size) { add_theme_font_size_override("font_size", size); }
    void set_font_color(const Color& color) { add_theme_color_override("font_color", color); }

    // The text as laid out at the current width (before clipping), for callers that need line counts.
    std::vector<std::string> lines() const;
    int line_count() const { return static_cast<int>(_layout().size()); }

protected:
    Vec2f _get_minimum_size() const override;
    void _draw(Canvas& canvas) override;
    void _resized() override;
    void _theme_changed() override;

private:
    float _wrap_width() const;
    const std::vector<TextLine>& _layout() const;
    void _invalidate();

    std::string _text;
    HorizontalAlignment _h_align = HorizontalAlignment::LEFT;
    VerticalAlignment _v_align = VerticalAlignment::TOP;
    AutowrapMode _autowrap = AutowrapMode::OFF;
    bool _clip_text = false;
    OverrunBehavior _overrun = OverrunBehavior::NO_TRIMMING;

    mutable std::vector<TextLine> _lines;
    mutable bool _lines_valid = false;
    mutable float _lines_width = -1.0f;
};

}  // namespace eng
