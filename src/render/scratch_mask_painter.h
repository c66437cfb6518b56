// Paints the stone view's visual scratch mask: the 512x384 picture, white where the shell is scratched
// open, that the shell material reads while the player scratches. Lives as the only content of a
// never-cleared render target; each brush stamp becomes a rough blot (a core disc and 14 bristles), so
// windows get ragged edges, while the stone model decides the real opening on its logical mask.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vec2f.h"
#include "engine/ui/node2d.h"
#include "engine/ui/texture.h"

namespace eng {
class RenderTarget;
}

namespace lm {

class ScratchMaskPainter : public eng::Node2D {
public:
    static constexpr int BRISTLE_COUNT = 14;
    static constexpr bool USE_TEXTURE_BRUSH = false;
    static constexpr const char* BRUSH_TEXTURE_PATH = "assets/stone/brush_stamp.png";

    // A queued stamp: centre in stone UV (y down), radius as a fraction of the stone width, alpha 0..1.
    struct Stamp {
        eng::Vec2f uv;
        double radius = 0.0;
        double alpha = 1.0;
        bool operator==(const Stamp&) const = default;
    };

    explicit ScratchMaskPainter(std::string name = "ScratchMaskPainter");
    const char* class_name() const override { return "ScratchMaskPainter"; }

    // Stamps.
    void queue_stamp(eng::Vec2f uv, double radius, double alpha = 1.0);
    // The next draw pass starts from black; pending stamps are dropped.
    void reset();
    // Replaces the picture by stamps on every fourth pixel of a logical mask (row-major, non-zero opened).
    // Bytes past the end of a short mask read as closed; an empty mask or a side of 0 changes nothing.
    void redraw_from_logic_mask(const std::vector<uint8_t>& opened_mask, int64_t mask_width, int64_t mask_height);

    // State.
    const std::vector<Stamp>& pending_stamps() const { return _pending; }
    bool clear_pending() const { return _clear; }
    const eng::Texture& brush_texture() const { return _brush_texture; }

    // The painted blot of one stamp in target pixels: the core disc first, then the bristles, each
    // (centre x, centre y, radius). Depends on the centre and radius only.
    struct Disc {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };
    static std::vector<Disc> rough_stamp_discs(eng::Vec2f center_px, float radius_px);

protected:
    void _enter_tree() override;
    void _draw(eng::Canvas& canvas) override;

private:
    // Asks for a redraw and, inside an offscreen target, for one render of it.
    void _request_render();
    eng::RenderTarget* _viewport() const;

    eng::Texture _brush_texture;
    std::vector<Stamp> _pending;
    bool _clear = true;
};

}  // namespace lm
