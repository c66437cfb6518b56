/*
 * Keeps one record per visible canvas item and compares it with the next walk to work out which
 * output pixels need drawing again. collect() raises the walk number and _walk() descends the tree
 * in draw order, carrying transform, tint and clip down to _visit(). A changed item adds its old
 * and new places through _add(), while an unchanged one still has its pictures checked for new
 * versions. Records the walk did not reach are then swept out and their last places added. Finally
 * the rectangles grow over curved or slanted drawing they would cut through, unless the whole
 * output is due anyway.
 */
#include "engine/ui/damage_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/ui/cairo_canvas.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/style_box_painter.h"
#include "engine/ui/text_layout.h"

namespace eng {

namespace {

// Bounding box of the local rectangles seen so far.
struct Extent {
    // The box starts inside out, so the first point sets all four sides and empty() holds until
    // then. lowest() is needed for the upper sides because min() of a float is a small positive
    // number.
    float x0 = std::numeric_limits<float>::max();
    float y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest();
    float y1 = std::numeric_limits<float>::lowest();
    bool finite = true;

    void add(const Vec2f& p) {
        // A point with one bad coordinate is dropped whole. The flag stays set, so callers can
        // tell an incomplete box from a true one.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            finite = false;
            return;
        }
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The comparison is strict, so a single point or a flat line counts as seen, with zero size.
    bool empty() const { return x1 < x0 || y1 < y0; }
    Rect2f rect() const { return empty() ? Rect2f() : Rect2f(x0, y0, x1 - x0, y1 - y0); }
};

// The position moves back by the margin and the size gains it twice: a 4 by 4 rectangle at (10,
// 10) grown by 1 becomes 6 by 6 at (9, 9).
Rect2f grown(const Rect2f& r, float by) {
    return Rect2f(r.position - Vec2f(by, by), r.size + Vec2f(2.0f * by, 2.0f * by));
}

Rect2f points_box(const std::vector<Vec2f>& points) {
    Extent e;
    for (const Vec2f& p : points) e.add(p);
    return e.rect();
}

// A pixel edge; far outside the output the integer would overflow, and the clip bounds it anyway.
int edge(double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); }

// What a stroke of this width can reach beyond its path (miter corners of rectangles included).
float stroke_reach(float width) { return std::max(width, 1.0f) + 1.0f; }

// The source rectangle a texture command samples, in the texture's pixels.
Rect2f source_rect(const DrawList::TextureCmd& c) {
    return c.has_region ? c.src_rect : Rect2f(Vec2f(), c.texture.size());
}

}  // namespace

DamageTracker::Affine DamageTracker::Affine::of(const Transform2D& t) {
    return Affine{t.x.x, t.x.y, t.y.x, t.y.y, t.origin.x, t.origin.y};
}

// The argument acts first and this map second, so the order matters. With a scale of 2 here and a
// shift of (10, 0) as the argument, x0 becomes 10 * 2 = 20, and the point (1, 0) lands at (22, 0).
DamageTracker::Affine DamageTracker::Affine::then(const Affine& a) const {
    const Affine& b = *this;
    Affine r;
    r.xx = a.xx * b.xx + a.yx * b.xy;
    r.yx = a.xx * b.yx + a.yx * b.yy;
    r.xy = a.xy * b.xx + a.yy * b.xy;
    r.yy = a.xy * b.yx + a.yy * b.yy;
    r.x0 = a.x0 * b.xx + a.y0 * b.xy + b.x0;
    r.y0 = a.x0 * b.yx + a.y0 * b.yy + b.y0;
    return r;
}

Vec2f DamageTracker::Affine::apply(double x, double y) const {
    return Vec2f(static_cast<float>(xx * x + xy * y + x0), static_cast<float>(yx * x + yy * y + y0));
}

// All four corners are mapped because a turn can make any of them the extreme one. A quarter turn
// with xx = 0, yx = 1, xy = -1, yy = 0 takes a 4 by 2 rectangle at the origin to lo (-2, 0) and hi
// (0, 4). On failure lo and hi are left untouched, so callers must test the result first.
bool DamageTracker::Affine::bounds_of(const Rect2f& r, Vec2f& lo, Vec2f& hi) const {
    const double x0 = r.position.x;
    const double y0 = r.position.y;
    const double x1 = x0 + r.size.x;
    const double y1 = y0 + r.size.y;
    Extent e;
    e.add(apply(x0, y0));
    e.add(apply(x1, y0));
    e.add(apply(x0, y1));
    e.add(apply(x1, y1));
    if (!e.finite) return false;
    lo = Vec2f(e.x0, e.y0);
    hi = Vec2f(e.x1, e.y1);
    return true;
}

