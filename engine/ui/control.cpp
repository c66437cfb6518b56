/*
 * Works out a control's rectangle from its anchors, offsets and parent size, and looks up its
 * theme items. Anchor and offset setters store their inputs and end in _size_changed, which
 * recomputes position and size, applies the minimum and passes a size change down to child
 * controls. A change of minimum size travels upwards: update_minimum_size drops the cache, tells
 * the parent control, then recomputes this control. A new theme runs down through the descendants,
 * re-measuring the controls it reaches. Hooks and signals may free the control, so the longer
 * sequences hold a WeakRef and test it between calls.
 */
#include "engine/ui/control.h"

#include "engine/ui/size_math.h"

#include <cmath>
#include <numbers>

#include "engine/ui/scene_tree.h"

namespace eng {

namespace {

// Anchor fractions of each preset, by Side.
struct PresetAnchors {
    float a[4];
};

// Values are in the order left, top, right, bottom. TOP_WIDE is {0, 0, 1, 0}: left at 0 and right
// at 1 span the width, while top and bottom both sit at 0.
PresetAnchors preset_anchors(LayoutPreset p) {
    switch (p) {
        case LayoutPreset::TOP_LEFT: return {{0, 0, 0, 0}};
        case LayoutPreset::TOP_RIGHT: return {{1, 0, 1, 0}};
        case LayoutPreset::BOTTOM_LEFT: return {{0, 1, 0, 1}};
        case LayoutPreset::BOTTOM_RIGHT: return {{1, 1, 1, 1}};
        case LayoutPreset::CENTER_LEFT: return {{0, 0.5f, 0, 0.5f}};
        case LayoutPreset::CENTER_TOP: return {{0.5f, 0, 0.5f, 0}};
        case LayoutPreset::CENTER_RIGHT: return {{1, 0.5f, 1, 0.5f}};
        case LayoutPreset::CENTER_BOTTOM: return {{0.5f, 1, 0.5f, 1}};
        case LayoutPreset::CENTER: return {{0.5f, 0.5f, 0.5f, 0.5f}};
        case LayoutPreset::LEFT_WIDE: return {{0, 0, 0, 1}};
        case LayoutPreset::TOP_WIDE: return {{0, 0, 1, 0}};
        case LayoutPreset::RIGHT_WIDE: return {{1, 0, 1, 1}};
        case LayoutPreset::BOTTOM_WIDE: return {{0, 1, 1, 1}};
        case LayoutPreset::VCENTER_WIDE: return {{0, 0.5f, 1, 0.5f}};
        case LayoutPreset::HCENTER_WIDE: return {{0.5f, 0, 0.5f, 1}};
        case LayoutPreset::FULL_RECT: return {{0, 0, 1, 1}};
    }
    return {{0, 0, 0, 0}};
}

}  // namespace

Control::Control(std::string name) : CanvasItem(std::move(name)) {}

Control::~Control() = default;

// ---------------------------------------------------------------------------------------------------------
// Positioning and sizing.

Control* Control::parent_control() const { return dynamic_cast<Control*>(parent()); }

// Only a direct parent counts as the parent control. With a plain node in between, anchors refer
// to the nearest ancestor that starts its own canvas, or else to the tree's viewport, even if a
// control sits further up. The rectangle's position is zero in the control and canvas cases,
// because offsets are relative to that origin.
Rect2f Control::parent_anchorable_rect() const {
    if (Control* p = parent_control()) return Rect2f(Vec2f(), p->size());
    for (Node* p = parent(); p; p = p->parent()) {
        if (p->starts_own_canvas()) return Rect2f(Vec2f(), p->canvas_size());
    }
    if (SceneTree* t = tree()) return Rect2f(Vec2f(), t->viewport_size());
    return Rect2f();
}

void Control::set_anchor(Side side, float value, bool keep_offset) {
    const Rect2f pr = parent_anchorable_rect();
    const bool horizontal = side == SIDE_LEFT || side == SIDE_RIGHT;
    const float range = horizontal ? pr.size.x : pr.size.y;
    // Relies on Side running left, top, right, bottom, so that two steps on is the facing side:
    // right (2) gives (2 + 2) % 4 = 0, left.
    const int opposite = (side + 2) % 4;
    // Both edges are measured before any anchor changes, because the old positions cannot be
    // recovered afterwards.
    const float previous_pos = _offsets[side] + _anchors[side] * range;
    const float previous_opposite_pos = _offsets[opposite] + _anchors[opposite] * range;
    _anchors[side] = value;
    // An anchor crossing its opposite pushes it along.
    const bool is_begin = side == SIDE_LEFT || side == SIDE_TOP;
    bool pushed = false;
    if ((is_begin && _anchors[side] > _anchors[opposite]) || (!is_begin && _anchors[side] < _anchors[opposite])) {
        _anchors[opposite] = _anchors[side];
        pushed = true;
    }
    if (!keep_offset) {
        // Solves edge = offset + anchor * range for the offset, so the edge stays put. In a parent
        // 200 wide, a right edge at 50 whose anchor goes from 0 to 1 gets the offset 50 - 200 =
        // -150.
        _offsets[side] = previous_pos - _anchors[side] * range;
        if (pushed) _offsets[opposite] = previous_opposite_pos - _anchors[opposite] * range;
    }
    _size_changed();
}

void Control::set_offset(Side side, float value) {
    if (_offsets[side] == value) return;
    _offsets[side] = value;
    _size_changed();
}

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    const PresetAnchors pa = preset_anchors(preset);
    // Left and top are set before right and bottom. If a begin side pushes its opposite along, the
    // later call still gives that opposite its preset value, and since no preset has an end anchor
    // below its begin anchor, that call never pushes back.
    for (int s = 0; s < 4; ++s) set_anchor(static_cast<Side>(s), pa.a[s], keep_offsets);
}

