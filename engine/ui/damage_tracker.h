// Finds what a new frame of a scene tree has to draw again. Each walk notes, for every canvas item, the
// output pixels its recording can touch, the recording itself, its placement, tint and clip, and the
// version of every picture it shows; what differs from the walk before gives the rectangles to redraw:
// the old and the new place of a changed item, and only the changed part of a picture that changed in
// place (a render target's new frame, a material's re-shaded rectangle).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/rect2f.h"
#include "engine/core/transform2d.h"
#include "engine/ui/pixel_rect.h"

namespace eng {

class CanvasItem;
class DrawList;
class Node;

class DamageTracker {
public:
    // More rectangles than this are merged where merging adds the least area.
    static constexpr size_t MAX_RECTS = 8;
    // An item drawing more than this many things is tracked by its whole area only.
    static constexpr size_t MAX_PIECES = 128;
    // Output pixels added around every drawn area: antialiased edges, bilinear filtering, hinted glyphs.
    static constexpr int EDGE_MARGIN = 2;

    // The next walk answers the whole output.
    void reset() { _everything = true; }

    // Walks the tree under root as the screen draws it (output pixels = scale × logical pixels), records
    // what is pending and answers the rectangles of a width × height output that changed since the last
    // walk (none when nothing did).
    const std::vector<PixelRect>& collect(Node& root, double scale, int width, int height);
    const std::vector<PixelRect>& rects() const { return _rects; }
    // The smallest rectangle holding every changed one.
    PixelRect bounds() const;
    // Whether the item's drawing meets the given rectangle (true for an item the last walk did not see).
    bool touches(const CanvasItem& item, const PixelRect& rect) const;
    size_t tracked_items() const { return _records.size(); }

private:
    // A 2D affine map laid out and composed as Cairo's matrices are, so sizes computed from it match the
    // ones the canvas computes while drawing.
    struct Affine {
        double xx = 1.0, yx = 0.0, xy = 0.0, yy = 1.0, x0 = 0.0, y0 = 0.0;
        static Affine of(const Transform2D& t);
        // This map followed by `inner` applied first (Cairo's cairo_transform).
        Affine then(const Affine& inner) const;
        Vec2f apply(double x, double y) const;
        // The least and greatest of the rectangle's mapped corners; false when one is not finite.
        bool bounds_of(const Rect2f& r, Vec2f& lo, Vec2f& hi) const;
        bool operator==(const Affine&) const = default;
    };
    struct TextureUse {
        size_t command = 0;
        Affine inner;  // the recording's own transforms around the command
        int64_t shown_id = 0;
        int64_t shown_version = 0;
    };
    // A rounded or shadowed style box: the same under a clip only where it is copied from a picture.
    struct BoxUse {
        size_t command = 0;
        Affine inner;
    };
    // What one drawing command of a recording covers, in the item's own pixels.
    struct Piece {
        Rect2f local;
        bool cut = false;  // curved or slanted: never the same where a clip cuts it
        int box = -1;      // a rounded or shadowed style box (index into the boxes)
    };
    struct Record {
        uint64_t walk = 0;
        uint64_t draw_serial = 0;
        uint64_t canvas_serial = 0;
        Affine xform;
        Color tint;
        PixelRect clip;
        PixelRect area;
        bool bounded = true;
        // Only axis-aligned rectangles and lines, text, pictures and style boxes copied from their cached
        // pictures: these come out the same under any one whole-pixel clip rectangle (the renderer redraws
        // the rectangles one at a time, and its canvas keeps a scaled picture's samples in place). Slanted
        // and curved edges come out a shade different where a clip cuts them, so a changed rectangle that
        // meets such an item grows to hold all of it.
        bool clip_exact = true;
        bool local_clip_exact = true;  // the recording alone, before the item's own transform
        Rect2f local_bounds;
        std::vector<TextureUse> textures;
        std::vector<BoxUse> boxes;
        // The commands one by one (none when there are too many): what changed redraws their places
        // only, and a changed rectangle grows only over the pieces it cuts that are not clip-exact.
        std::vector<Piece> local_pieces;
        std::vector<PixelRect> pieces;
        std::vector<bool> piece_cut;
    };

    void _walk(Node& node, const Affine& parent, const Color& parent_modulate, const PixelRect& clip, bool forced,
               bool is_root);
    void _visit(CanvasItem& item, const Affine& xform, const Color& tint, const PixelRect& clip, bool forced);
    static void _measure(const DrawList& list, Record& record);
    PixelRect _device_rect(const Affine& m, const Rect2f& rect, const PixelRect& clip) const;
    // Brings the pictures' versions up to date; with `report`, adds what changed in them since.
    void _check_textures(const DrawList& list, Record& record, const Color& tint, bool report);
    void _add(const PixelRect& rect);
    // The item's places: its pieces, or its whole area.
    void _add_places(const Record& record);
    // Grows the rectangles until every item they meet that is not clip-exact lies wholly inside one.
    void _close_over_cut_items();

    std::unordered_map<ObjectId, Record> _records;
    std::vector<PixelRect> _rects;
    PixelRect _output;
    uint64_t _walk_count = 0;
    bool _everything = true;
};

}  // namespace eng