PixelRect DamageTracker::bounds() const {
    PixelRect out;
    for (const PixelRect& r : _rects) out = out.united(r);
    return out;
}

// This tests the item's whole area rather than its pieces, so a rectangle lying in a gap between
// two pieces still counts as touched.
bool DamageTracker::touches(const CanvasItem& item, const PixelRect& rect) const {
    auto it = _records.find(item.object_id());
    if (it == _records.end() || it->second.walk != _walk_count) return true;
    return !rect.intersected(it->second.area).empty();
}

// The returned list is the tracker's own member, and the next call clears and refills it.
const std::vector<PixelRect>& DamageTracker::collect(Node& root, double scale, int width, int height) {
    _rects.clear();
    const PixelRect output = PixelRect::of_size(std::max(width, 0), std::max(height, 0));
    // After a size change the old rectangles say nothing useful about the new output, so it is
    // redrawn whole. The walk still runs in that case, because the records must be current for the
    // next comparison.
    if (output != _output) _everything = true;
    // Set before the walk, since _add() cuts each rectangle to it and it is also the root's clip.
    _output = output;
    // Raised before the walk, so no visited record carries 0 and _visit() can read 0 as a record
    // just created.
    ++_walk_count;
    Affine base;
    if (scale != 1.0) base = base.then(Affine{scale, 0.0, 0.0, scale, 0.0, 0.0});
    _walk(root, base, Color(1, 1, 1, 1), _output, false, true);
    // Records still holding an older number belong to items that were removed, hidden or otherwise
    // not reached. Their last places must be painted again without them. They go before the
    // closing step below, so a vanished item cannot make the rectangles grow.
    for (auto it = _records.begin(); it != _records.end();) {
        if (it->second.walk == _walk_count) {
            ++it;
            continue;
        }
        _add_places(it->second);
        it = _records.erase(it);
    }
    // While the flag is set, _add() ignores what it is given, so the single full rectangle is put
    // in here, and only once the walk is over.
    if (_everything) {
        _everything = false;
        _rects.clear();
        if (!_output.empty()) _rects.push_back(_output);
    } else {
        _close_over_cut_items();
    }
    return _rects;
}

// The root is treated differently from its descendants: it is walked even if it starts its own
// canvas, and its own transform is left out. A plain node that is not a canvas item passes its
// parent's state on unchanged.
void DamageTracker::_walk(Node& node, const Affine& parent, const Color& parent_modulate, const PixelRect& clip,
                          bool forced, bool is_root) {
    // The same items, order and transforms as the tree's drawing.
    if (!is_root && node.starts_own_canvas()) return;
    if (node.is_queued_for_deletion()) return;
    auto* item = dynamic_cast<CanvasItem*>(&node);
    Affine xform = parent;
    Color modulate = parent_modulate;
    PixelRect inner_clip = clip;
    if (item) {
        // Returning here skips the descendants as well. Their records keep the old walk number,
        // and collect() then clears the pixels they covered.
        if (!item->is_visible()) return;
        if (!is_root) xform = parent.then(Affine::of(item->get_transform()));
        modulate = parent_modulate * item->modulate();
        // The stored serial has to be compared before _visit() overwrites it. The result is passed
        // down the subtree, because a new drawing order can change which item covers which even
        // when no transform, tint or clip differs.
        auto it = _records.find(item->object_id());
        const bool moved_or_reordered = it == _records.end() || it->second.canvas_serial != item->canvas_serial();
        forced = forced || moved_or_reordered;
        // The item's own tint includes self_modulate(), but the children receive only modulate.
        // The item is also visited with the outer clip, since its clip_contents() narrows the
        // children alone.
        _visit(*item, xform, modulate * item->self_modulate(), clip, forced);
        if (auto* control = dynamic_cast<Control*>(item); control && control->clip_contents()) {
            Vec2f lo, hi;
            if (xform.bounds_of(control->clip_rect(), lo, hi)) {
                // Rounding outward keeps partly covered pixels: edges at 10.3 and 20.2 give a clip
                // from 10 to 21. If the mapped rectangle is not finite, the children keep the
                // outer clip.
                inner_clip = clip.intersected(PixelRect::from_edges(edge(std::floor(lo.x)), edge(std::floor(lo.y)),
                                                                    edge(std::ceil(hi.x)), edge(std::ceil(hi.y))));
            }
        }
    }
    for (Node* child : CanvasItem::children_in_draw_order(node)) _walk(*child, xform, modulate, inner_clip, forced, false);
}

