// A small control that shows one mould blueprint as an icon, fitted into its rectangle less 5 px on every
// side. The mould buttons and the debug screen's blueprint cards use it; it never takes pointer input.
#pragma once

#include <memory>

#include "data/craft_blueprint_def.h"
#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace lm {

class BlueprintIconView : public eng::Control {
public:
    static constexpr float INSET_PX = 5.0f;

    explicit BlueprintIconView(std::string name = "BlueprintIconView");
    const char* class_name() const override { return "BlueprintIconView"; }

    std::shared_ptr<const CraftBlueprintDef> blueprint;
    // Screens may set other colours before the icon is drawn.
    eng::Color line_color{0.06, 0.47, 0.64, 0.98};
    eng::Color fill_color{0.5, 0.84, 0.92, 0.11};

    void set_blueprint(std::shared_ptr<const CraftBlueprintDef> new_blueprint);

protected:
    void _enter_tree() override;
    void _draw(eng::Canvas& canvas) override;
};

}  // namespace lm