void Control::set_offsets_preset(LayoutPreset preset, PresetResizeMode mode, float margin) {
    const PresetAnchors pa = preset_anchors(preset);
    Vec2f new_size = _size;
    const Vec2f min = combined_minimum_size();
    // KEEP_HEIGHT gives up the width and KEEP_WIDTH the height; MINSIZE gives up both and
    // KEEP_SIZE neither.
    if (mode == PresetResizeMode::MINSIZE || mode == PresetResizeMode::KEEP_HEIGHT) new_size.x = min.x;
    if (mode == PresetResizeMode::MINSIZE || mode == PresetResizeMode::KEEP_WIDTH) new_size.y = min.y;
    const Rect2f pr = parent_anchorable_rect();
    for (int s = 0; s < 4; ++s) {
        const bool horizontal = s == SIDE_LEFT || s == SIDE_RIGHT;
        const float range = horizontal ? pr.size.x : pr.size.y;
        const float extent = horizontal ? new_size.x : new_size.y;
        const bool is_begin = s == SIDE_LEFT || s == SIDE_TOP;
        const float target_anchor = pa.a[s];
        float term;
        if (target_anchor == 0.0f) {
            term = is_begin ? margin : extent + margin;
        } else if (target_anchor == 1.0f) {
            term = is_begin ? -extent - margin : -margin;
        } else {
            // Sides anchored between 0 and 1 are centred on the anchor, and the margin plays no
            // part for them.
            term = is_begin ? -extent / 2.0f : extent / 2.0f;
        }
        // The first part cancels the present anchor, so the edge lands at range * target_anchor +
        // term whatever the anchors are now. For BOTTOM_RIGHT in a parent 800 wide, with extent
        // 100 and margin 10, the left edge is 800 - 110 = 690 and the right edge 790.
        _offsets[s] = range * (target_anchor - _anchors[s]) + term;
    }
    _size_changed();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, PresetResizeMode mode, float margin) {
    // Anchors go first because the offsets are computed against them. Once they equal the
    // preset's, each offset is just its margin or extent term.
    set_anchors_preset(preset, true);
    set_offsets_preset(preset, mode, margin);
}

// Leaves the anchors alone and solves for the offsets that put the edges at the requested place.
// In a parent 200 wide, position 20 and width 100 with a right anchor of 1 give a right offset of
// 20 + 100 - 200 = -80, so the right edge still follows the parent afterwards.
void Control::set_rect(const Rect2f& rect) {
    Vec2f size = max_each(rect.size, combined_minimum_size());
    const Rect2f pr = parent_anchorable_rect();
    _offsets[SIDE_LEFT] = rect.position.x - _anchors[SIDE_LEFT] * pr.size.x;
    _offsets[SIDE_TOP] = rect.position.y - _anchors[SIDE_TOP] * pr.size.y;
    _offsets[SIDE_RIGHT] = rect.position.x + size.x - _anchors[SIDE_RIGHT] * pr.size.x;
    _offsets[SIDE_BOTTOM] = rect.position.y + size.y - _anchors[SIDE_BOTTOM] * pr.size.y;
    _size_changed();
}