void DamageTracker::_visit(CanvasItem& item, const Affine& xform, const Color& tint, const PixelRect& clip, bool forced) {
    // Called before the serials are compared, so that a recording brought up to date here is seen
    // as changed in this same walk.
    const DrawList& list = item.update_draw_list();
    Record& r = _records[item.object_id()];
    const bool fresh = r.walk == 0;
    // The comparisons are exact. Any difference in placement, tint or clip sends the item down the
    // full path below.
    const bool same = !fresh && !forced && r.draw_serial == item.draw_serial() && r.xform == xform && r.tint == tint &&
                      r.clip == clip;
    r.walk = _walk_count;
    if (same) {
        // The recording may be unchanged while a picture it shows has new content, so versions are
        // checked even here, and only the differences are added.
        _check_textures(list, r, tint, true);
        return;
    }
    // The old places go in before the fields are overwritten. For a fresh record the area is empty
    // and this adds nothing.
    _add_places(r);
    // Measurements are in the item's own coordinates, so an item that only moved, or changed its
    // tint or clip, reuses them.
    if (fresh || r.draw_serial != item.draw_serial()) _measure(list, r);
    r.draw_serial = item.draw_serial();
    r.canvas_serial = item.canvas_serial();
    r.xform = xform;
    r.tint = tint;
    r.clip = clip;
    // An empty recording covers nothing. One with a coordinate that is not finite has no usable
    // bounds and is taken to cover its whole clip.
    r.area = list.empty() ? PixelRect() : (r.bounded ? _device_rect(xform, r.local_bounds, clip) : clip);
    r.pieces.clear();
    if (r.bounded && !r.area.empty()) {
        for (const Piece& piece : r.local_pieces) r.pieces.push_back(_device_rect(xform, piece.local, clip));
    }
    _add_places(r);
    // The full places were added just above, so this call only notes the versions shown now, as
    // the starting point for the next walk.
    _check_textures(list, r, tint, false);
}

