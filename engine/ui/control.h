// Base of every user-interface element: a rectangle placed by anchors and offsets inside its parent
// control (or the viewport), minimum sizes and size flags for containers, rotation and scale about a
// pivot, clipping, pointer filtering and hit testing, keyboard focus, tooltip and cursor, and theme
// look-ups with per-control overrides.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/rect2f.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/input_event.h"
#include "engine/ui/theme.h"

namespace eng {

enum class LayoutPreset {
    TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT,
    CENTER_LEFT, CENTER_TOP, CENTER_RIGHT, CENTER_BOTTOM, CENTER,
    LEFT_WIDE, TOP_WIDE, RIGHT_WIDE, BOTTOM_WIDE, VCENTER_WIDE, HCENTER_WIDE, FULL_RECT,
};

// How set_offsets_preset sizes the control: keep its size, shrink to its minimum size, or keep width/height.
enum class PresetResizeMode { MINSIZE, KEEP_WIDTH, KEEP_HEIGHT, KEEP_SIZE };

// Size flags (bits): FILL takes the whole cell, EXPAND asks for spare space, SHRINK_* place a non-filling
// control at the start (0), centre or end of its cell.
enum SizeFlags : int {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};

// Which side moves when the control must grow to its minimum size.
enum class GrowDirection { BEGIN, END, BOTH };

enum class MouseFilter { STOP, PASS, IGNORE };

// Whether a control takes the keyboard focus: never, or when pressed (and from grab_focus).
enum class FocusMode { NONE, CLICK };

enum class CursorShape { ARROW, POINTING_HAND, IBEAM, CROSS, MOVE, DRAG, FORBIDDEN, WAIT };

class Control : public CanvasItem {
public:
    explicit Control(std::string name = {});
    ~Control() override;
    const char* class_name() const override { return "Control"; }

    // Positioning and sizing. Anchors are fractions of the parent rectangle (by Side); offsets are pixels
    // added to the anchored edges. Position and size follow from both and the parent's size.
    float anchor(Side side) const { return _anchors[side]; }
    // keep_offset keeps the offset and moves the edge; otherwise the edge stays and the offset changes.
    void set_anchor(Side side, float value, bool keep_offset = false);
    float offset(Side side) const { return _offsets[side]; }
    void set_offset(Side side, float value);
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = true);
    void set_offsets_preset(LayoutPreset preset, PresetResizeMode mode = PresetResizeMode::MINSIZE, float margin = 0.0f);
    void set_anchors_and_offsets_preset(LayoutPreset preset, PresetResizeMode mode = PresetResizeMode::MINSIZE,
                                        float margin = 0.0f);

    Vec2f position() const { return _position; }  // in the parent control's space, before rotation
    Vec2f size() const { return _size; }
    Rect2f rect() const { return Rect2f(_position, _size); }
    void set_position(const Vec2f& position);
    // A size below the combined minimum size grows back to it along the grow directions.
    void set_size(const Vec2f& size);
    void set_rect(const Rect2f& rect);
    // Bounding rectangle of this control in viewport space (through every rotation and scale above it).
    Rect2f global_rect() const;
    Vec2f global_position() const;
    // The parent's rectangle that anchors refer to: the parent control's size, else the viewport.
    Rect2f parent_anchorable_rect() const;
    Control* parent_control() const;

    Vec2f custom_minimum_size() const { return _custom_minimum_size; }
    void set_custom_minimum_size(const Vec2f& size);
    // max(custom minimum size, the control's own minimum size), computed on demand and cached.
    Vec2f combined_minimum_size() const;
    // Call when the result of _get_minimum_size may have changed: parents re-measure and containers re-sort.
    void update_minimum_size();
    Signal<> minimum_size_changed;

    int h_size_flags() const { return _h_size_flags; }
    int v_size_flags() const { return _v_size_flags; }
    void set_h_size_flags(int flags);
    void set_v_size_flags(int flags);
    float stretch_ratio() const { return _stretch_ratio; }
    void set_stretch_ratio(float ratio);
    Signal<> size_flags_changed;

    GrowDirection h_grow_direction() const { return _h_grow; }
    GrowDirection v_grow_direction() const { return _v_grow; }
    void set_h_grow_direction(GrowDirection d);
    void set_v_grow_direction(GrowDirection d);

    Signal<> resized;

    // Transform: scale and rotation (radians) about pivot_offset, a point in local coordinates.
    float rotation() const { return _rotation; }
    void set_rotation(float radians);
    float rotation_degrees() const;
    void set_rotation_degrees(float degrees);
    Vec2f scale() const { return _scale; }
    void set_scale(const Vec2f& scale);
    Vec2f pivot_offset() const { return _pivot_offset; }
    void set_pivot_offset(const Vec2f& pivot);
    Transform2D get_transform() const override;

    // Drawing of children is clipped to this control's rectangle.
    bool clip_contents() const { return _clip_contents; }
    void set_clip_contents(bool clip);
    // The clip rectangle in local space when clip_contents is on (scroll areas clip to their viewport).
    virtual Rect2f clip_rect() const { return Rect2f(Vec2f(), _size); }

