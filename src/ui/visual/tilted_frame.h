// A wrapper that turns its content about its own centre: stamps and note panels. The first child control
// fills the frame, which is as large as that child needs (or its custom minimum size); further children,
// such as tape strips and pins, stay where their anchors put them, also outside the frame.
#pragma once

#include "engine/ui/container.h"

namespace lm {

class TiltedFrame : public eng::Container {
public:
    explicit TiltedFrame(std::string name = {});
    const char* class_name() const override { return "TiltedFrame"; }

    // Degrees, positive turning clockwise on screen; the pivot follows the frame's centre.
    void set_tilt_degrees(float degrees) { set_rotation_degrees(degrees); }
    float tilt_degrees() const { return rotation_degrees(); }

    // The child that fills the frame (nullptr while there is none).
    eng::Control* content() const;

protected:
    eng::Vec2f _get_minimum_size() const override;
    void _sort() override;
    void _resized() override;
};

}  // namespace lm