void Control::set_position(const Vec2f& position) { set_rect(Rect2f(position, _size)); }

void Control::set_size(const Vec2f& size) { set_rect(Rect2f(_position, size)); }

Rect2f Control::global_rect() const { return get_global_transform().xform_rect(Rect2f(Vec2f(), _size)); }

Vec2f Control::global_position() const { return get_global_transform().xform(Vec2f()); }

// The only place here that writes _position and _size. Growth to the minimum is not stored in the
// offsets, so when the minimum shrinks again the control falls back to its anchored size.
void Control::_size_changed() {
    const Rect2f pr = parent_anchorable_rect();
    float edge[4];
    for (int s = 0; s < 4; ++s) {
        const float range = (s == SIDE_LEFT || s == SIDE_RIGHT) ? pr.size.x : pr.size.y;
        edge[s] = _offsets[s] + _anchors[s] * range;
    }
    Vec2f new_pos(edge[SIDE_LEFT], edge[SIDE_TOP]);
    Vec2f new_size(edge[SIDE_RIGHT] - edge[SIDE_LEFT], edge[SIDE_BOTTOM] - edge[SIDE_TOP]);
    const Vec2f min = combined_minimum_size();
    // Adds the missing extent on the side the direction names. An extent of 40 with a minimum of
    // 100 lacks 60: BEGIN moves the position back by 60, BOTH by 30, and END leaves it.
    auto grow = [](float& pos, float& extent, float least, GrowDirection dir) {
        if (extent >= least) return;
        const float d = least - extent;
        if (dir == GrowDirection::BEGIN) pos -= d;
        if (dir == GrowDirection::BOTH) pos -= d / 2.0f;
        extent = least;
    };
    grow(new_pos.x, new_size.x, min.x, _h_grow);
    grow(new_pos.y, new_size.y, min.y, _v_grow);
    const bool pos_changed = new_pos != _position;
    const bool size_changed = new_size != _size;
    _position = new_pos;
    _size = new_size;
    // A pure move needs this notice too, so it comes before the early return. Children are placed
    // relative to this control's size, so a move alone does not recompute them.
    if (pos_changed || size_changed) notify_canvas_changed();
    if (!size_changed) return;
    WeakRef<Control> self(this);
    queue_redraw();
    // The subclass hook runs before the signal, so listeners to resized see what the hook has
    // already updated. Position and size are both stored by then, so either may read them or start
    // another change.
    _resized();
    if (!self) return;
    resized.emit();
    if (!self) return;
    // Anchored children follow at once; containers re-sort their children in the layout step.
    for (Node* c : children()) {
        if (auto* child = dynamic_cast<Control*>(c)) {
            WeakRef<Control> cw(child);
            // The parent is compared again because an earlier child's handlers may have moved this
            // one elsewhere.
            if (cw && child->parent() == this) child->_size_changed();
            if (!self) return;
        }
    }
}

void Control::set_custom_minimum_size(const Vec2f& size) {
    if (size == _custom_minimum_size) return;
    _custom_minimum_size = size;
    update_minimum_size();
}

Vec2f Control::combined_minimum_size() const {
    // Measuring calls the virtual _get_minimum_size, so the result is kept until something resets
    // it. A subclass whose content changes must call update_minimum_size, or the old value stays
    // in use.
    if (!_minimum_size_cache) _minimum_size_cache = max_each(_get_minimum_size(), _custom_minimum_size);
    return *_minimum_size_cache;
}

void Control::update_minimum_size() {
    // Dropped before anyone is told, so listeners and the parent measure afresh. The control's own
    // rectangle comes last, after a parent has had the chance to react.
    _minimum_size_cache.reset();
    WeakRef<Control> self(this);
    minimum_size_changed.emit();
    if (!self) return;
    _notify_parent_layout();
    if (!self) return;
    _size_changed();
}

void Control::_notify_parent_layout() {
    // The hook does nothing in a plain Control. A Container updates its own minimum size from it,
    // which carries the change up through nested containers.
    if (Control* p = parent_control()) p->_child_layout_changed(this);
}

