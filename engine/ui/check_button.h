// A toggle button drawn as text with an on/off switch at its right end; toggled reports the new state.
#pragma once

#include "engine/ui/button.h"

namespace eng {

class CheckButton : public Button {
public:
    explicit CheckButton(std::string name = {}, std::string text = {});
    const char* class_name() const override { return "CheckButton"; }
    const char* theme_type() const override { return "CheckButton"; }

protected:
    Vec2f _extra_content_size() const override;
    void _draw(Canvas& canvas) override;
};

}  // namespace eng