// Replays the commands without drawing and keeps, for each one that covers something, its box,
// whether a clip may cut it, and the pictures and style boxes it needs checked later. Clips inside
// the recording do not shrink the boxes, so a result can be too large but not too small on their
// account.
void DamageTracker::_measure(const DrawList& list, Record& record) {
    Extent extent;
    record.textures.clear();
    record.boxes.clear();
    record.local_pieces.clear();
    bool exact = true;
    std::vector<Affine> stack{Affine()};
    // True stands for a transform and false for a clip. A pop counts only when the latest open
    // push is of its own kind and is ignored otherwise, so the identity at the bottom of the stack
    // is never removed.
    std::vector<bool> open;  // as the replay pairs pushes and pops
    Extent piece;            // the command being measured
    bool cut = false;
    // Each rectangle goes into two boxes, the total of the recording and that of the current
    // command. One command may call this twice, as a style box with a shadow does.
    auto add_rect = [&](const Rect2f& r) {
        Vec2f lo, hi;
        if (!stack.back().bounds_of(r, lo, hi)) {
            extent.finite = false;
            return;
        }
        extent.add(lo);
        extent.add(hi);
        piece.add(lo);
        piece.add(hi);
    };
    const std::vector<DrawList::Command>& commands = list.commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        piece = Extent();
        cut = false;
        const size_t boxes_before = record.boxes.size();
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, DrawList::RectCmd>) {
                    add_rect(c.filled ? grown(c.rect, 1.0f) : grown(c.rect, stroke_reach(c.width)));
                } else if constexpr (std::is_same_v<T, DrawList::CircleCmd>) {
                    cut = true;
                    add_rect(grown(Rect2f(c.center, Vec2f()), std::abs(c.radius) + 1.0f));
                } else if constexpr (std::is_same_v<T, DrawList::ArcCmd>) {
                    cut = true;
                    add_rect(grown(Rect2f(c.center, Vec2f()), std::abs(c.radius) + stroke_reach(c.width)));
                } else if constexpr (std::is_same_v<T, DrawList::LineCmd>) {
                    // Only a diagonal line is slanted: (0, 0) to (5, 0) stays exact, while (0, 0)
                    // to (5, 3) does not.
                    cut = c.from.x != c.to.x && c.from.y != c.to.y;
                    add_rect(grown(points_box({c.from, c.to}), stroke_reach(c.width)));
                } else if constexpr (std::is_same_v<T, DrawList::PolylineCmd>) {
                    cut = true;
                    if (!c.points.empty()) add_rect(grown(points_box(c.points), stroke_reach(c.width)));
                } else if constexpr (std::is_same_v<T, DrawList::PolygonCmd>) {
                    cut = true;
                    if (!c.points.empty()) add_rect(grown(points_box(c.points), 1.0f));
                } else if constexpr (std::is_same_v<T, DrawList::StyleBoxCmd>) {
                    bool square = c.style.shadow_size <= 0.0f;
                    for (float radius : c.style.corner_radius) square = square && radius <= 0.0f;
                    // Whether this box is exact under a clip depends on the final scale, which is
                    // unknown here, so the command and its transform are kept for
                    // _check_textures() to decide.
                    if (!square) record.boxes.push_back(BoxUse{i, stack.back()});
                    add_rect(grown(c.rect, 1.0f));
                    if (c.style.shadow_size > 0.0f) {
                        add_rect(grown(Rect2f(c.rect.position + c.style.shadow_offset, c.rect.size),
                                       std::ceil(c.style.shadow_size) + 1.0f));
                    }
                } else if constexpr (std::is_same_v<T, DrawList::TextureCmd>) {
                    add_rect(grown(c.rect, 1.0f));
                    // The zeros are placeholders until _check_textures() fills in what is shown.
                    // That call follows in the same visit, without reporting.
                    if (!c.texture.is_null()) record.textures.push_back(TextureUse{i, stack.back(), 0, 0});
                } else if constexpr (std::is_same_v<T, DrawList::StringCmd>) {
                    if (!c.text.empty() && c.font_size > 0) {
                        auto layout = CairoCanvas::string_layout(c.font, c.text, c.alignment, c.width, c.font_size);
                        const Rect2f ink = layout->ink_bounds();
                        // The command gives the baseline, but the ink box is measured from the
                        // layout's top: a baseline at y = 100 with a layout baseline of 12 puts
                        // the top at 88.
                        const Vec2f top_left(c.baseline_origin.x, c.baseline_origin.y - layout->baseline());
                        add_rect(grown(Rect2f(top_left + ink.position, ink.size), 1.0f));
                    }
                } else if constexpr (std::is_same_v<T, DrawList::PushTransformCmd>) {
                    stack.push_back(stack.back().then(Affine::of(c.xform)));
                    open.push_back(true);
                } else if constexpr (std::is_same_v<T, DrawList::PushClipCmd>) {
                    stack.push_back(stack.back());
                    open.push_back(false);
                } else if constexpr (std::is_same_v<T, DrawList::PopTransformCmd>) {
                    if (!open.empty() && open.back()) {
                        open.pop_back();
                        stack.pop_back();
                    }
                } else if constexpr (std::is_same_v<T, DrawList::PopClipCmd>) {
                    if (!open.empty() && !open.back()) {
                        open.pop_back();
                        stack.pop_back();
                    }
                }
            },
            commands[i]);
        // Pushes and pops cover nothing and leave no piece, so piece indices do not match command
        // indices.
        if (piece.empty()) continue;
        // Under a turned transform of the recording's own, everything is slanted.
        cut = cut || stack.back().xy != 0.0 || stack.back().yx != 0.0;
        exact = exact && !cut;
        record.local_pieces.push_back(
            Piece{piece.rect(), cut, record.boxes.size() > boxes_before ? static_cast<int>(boxes_before) : -1});
    }
    // With 128 pieces the list is kept, with 129 it is dropped. An empty list makes later steps
    // use the item's whole area instead.
    if (record.local_pieces.size() > MAX_PIECES) record.local_pieces.clear();
    record.bounded = extent.finite;
    record.local_bounds = extent.rect();
    record.local_clip_exact = exact;
}

