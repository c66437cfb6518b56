// Small helpers for drawing tests: a canvas over a fresh surface and the surface read back as an image.
#pragma once

#include <memory>

#include "engine/core/image.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/surface_conversion.h"

namespace ui_testing {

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
