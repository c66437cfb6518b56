// The running scene: owns the root node, the viewport size, the global services placed under the root,
// and the headless frame entry. One frame: input (pushed before) -> process callbacks (nodes, timers,
// tweens) -> coroutine resumes -> deferred calls -> deletions -> layout -> render-target pass; drawing
// follows when the caller asks (draw() while needs_redraw()).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/vec2f.h"
#include "engine/ui/input_router.h"
#include "engine/ui/node.h"
#include "engine/ui/tooltip_controller.h"

namespace eng {

class Canvas;
class CanvasItem;
class Container;
class SceneTreeTimer;
class Tween;

class SceneTree {
public:
    explicit SceneTree(Scheduler& scheduler = Scheduler::main());
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // The most recently made tree that still exists (nullptr when none).
    static SceneTree* current();

    Node* root() const { return _root.get(); }
    Scheduler& scheduler() const { return _scheduler; }

    // Logical size of the screen that top-level controls anchor to, and the content scale from logical
    // to output pixels. viewport_resized follows every change of either (window resize, HiDPI move), once
    // per change, after the top-level controls took the new size.
    Vec2f viewport_size() const { return _viewport_size; }
    float content_scale() const { return _content_scale; }
    void set_viewport_size(const Vec2f& size) { set_viewport(size, _content_scale); }
    void set_viewport(const Vec2f& size, float content_scale);
    Signal<> viewport_resized;

    // Global services: long-lived nodes under the root, ahead of the screens, found by name.
    // Refuses (nullptr) a null node or a name already taken by a global.
    Node* add_global(std::unique_ptr<Node> service);
    Node* global(std::string_view name) const;
    bool has_global(std::string_view name) const { return global(name) != nullptr; }

    // One frame; the delta is the clock's time since the previous frame (0 for the first).
    void run_frame();
    uint64_t frame_count() const { return _frame_count; }
    double last_delta() const { return _last_delta; }

    // Input, routed at once.
    void push_input(const InputEvent& event) { _input.push(event); }
    void notify_focus_lost() { _input.focus_lost(); }
    InputRouter& input() { return _input; }
    const InputRouter& input() const { return _input; }
    TooltipController& tooltips() { return _tooltips; }

    // Layout: the frame's layout step, also callable directly (tests, render-to-image).
    void layout_now();

    // Drawing. Something on screen changed since the last draw().
    bool needs_redraw() const { return _needs_redraw; }
    void draw(Canvas& canvas);
    // Partial drawing: the request is taken first (changes made while the caller looks at the tree ask
    // for the next frame), then only the items `draws` accepts replay their recordings; the walk still
    // enters the children of the others.
    void take_redraw_request() { _needs_redraw = false; }
    void draw_items(Canvas& canvas, const std::function<bool(const CanvasItem&)>& draws);
    // Draws node and everything below it into canvas from node's own origin (render targets and
    // render-to-image use it for their content).
    static void draw_subtree(Node& node, Canvas& canvas);

    // Timers and tweens run in the process step. A tween is killed when its owner is freed and waits
    // while the owner is outside the tree.
    std::shared_ptr<SceneTreeTimer> create_timer(double seconds);
    std::shared_ptr<Tween> create_tween(Node& owner);
    // A coroutine that finishes after the given seconds of frames (at once while no frame loop runs).
    Task<void> wait_seconds(double seconds);

    // The render-target pass of the frame: render targets connect here.
    Signal<> render_pass;
    // Every node entering or leaving this tree.
    Signal<Node*> node_added;
    Signal<Node*> node_removed;

private:
    friend class Node;
    friend class CanvasItem;
    friend class Control;
    friend class Container;
    friend class RenderTarget;

    void _process_step(double delta);
    void _queue_sort(Container* container);
    void _mark_redraw() { _needs_redraw = true; }
    void _node_leaving(Node* node) { _input.node_leaving(node); }
    void _visibility_changed() { _input.visibility_changed(); }
    void _resize_top_level(Node* node);

    Scheduler& _scheduler;
    std::unique_ptr<Node> _root;
    InputRouter _input;
    TooltipController _tooltips;
    Vec2f _viewport_size{1280.0f, 720.0f};
    float _content_scale = 1.0f;
    std::vector<ObjectId> _globals;
    ConnectionId _process_connection = 0;
    int64_t _last_frame_usec = -1;
    double _last_delta = 0.0;
    uint64_t _frame_count = 0;
    bool _needs_redraw = true;
    std::vector<ObjectId> _sort_queue;
    std::unordered_set<ObjectId> _sort_queued;
    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<std::shared_ptr<Tween>> _tweens;
};

}  // namespace eng