PixelRect DamageTracker::_device_rect(const Affine& m, const Rect2f& rect, const PixelRect& clip) const {
    Vec2f lo, hi;
    // Without finite bounds the answer is the largest possible one, the clip itself.
    if (!m.bounds_of(rect, lo, hi)) return clip;
    // Rounding outward comes first and the margin second: edges at 10.4 and 20.2 become 8 and 23.
    // The limit in edge() leaves room in a 32-bit int for the margin.
    return clip.intersected(PixelRect::from_edges(edge(std::floor(lo.x)) - EDGE_MARGIN, edge(std::floor(lo.y)) - EDGE_MARGIN,
                                                  edge(std::ceil(hi.x)) + EDGE_MARGIN, edge(std::ceil(hi.y)) + EDGE_MARGIN));
}

void DamageTracker::_check_textures(const DrawList& list, Record& record, const Color& tint, bool report) {
    const bool plain = tint == Color(1, 1, 1, 1);
    const bool upright = record.xform.xy == 0.0 && record.xform.yx == 0.0;
    // Worked out from the stored local flag each time, so a flag cleared by a style box on an
    // earlier walk does not stick.
    record.clip_exact = record.local_clip_exact && upright;
    std::vector<bool> box_exact(record.boxes.size(), false);
    for (size_t b = 0; b < record.boxes.size(); ++b) {
        const BoxUse& use = record.boxes[b];
        const auto* c = std::get_if<DrawList::StyleBoxCmd>(&list.commands()[use.command]);
        if (!c) continue;
        // Upright as the painter tests it, and small enough for its picture.
        const Affine m = record.xform.then(use.inner);
        box_exact[b] = m.xy == 0.0 && m.yx == 0.0 && m.xx > 0.0 && m.yy > 0.0 && std::fabs(m.xx - m.yy) < 1e-9 &&
                       StyleBoxPainter::copies_picture(c->style, c->rect.size, m.xx);
        record.clip_exact = record.clip_exact && box_exact[b];
    }
    record.piece_cut.assign(record.pieces.size(), false);
    // The pieces are either placed in full or left empty, as when the area is empty or unbounded,
    // so equal sizes mean the two lists match index by index.
    if (record.pieces.size() == record.local_pieces.size()) {
        for (size_t p = 0; p < record.pieces.size(); ++p) {
            const Piece& piece = record.local_pieces[p];
            record.piece_cut[p] = piece.cut || !upright || (piece.box >= 0 && !box_exact[static_cast<size_t>(piece.box)]);
        }
    }
    for (TextureUse& use : record.textures) {
        const auto* c = std::get_if<DrawList::TextureCmd>(&list.commands()[use.command]);
        if (!c) continue;
        const Affine ctm = record.xform.then(use.inner);
        const Rect2f src = source_rect(*c);
        Texture shown = c->texture;
        const Color modulate = plain ? c->modulate : c->modulate * tint;
        // Besides visibility, this ensures that the source size is not zero, which the divisions
        // below depend on.
        const bool drawn = modulate.a > 0.0 && c->rect.size.x != 0.0f && c->rect.size.y != 0.0f && src.size.x != 0.0f &&
                           src.size.y != 0.0f;
        Rect2f shown_src = src;
        if (c->material && drawn) {
            // The size the canvas shades at, worked out as the canvas does, so both find one result.
            const double dx = c->rect.size.x * (c->texture.width() / static_cast<double>(src.size.x));
            const double ey = c->rect.size.y * (c->texture.height() / static_cast<double>(src.size.y));
            const Vec2f size(static_cast<float>(std::hypot(ctm.xx * dx, ctm.yx * dx)),
                             static_cast<float>(std::hypot(ctm.xy * ey, ctm.yy * ey)));
            shown = MaterialEvaluator::shared().shade(c->material, c->texture, size);
            if (shown.width() != c->texture.width() || shown.height() != c->texture.height()) {
                // The shaded picture may have another resolution, so the source rectangle is moved
                // into its pixels: from 64 to 128 wide, a source at x = 16 and 32 wide becomes x =
                // 32 and 64 wide.
                const Vec2f k(static_cast<float>(shown.width()) / static_cast<float>(c->texture.width()),
                              static_cast<float>(shown.height()) / static_cast<float>(c->texture.height()));
                shown_src = Rect2f(src.position * k, src.size * k);
            }
        }
        // The old values are saved and the new ones stored before any early exit, so a change is
        // reported once and not again on the next walk.
        const int64_t previous_id = use.shown_id;
        const int64_t previous_version = use.shown_version;
        use.shown_id = shown.id();
        use.shown_version = shown.version();
        if (!report || (previous_id == use.shown_id && previous_version == use.shown_version)) continue;
        const PixelRect whole = _device_rect(ctm, c->rect, record.clip).intersected(record.area);
        std::optional<PixelRect> changed;
        // Versions can be compared only within one picture. If a different picture is shown, or
        // the changed part is not known, the command's whole place is redrawn.
        if (previous_id == use.shown_id) changed = shown.changed_since(previous_version);
        if (!changed || !drawn) {
            _add(whole);
            continue;
        }
        if (changed->empty()) continue;
        // One texel around the change for the bilinear filter, then onto the command's rectangle.
        const float kx = c->rect.size.x / shown_src.size.x;
        const float ky = c->rect.size.y / shown_src.size.y;
        const Rect2f local(c->rect.position.x + (static_cast<float>(changed->x - 1) - shown_src.position.x) * kx,
                           c->rect.position.y + (static_cast<float>(changed->y - 1) - shown_src.position.y) * ky,
                           static_cast<float>(changed->width + 2) * kx, static_cast<float>(changed->height + 2) * ky);
        // A change outside the part of the picture shown maps outside the command's rectangle, and
        // the cut against its place discards it.
        _add(_device_rect(ctm, local, record.clip).intersected(whole));
    }
}