void Control::set_h_size_flags(int flags) {
    if (flags == _h_size_flags) return;
    _h_size_flags = flags;
    size_flags_changed.emit();
    // Flags matter only to the parent that lays this control out, so neither the minimum size nor
    // the rectangle is recomputed here.
    _notify_parent_layout();
}

void Control::set_v_size_flags(int flags) {
    if (flags == _v_size_flags) return;
    _v_size_flags = flags;
    size_flags_changed.emit();
    _notify_parent_layout();
}

void Control::set_stretch_ratio(float ratio) {
    if (ratio == _stretch_ratio) return;
    _stretch_ratio = ratio;
    size_flags_changed.emit();
    _notify_parent_layout();
}

void Control::set_h_grow_direction(GrowDirection d) {
    _h_grow = d;
    _size_changed();
}

void Control::set_v_grow_direction(GrowDirection d) {
    _v_grow = d;
    _size_changed();
}

// ---------------------------------------------------------------------------------------------------------
// Transform and clipping.

void Control::set_rotation(float radians) {
    if (radians == _rotation) return;
    _rotation = radians;
    notify_canvas_changed();
}

float Control::rotation_degrees() const { return _rotation * 180.0f / std::numbers::pi_v<float>; }

void Control::set_rotation_degrees(float degrees) { set_rotation(degrees * std::numbers::pi_v<float> / 180.0f); }

void Control::set_scale(const Vec2f& scale) {
    if (scale == _scale) return;
    _scale = scale;
    notify_canvas_changed();
}

void Control::set_pivot_offset(const Vec2f& pivot) {
    if (pivot == _pivot_offset) return;
    _pivot_offset = pivot;
    notify_canvas_changed();
}

Transform2D Control::get_transform() const {
    // Scale and rotate about the pivot, then move to the position.
    const Transform2D about_pivot = Transform2D::from_parts(_rotation, _scale, Vec2f());
    Transform2D t = about_pivot;
    // Chosen so that the pivot stays at position + pivot under any rotation or scale. With
    // position 0, pivot 50 and scale 2 the origin is 0 + 50 - 100 = -50, and the pivot maps to 2 *
    // 50 - 50 = 50.
    t.origin = _position + _pivot_offset - about_pivot.basis_xform(_pivot_offset);
    return t;
}

void Control::set_clip_contents(bool clip) {
    if (clip == _clip_contents) return;
    _clip_contents = clip;
    notify_canvas_changed();
}

// ---------------------------------------------------------------------------------------------------------
// Input.

void Control::set_mouse_filter(MouseFilter filter) { _mouse_filter = filter; }

bool Control::has_point(const Vec2f& local_point) const {
    // The override replaces the rectangle test entirely, so it may also accept points outside the
    // control's size.
    if (_has_point_override) return _has_point_override(local_point);
    return Rect2f(Vec2f(), _size).has_point(local_point);
}

void Control::set_has_point_override(std::function<bool(const Vec2f&)> test) { _has_point_override = std::move(test); }

void Control::accept_event() {
    if (SceneTree* t = tree()) t->input().accept_event();
}

Vec2f Control::get_global_mouse_position() const {
    if (SceneTree* t = tree()) return t->input().mouse_position();
    return Vec2f();
}

Vec2f Control::get_local_mouse_position() const {
    const Transform2D g = get_global_transform();
    // A scale of zero on this control or above it leaves no inverse, and the local origin is
    // returned instead.
    if (!g.is_invertible()) return Vec2f();
    return g.affine_inverse().xform(get_global_mouse_position());
}

void Control::set_focus_mode(FocusMode mode) {
    _focus_mode = mode;
    if (mode == FocusMode::NONE) release_focus();
}

bool Control::has_focus() const {
    SceneTree* t = tree();
    return t && t->input().focus_owner() == this;
}

void Control::grab_focus() {
    // The visibility test also has to rule out a control outside the tree, since tree() is
    // dereferenced right after it.
    if (_focus_mode == FocusMode::NONE || is_queued_for_deletion() || !is_visible_in_tree()) return;
    tree()->input().set_focus(this);
}

void Control::release_focus() {
    // has_focus is true only when there is a tree, which makes the dereference valid. Checking it
    // also keeps this call from taking the focus away from another control.
    if (has_focus()) tree()->input().set_focus(nullptr);
}