    // Input. A control with filter STOP takes the pointer events that hit it, PASS handles them and lets
    // them bubble to its parent, IGNORE is not hit at all (its children still are).
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter filter);
    // Hit test in local coordinates; override for shaped controls.
    virtual bool has_point(const Vec2f& local_point) const;
    void set_has_point_override(std::function<bool(const Vec2f&)> test);
    // Marks the event being delivered as handled: it goes to no further control.
    void accept_event();
    // Handlers of the events routed to this control. They run before the control's own handling, and one
    // that accepts the event stops it (a release taken this way still ends the control's press, as a
    // cancelled release).
    Signal<const InputEvent&> gui_input;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    bool is_hovered() const { return _hovered; }
    Vec2f get_local_mouse_position() const;
    Vec2f get_global_mouse_position() const;

    // Keyboard focus. Key presses and typed text go to the one control that has the focus. A control with
    // focus mode CLICK takes it when pressed (a press anywhere else releases it) and from grab_focus. The
    // focus is lost when its control is hidden, freed or leaves the tree.
    FocusMode focus_mode() const { return _focus_mode; }
    // NONE also gives up a focus held now.
    void set_focus_mode(FocusMode mode);
    bool has_focus() const;
    // Ignored with focus mode NONE, outside the tree and while hidden.
    void grab_focus();
    void release_focus();
    Signal<> focus_entered;
    Signal<> focus_exited;

    // The tooltip shows after the pointer rests on the control; its text is read when it shows.
    const std::string& tooltip_text() const { return _tooltip_text; }
    void set_tooltip_text(std::string text) { _tooltip_text = std::move(text); }
    // The text the tooltip shows for a local point (tooltip_text unless overridden); empty shows none.
    virtual std::string tooltip_for(const Vec2f& local_point) const;
    CursorShape default_cursor_shape() const { return _cursor_shape; }
    void set_default_cursor_shape(CursorShape shape) { _cursor_shape = shape; }

    // Theming. Look-ups go: this control's overrides, then the themes of this control and its ancestors
    // (type item, then the theme's default font/size), then the engine default theme.
    const ThemeRef& theme() const { return _theme; }
    void set_theme(ThemeRef theme);
    // The type name items are looked up under ("Button", "Label").
    virtual const char* theme_type() const { return "Control"; }

    void add_theme_color_override(const std::string& name, const Color& color);
    void add_theme_constant_override(const std::string& name, int value);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_font_override(const std::string& name, const Font& font);
    void add_theme_stylebox_override(const std::string& name, StyleBoxRef style);
    void remove_theme_color_override(const std::string& name);
    void remove_theme_constant_override(const std::string& name);
    void remove_theme_font_size_override(const std::string& name);
    void remove_theme_font_override(const std::string& name);
    void remove_theme_stylebox_override(const std::string& name);
    bool has_theme_color_override(const std::string& name) const { return _color_overrides.count(name) != 0; }
    bool has_theme_stylebox_override(const std::string& name) const { return _stylebox_overrides.count(name) != 0; }

    // type empty = theme_type().
    Color get_theme_color(const std::string& name, const std::string& type = {}) const;
    int get_theme_constant(const std::string& name, const std::string& type = {}) const;
    int get_theme_font_size(const std::string& name = "font_size", const std::string& type = {}) const;
    Font get_theme_font(const std::string& name = "font", const std::string& type = {}) const;
    // Never null: an empty box when no theme has one.
    StyleBoxRef get_theme_stylebox(const std::string& name, const std::string& type = {}) const;

protected:
    // The control's own minimum size (content, style margins); containers add their children's.
    virtual Vec2f _get_minimum_size() const { return Vec2f(); }
    // Pointer events that hit this control, in local coordinates, and key and text events while it has
    // the focus.
    virtual void _gui_input(const InputEvent& event) { (void)event; }
    virtual void _focus_entered() {}
    virtual void _focus_exited() {}
    // Whether typed text should be delivered while this control has the focus (text fields).
    virtual bool _wants_text_input() const { return false; }
    // Notifications.
    virtual void _resized() {}
    virtual void _theme_changed() {}
    virtual void _mouse_entered() {}
    virtual void _mouse_exited() {}
    // A child control's minimum size, visibility or size flags changed (containers re-sort).
    virtual void _child_layout_changed(Control* child) { (void)child; }

    void _enter_tree() override;
    void _exit_tree() override;
    void _visibility_changed() override;
    void _child_added(Node* child) override;
    void _child_removed(Node* child) override;
    void _children_reordered() override;

    // Recomputes position and size from anchors, offsets, the parent rectangle and the minimum size.
    void _size_changed();

private:
    friend class InputRouter;
    friend class SceneTree;

    void _propagate_theme_changed();
    // An override changed: re-measure and redraw.
    void _overrides_changed();
    void _notify_parent_layout();
    void _set_hovered(bool hovered);
    void _set_focused(bool focused);
    template <class T, class Getter>
    std::optional<T> _theme_lookup(const std::string& name, const std::string& type, Getter get) const;

    float _anchors[4] = {0, 0, 0, 0};
    float _offsets[4] = {0, 0, 0, 0};
    Vec2f _position;
    Vec2f _size;
    Vec2f _custom_minimum_size;
    mutable std::optional<Vec2f> _minimum_size_cache;
    int _h_size_flags = SIZE_FILL;
    int _v_size_flags = SIZE_FILL;
    float _stretch_ratio = 1.0f;
    GrowDirection _h_grow = GrowDirection::END;
    GrowDirection _v_grow = GrowDirection::END;
    float _rotation = 0.0f;
    Vec2f _scale{1.0f, 1.0f};
    Vec2f _pivot_offset;
    bool _clip_contents = false;
    MouseFilter _mouse_filter = MouseFilter::STOP;
    std::function<bool(const Vec2f&)> _has_point_override;
    bool _hovered = false;
    FocusMode _focus_mode = FocusMode::NONE;
    std::string _tooltip_text;
    CursorShape _cursor_shape = CursorShape::ARROW;

    ThemeRef _theme;
    std::map<std::string, Color> _color_overrides;
    std::map<std::string, int> _constant_overrides;
    std::map<std::string, int> _font_size_overrides;
    std::map<std::string, Font> _font_overrides;
    std::map<std::string, StyleBoxRef> _stylebox_overrides;
};

}  // namespace eng
