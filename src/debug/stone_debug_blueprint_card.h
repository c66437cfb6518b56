// A card of the stone debug screen's blueprint grid: the blueprint's icon above a button with its name.
// The screen connects the button to adding that blueprint to the stone.
#pragma once

#include <memory>

#include "data/craft_blueprint_def.h"
#include "engine/ui/panel_container.h"

namespace eng {
class Button;
}  // namespace eng

namespace lm {

class BlueprintIconView;

class StoneDebugBlueprintCard : public eng::PanelContainer {
public:
    static constexpr eng::Vec2f MIN_SIZE{96, 108};
    static constexpr float ICON_HEIGHT = 64.0f;
    static constexpr float BUTTON_HEIGHT = 34.0f;
    static constexpr eng::Color ICON_LINE_COLOR{0.58, 0.94, 1.0, 0.98};
    static constexpr eng::Color ICON_FILL_COLOR{0.58, 0.94, 1.0, 0.1};

    explicit StoneDebugBlueprintCard(std::shared_ptr<const CraftBlueprintDef> blueprint);
    const char* class_name() const override { return "StoneDebugBlueprintCard"; }

    eng::Button* button() const { return _button; }
    BlueprintIconView* icon() const { return _icon; }
    int64_t blueprint_id() const { return _blueprint_id; }

private:
    eng::Button* _button = nullptr;
    BlueprintIconView* _icon = nullptr;
    int64_t _blueprint_id = 0;
};

}  // namespace lm