void Control::_set_focused(bool focused) {
    WeakRef<Control> self(this);
    queue_redraw();
    if (focused) {
        // The hook may free the control, so the signal, which is a member, is emitted only if it
        // survived.
        _focus_entered();
        if (self) focus_entered.emit();
    } else {
        _focus_exited();
        if (self) focus_exited.emit();
    }
}

std::string Control::tooltip_for(const Vec2f& local_point) const {
    (void)local_point;
    return _tooltip_text;
}

void Control::_set_hovered(bool hovered) {
    // Repeated reports of the same state stop here, so enter and exit hooks and signals alternate.
    if (hovered == _hovered) return;
    _hovered = hovered;
    WeakRef<Control> self(this);
    if (hovered) {
        _mouse_entered();
        if (self) mouse_entered.emit();
    } else {
        _mouse_exited();
        if (self) mouse_exited.emit();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Theming.

void Control::set_theme(ThemeRef theme) {
    _theme = std::move(theme);
    _propagate_theme_changed();
}

void Control::_propagate_theme_changed() {
    WeakRef<Control> self(this);
    // Reset before the hook, so a subclass that measures itself in _theme_changed gets sizes from
    // the new theme.
    _minimum_size_cache.reset();
    _theme_changed();
    if (!self) return;
    queue_redraw();
    // A copy, because the loop uses it as its work list and must not alter the child list.
    std::vector<Node*> stack = children();
    // Depth-first over descendants; plain nodes pass the theme through.
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* c = dynamic_cast<Control*>(n)) {
            // The nested control walks its own descendants, so its children are not pushed here as
            // well; pushing them would visit them twice.
            c->_propagate_theme_changed();
            continue;
        }
        for (Node* k : n->children()) stack.push_back(k);
    }
    // Measured after the descendants, so a minimum size that depends on theirs takes in the new
    // theme.
    if (self) update_minimum_size();
}

// Descendants are not told, because look-ups read overrides only from the control they are called
// on.
void Control::_overrides_changed() {
    WeakRef<Control> self(this);
    _theme_changed();
    if (!self) return;
    update_minimum_size();
    if (self) queue_redraw();
}

void Control::add_theme_color_override(const std::string& name, const Color& color) {
    _color_overrides[name] = color;
    // A colour does not affect measurement, so a redraw is enough, and _theme_changed is not
    // called.
    queue_redraw();
}

void Control::add_theme_constant_override(const std::string& name, int value) {
    _constant_overrides[name] = value;
    _overrides_changed();
}

void Control::add_theme_font_size_override(const std::string& name, int size) {
    _font_size_overrides[name] = size;
    _overrides_changed();
}

void Control::add_theme_font_override(const std::string& name, const Font& font) {
    _font_overrides[name] = font;
    _overrides_changed();
}

void Control::add_theme_stylebox_override(const std::string& name, StyleBoxRef style) {
    _stylebox_overrides[name] = std::move(style);
    _overrides_changed();
}

void Control::remove_theme_color_override(const std::string& name) {
    _color_overrides.erase(name);
    queue_redraw();
}

void Control::remove_theme_constant_override(const std::string& name) {
    _constant_overrides.erase(name);
    _overrides_changed();
}

void Control::remove_theme_font_size_override(const std::string& name) {
    _font_size_overrides.erase(name);
    _overrides_changed();
}

void Control::remove_theme_font_override(const std::string& name) {
    _font_overrides.erase(name);
    _overrides_changed();
}

void Control::remove_theme_stylebox_override(const std::string& name) {
    _stylebox_overrides.erase(name);
    _overrides_changed();
}

// Walks from this control towards the root and returns the first value a theme supplies; an empty
// optional from the getter moves the search on to the next theme. The engine default theme is
// asked last, and its answer may be empty too, so callers supply a final fallback.
template <class T, class Getter>
std::optional<T> Control::_theme_lookup(const std::string& name, const std::string& type, Getter get) const {
    // The type stays that of the control asking, even while an ancestor's theme is searched.
    const std::string t = type.empty() ? std::string(theme_type()) : type;
    for (const Node* n = this; n; n = n->parent()) {
        // An ancestor that starts its own canvas bounds the search: neither its theme nor those
        // above it are consulted. The starting control is exempt, so it can still use its own
        // theme.
        if (n->starts_own_canvas() && n != this) break;
        const auto* c = dynamic_cast<const Control*>(n);
        if (c && c->_theme) {
            if (std::optional<T> v = get(*c->_theme, t, name)) return v;
        }
    }
    return get(Theme::engine_default(), t, name);
}

