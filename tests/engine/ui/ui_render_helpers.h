// Small helpers for drawing tests: the colours the pictures use, a canvas over a fresh surface and the
// surface read back as an image.
#pragma once

#include <memory>

#include "engine/core/image.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"

namespace ui_testing {

// The paper-and-ink look of the game's kit, so test pictures resemble real screens.
inline const eng::Color INK(27 / 255.0, 27 / 255.0, 27 / 255.0);
inline const eng::Color PAPER(244 / 255.0, 231 / 255.0, 197 / 255.0);
inline const eng::Color MAT(112 / 255.0, 148 / 255.0, 88 / 255.0);
inline const eng::Color JADE(92 / 255.0, 183 / 255.0, 116 / 255.0);
inline const eng::Color RED(200 / 255.0, 68 / 255.0, 46 / 255.0);
inline const eng::Color BLUE(111 / 255.0, 163 / 255.0, 196 / 255.0);
inline constexpr float PI = 3.14159265f;

struct TestCanvas {
    eng::SurfaceRef surface;
    std::unique_ptr<eng::CairoCanvas> canvas;

    TestCanvas(int width, int height, const eng::Color& background)
        : surface(eng::SurfaceConversion::make_surface(width, height)),
          canvas(std::make_unique<eng::CairoCanvas>(surface.get())) {
        canvas->clear(background);
    }
    eng::CairoCanvas& operator*() { return *canvas; }
    eng::CairoCanvas* operator->() { return canvas.get(); }
    eng::Image image() const { return eng::SurfaceConversion::to_image(surface.get()); }
};

}  // namespace ui_testing
