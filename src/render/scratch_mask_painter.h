// Paints the stone view's visual scratch mask: the 512x384 picture, white where the shell is scratched
// open, that the shell material reads while the player scratches. Lives as the only content of a
// never-cleared render target; each brush stamp becomes a rough blot (a core disc and 14 bristles), so
// windows get ragged edges, while the stone model decides the real opening on its logical mask. The
// stamps queued since the last render are painted together, row by row, into the painter's own grey
// plane, and the render lays the rectangle they reached onto the target.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/vec2f.h"
#include "engine/ui/node2d.h"
#include "engine/ui/pixel_rect.h"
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
    // Repaints from logical masks kept for a rebind of the same opened area (about 250 KB each).
    static constexpr size_t REPAINT_CACHE_SIZE = 8;

    // A queued stamp: centre in stone UV (y down), radius as a fraction of the stone width, alpha 0..1.
    // A repaint's stamp deep inside the opened area paints its core alone: around it the cores of its
    // neighbours already cover whole every pixel its bristles reach.
    struct Stamp {
        eng::Vec2f uv;
        double radius = 0.0;
        double alpha = 1.0;
        bool core_only = false;
        bool operator==(const Stamp&) const = default;
    };

    explicit ScratchMaskPainter(std::string name = "ScratchMaskPainter");
    const char* class_name() const override { return "ScratchMaskPainter"; }

    // Stamps.
    void queue_stamp(eng::Vec2f uv, double radius, double alpha = 1.0);
    // The next paint starts from black; pending stamps are dropped.
    void reset();
    // Replaces the picture by stamps on every fourth pixel of a logical mask (row-major, non-zero opened).
    // Bytes past the end of a short mask read as closed; an empty mask or a side of 0 changes nothing. A
    // mask painted lately (see REPAINT_CACHE_SIZE) is shown again from what it gave, with nothing queued.
    void redraw_from_logic_mask(const std::vector<uint8_t>& opened_mask, int64_t mask_width, int64_t mask_height);
    static void clear_repaint_cache();

    // Paints what is pending into the painter's picture now (a render of the target does it first).
    void paint_pending();

    // State.
    const std::vector<Stamp>& pending_stamps() const { return _pending; }
    bool clear_pending() const { return _clear; }
    const eng::Texture& brush_texture() const { return _brush_texture; }
    // The picture's grey levels (512x384, row-major), as painted so far.
    const std::vector<uint8_t>& grey_levels() const { return _plane; }

    // The painted blot of one stamp in target pixels: the core disc first, then the bristles, each
    // (centre x, centre y, radius). Depends on the centre and radius only.
    struct Disc {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };
    static std::vector<Disc> rough_stamp_discs(eng::Vec2f center_px, float radius_px);

    // One grey-level plane of the picture's size (row-major) and the row kernel that paints discs into
    // it: each disc laid over what is there with its anti-aliased coverage times alpha, every disc of the
    // list in one pass over the rows. Answers the rectangle of rows and columns the discs reach.
    struct PaintDisc {
        Disc disc;
        float alpha = 1.0f;
    };
    static eng::PixelRect paint_discs(std::vector<uint8_t>& plane, int width, int height,
                                      const std::vector<PaintDisc>& discs);
    // The discs of a list of stamps' blots, at their geometric radii.
    static std::vector<PaintDisc> discs_for_stamps(const std::vector<Stamp>& stamps);
    // The radius a blot's disc is painted with: that of the same area as its outline of 8 to 48 sides
    // within a quarter pixel of the circle, which the mask's look was tuned with, so windows keep their size.
    static double painted_radius(double radius);

protected:
    void _enter_tree() override;
    void _draw(eng::Canvas& canvas) override;

private:
    // Asks for a redraw and, inside an offscreen target, for one render of it.
    void _request_render();
    eng::RenderTarget* _viewport() const;
    eng::PixelRect _paint_stamps(const std::vector<Stamp>& stamps);
    void _stamp_texture(const Stamp& stamp, eng::PixelRect& reach);

    eng::Texture _brush_texture;
    std::vector<uint8_t> _plane;  // the picture's grey levels
    std::vector<Stamp> _pending;
    bool _clear = true;
    eng::PixelRect _unblitted;  // painted since the target last took the picture
    // The logical mask whose repaint heads the pending stamps, and how many stamps it gave.
    std::vector<uint8_t> _repaint_mask;
    int64_t _repaint_width = 0;
    int64_t _repaint_height = 0;
    size_t _repaint_stamps = 0;
    // A repaint kept from an earlier paint of the same logical mask, shown in place of the clear.
    std::shared_ptr<const std::vector<uint8_t>> _restore;
};

}  // namespace lm