// Runs after the sweep, on records that are all from the current walk. It repeats until a full
// pass adds nothing, because growing over one item can make a rectangle reach another that was
// clear of it before.
void DamageTracker::_close_over_cut_items() {
    // Whether a rectangle meets the area without one holding all of it; then the area is added.
    auto close_over = [this](const PixelRect& area) {
        if (area.empty()) return false;
        bool inside = false;
        bool meets = false;
        for (const PixelRect& rect : _rects) {
            const PixelRect common = rect.intersected(area);
            if (common.empty()) continue;
            meets = true;
            inside = inside || common == area;
        }
        if (!meets || inside) return false;
        // Merging puts the whole area inside one rectangle, so each pass strictly grows them.
        _add(area);
        return true;
    };
    for (bool grew = !_rects.empty(); grew;) {
        grew = false;
        for (const auto& [id, r] : _records) {
            if (r.clip_exact || r.area.empty()) continue;
            if (r.pieces.empty() || r.piece_cut.size() != r.pieces.size()) {
                // close_over() stands on the left so that it runs even when grew is already true;
                // the other way round it would be skipped.
                grew = close_over(r.area) || grew;
                continue;
            }
            for (size_t p = 0; p < r.pieces.size(); ++p) {
                if (r.piece_cut[p]) grew = close_over(r.pieces[p]) || grew;
            }
        }
    }
}

void DamageTracker::_add_places(const Record& record) {
    if (record.pieces.empty()) {
        _add(record.area);
        return;
    }
    for (const PixelRect& piece : record.pieces) _add(piece);
}

// Keeps the list free of overlaps and of empty rectangles, and no longer than MAX_RECTS. The
// pixels given are always covered afterwards, though merging may cover more.
void DamageTracker::_add(const PixelRect& rect) {
    const PixelRect r = rect.intersected(_output);
    if (r.empty() || _everything) return;
    PixelRect merged = r;
    // Overlapping rectangles become one, so no pixel is drawn twice.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < _rects.size(); ++i) {
            if (!_rects[i].intersected(merged).empty()) {
                merged = merged.united(_rects[i]);
                _rects.erase(_rects.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    if (_rects.size() < MAX_RECTS) {
        _rects.push_back(merged);
        return;
    }
    size_t best = 0;
    long long best_growth = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < _rects.size(); ++i) {
        // The new rectangle's own area is the same for each candidate, so it can be left out of
        // the comparison. Joining 10 by 10 at (0, 0) with 10 by 10 at (12, 0) gives 22 by 10, a
        // growth of 220 - 100 = 120. On a tie the earlier one is kept.
        const long long growth = _rects[i].united(merged).area() - _rects[i].area();
        if (growth < best_growth) {
            best_growth = growth;
            best = i;
        }
    }
    merged = merged.united(_rects[best]);
    _rects.erase(_rects.begin() + static_cast<std::ptrdiff_t>(best));
    // The union may overlap others in the list, so it goes through the merging again. One entry
    // was just removed, so there is room this time and the recursion ends there.
    _add(merged);
}

}  // namespace eng