Color Control::get_theme_color(const std::string& name, const std::string& type) const {
    if (auto it = _color_overrides.find(name); it != _color_overrides.end()) return it->second;
    auto v = _theme_lookup<Color>(name, type, [](const Theme& th, const std::string& t, const std::string& n) {
        return th.color(t, n);
    });
    return v ? *v : Color(1, 1, 1, 1);
}

int Control::get_theme_constant(const std::string& name, const std::string& type) const {
    if (auto it = _constant_overrides.find(name); it != _constant_overrides.end()) return it->second;
    auto v = _theme_lookup<int>(name, type, [](const Theme& th, const std::string& t, const std::string& n) {
        return th.constant(t, n);
    });
    return v ? *v : 0;
}

int Control::get_theme_font_size(const std::string& name, const std::string& type) const {
    if (auto it = _font_size_overrides.find(name); it != _font_size_overrides.end()) return it->second;
    auto v = _theme_lookup<int>(name, type, [](const Theme& th, const std::string& t, const std::string& n) {
        if (std::optional<int> s = th.font_size(t, n)) return s;
        // The default is tried within the same theme, so a nearer theme's default size wins over a
        // specific entry in a theme further up. An empty default lets the walk continue.
        return th.default_font_size();
    });
    return v ? *v : 16;
}

Font Control::get_theme_font(const std::string& name, const std::string& type) const {
    if (auto it = _font_overrides.find(name); it != _font_overrides.end()) return it->second;
    auto v = _theme_lookup<Font>(name, type, [](const Theme& th, const std::string& t, const std::string& n) {
        if (std::optional<Font> f = th.font(t, n)) return f;
        return th.default_font();
    });
    return v ? *v : Font();
}

StyleBoxRef Control::get_theme_stylebox(const std::string& name, const std::string& type) const {
    // A null style stored as an override counts as absent, and the look-up goes on to the themes.
    if (auto it = _stylebox_overrides.find(name); it != _stylebox_overrides.end() && it->second) return it->second;
    auto v = _theme_lookup<StyleBoxRef>(name, type,
                                        [](const Theme& th, const std::string& t, const std::string& n) -> std::optional<StyleBoxRef> {
                                            if (StyleBoxRef s = th.stylebox(t, n)) return s;
                                            // A null box must become an empty optional. Returned
                                            // as it is, it would count as a found value and end
                                            // the walk at this theme.
                                            return std::nullopt;
                                        });
    if (v && *v) return *v;
    // Created on first use and shared by every look-up that finds nothing.
    static const StyleBoxRef EMPTY = make_style_box(StyleBox::empty());
    return EMPTY;
}

// ---------------------------------------------------------------------------------------------------------
// Notifications.

void Control::_enter_tree() {
    CanvasItem::_enter_tree();
    // Ancestors in the new tree may bring other themes, and the anchors may refer to another
    // rectangle, so both the minimum size and the position are worked out again.
    _minimum_size_cache.reset();
    _size_changed();
}

void Control::_exit_tree() {
    // Cleared directly and not through _set_hovered, so leaving the tree runs no exit hook and
    // emits no mouse_exited from here.
    _hovered = false;
    CanvasItem::_exit_tree();
}

void Control::_visibility_changed() {
    CanvasItem::_visibility_changed();
    // Containers lay out only visible children, so showing or hiding one has to trigger a new
    // arrangement.
    _notify_parent_layout();
}

void Control::_child_added(Node* child) {
    CanvasItem::_child_added(child);
    if (auto* c = dynamic_cast<Control*>(child)) {
        // The child first takes its size from its new parent; a container then overrides that
        // placement when it sorts.
        c->_size_changed();
        _child_layout_changed(c);
    }
    notify_canvas_changed();
}

void Control::_child_removed(Node* child) {
    CanvasItem::_child_removed(child);
    // The cast gives null when a plain node leaves, and a reorder passes null as well, so
    // overrides of _child_layout_changed must accept it.
    _child_layout_changed(dynamic_cast<Control*>(child));
    notify_canvas_changed();
}

void Control::_children_reordered() {
    CanvasItem::_children_reordered();
    _child_layout_changed(nullptr);
    notify_canvas_changed();
}

}  // namespace eng
