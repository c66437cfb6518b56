// The stone view's top layer: fills the view, lets every pointer event through and draws what the view
// shows above the stone (brush cursor, scratch effects, moulds and their handles) by asking its view.
#pragma once

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"

namespace lm {

class StoneView;

class StoneOperationOverlay : public eng::Control {
public:
    explicit StoneOperationOverlay(std::string name = "StoneOperationOverlay");
    const char* class_name() const override { return "StoneOperationOverlay"; }

    eng::WeakRef<StoneView> owner_view;

protected:
    void _draw(eng::Canvas& canvas) override;
};

}  // namespace lm
