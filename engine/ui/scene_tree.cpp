/*
 * Drives a node tree through frames: run_frame works out the delta, lets the scheduler call back
 * into _process_step, then settles layout and emits render_pass. Drawing is separate and walks the
 * tree recursively through draw_node. User callbacks may add, free or move nodes at almost any
 * point, so the loops work on copies, weak references or object ids and check membership again
 * before use.
 */
#include "engine/ui/scene_tree.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/container.h"
#include "engine/ui/control.h"
#include "engine/ui/scene_tree_timer.h"
#include "engine/ui/tween.h"

namespace eng {

namespace {

// Kept in order of construction, so current() takes the last entry; when the newest tree goes, the
// one before it becomes current again.
std::vector<SceneTree*>& live_trees() {
    static std::vector<SceneTree*> trees;
    return trees;
}

// Upper bound on layout passes in one frame: a layout that keeps changing sizes (a wrapping label whose
// height feeds back into its width) settles in a few passes; anything still queued waits a frame.
constexpr int MAX_LAYOUT_PASSES = 16;

int depth_of(const Node* n) {
    int d = 0;
    for (const Node* p = n->parent(); p; p = p->parent()) ++d;
    return d;
}

// is_root: the node where this drawing starts; it is drawn even when it starts its own canvas, and at
// its own origin rather than at its place in its parent.
void draw_node(Node& node, Canvas& canvas, const Color& parent_modulate, bool is_root,
               const std::function<bool(const CanvasItem&)>* draws = nullptr) {
    if (!is_root && node.starts_own_canvas()) return;
    // The early returns come before anything is pushed, which keeps the canvas stacks balanced. A
    // hidden item takes its whole subtree with it.
    if (node.is_queued_for_deletion()) return;
    auto* item = dynamic_cast<CanvasItem*>(&node);
    Color modulate = parent_modulate;
    bool clipped = false;
    if (item) {
        if (!item->is_visible()) return;
        canvas.push_transform(is_root ? Transform2D() : item->get_transform());
        modulate = parent_modulate * item->modulate();
        const DrawList& list = item->update_draw_list();
        // modulate passes down to the children, self_modulate tints this item's own recording
        // only.
        if (!list.empty() && (!draws || (*draws)(*item))) list.replay(canvas, modulate * item->self_modulate());
        if (auto* control = dynamic_cast<Control*>(item); control && control->clip_contents()) {
            // Pushed after the item's own recording is replayed, so the clip applies to its
            // children and not to itself.
            canvas.push_clip(control->clip_rect());
            clipped = true;
        }
    }
    for (Node* child : CanvasItem::children_in_draw_order(node)) draw_node(*child, canvas, modulate, false, draws);
    if (clipped) canvas.pop_clip();
    if (item) canvas.pop_transform();
}

}  // namespace

SceneTree::SceneTree(Scheduler& scheduler) : _scheduler(scheduler), _root(std::make_unique<Node>("root")), _input(*this), _tooltips(*this) {
    live_trees().push_back(this);
    _process_connection = _scheduler.process_callbacks().connect([this](double delta) { _process_step(delta); });
    _root->_propagate_enter_tree(this);
    _root->_propagate_ready();
}

SceneTree::~SceneTree() {
    // Disconnected first so that no process step can reach a tree being torn down. The root then
    // leaves the tree while the other members still exist, and the tree stays in the live list
    // until the end.
    _scheduler.process_callbacks().disconnect(_process_connection);
    _tweens.clear();
    _timers.clear();
    if (_root->is_inside_tree()) _root->_propagate_exit_tree();
    _root.reset();
    auto& trees = live_trees();
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
}

SceneTree* SceneTree::current() {
    auto& trees = live_trees();
    return trees.empty() ? nullptr : trees.back();
}

void SceneTree::set_viewport(const Vec2f& size, float content_scale) {
    if (size == _viewport_size && content_scale == _content_scale) return;
    const bool resized = size != _viewport_size;
    _viewport_size = size;
    _content_scale = content_scale;
    _needs_redraw = true;
    // A change of scale alone re-anchors nothing; it only asks for a redraw and emits the signal.
    if (resized) _resize_top_level(_root.get());
    viewport_resized.emit();
}

// Goes down each branch to the first control and stops there; branches that start their own canvas
// are skipped, as they do not anchor to this viewport.
void SceneTree::_resize_top_level(Node* node) {
    for (Node* c : node->children()) {
        if (c->starts_own_canvas()) continue;
        if (auto* control = dynamic_cast<Control*>(c)) {
            control->_size_changed();
        } else {
            // Controls below plain nodes and other canvas items anchor to the viewport too.
            _resize_top_level(c);
        }
    }
}

Node* SceneTree::add_global(std::unique_ptr<Node> service) {
    if (!service) return nullptr;
    if (global(service->name())) {
        Log::warning("[SceneTree] A global named '" + service->name() + "' already exists");
        return nullptr;
    }
    // Globals stay ahead of the screens: insert after the last one still under the root.
    int at = 0;
    for (ObjectId id : _globals) {
        Node* g = ObjectDB::get_as<Node>(id);
        // With globals at indexes 0 and 1 the new one goes in at 2, before the first screen.
        if (g && g->parent() == _root.get()) at = std::max(at, g->index() + 1);
    }
    Node* added = _root->add_child(std::move(service), at);
    if (added) _globals.push_back(added->object_id());
    return added;
}

Node* SceneTree::global(std::string_view name) const {
    for (ObjectId id : _globals) {
        Node* g = ObjectDB::get_as<Node>(id);
        // Ids of freed globals stay in the list and are passed over here. A global queued for
        // deletion no longer counts, so its name can be taken again at once.
        if (g && g->tree() == this && !g->is_queued_for_deletion() && g->name() == name) return g;
    }
    return nullptr;
}

void SceneTree::run_frame() {
    const int64_t now = Clock::ticks_usec();
    double delta = 0.0;
    // The first frame, and a clock that has not moved forward, give a delta of 0. A gap of 20000
    // microseconds gives 0.02 seconds.
    if (_last_frame_usec >= 0 && now > _last_frame_usec) delta = static_cast<double>(now - _last_frame_usec) / 1e6;
    _last_frame_usec = now;
    _last_delta = delta;
    ++_frame_count;
    // Process callbacks (ours among them), coroutine resumes, deferred calls and deletions.
    _scheduler.run_frame(delta);
    layout_now();
    render_pass.emit();
}

void SceneTree::_process_step(double delta) {
    // Nodes in tree order; nodes added during the walk start processing next frame.
    std::vector<WeakRef<Node>> processing;
    std::vector<Node*> stack{_root.get()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->is_processing()) processing.emplace_back(n);
        const std::vector<Node*> kids = n->children();
        // Pushed in reverse so that the first child is popped first, giving parents before
        // children and siblings in order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    for (const WeakRef<Node>& ref : processing) {
        Node* n = ref.get();
        // An earlier node's processing may have freed, moved or stopped this one since the list
        // was made.
        if (n && n->tree() == this && n->is_processing() && !n->is_queued_for_deletion()) n->_run_process(delta);
    }

    // Iterates over a copy because a timeout handler may call create_timer, which grows _timers;
    // such a timer first advances in the next step.
    std::vector<std::shared_ptr<SceneTreeTimer>> timers = _timers;
    for (const auto& t : timers) t->advance(delta);
    std::erase_if(_timers, [](const auto& t) { return t->is_done(); });

    std::vector<std::shared_ptr<Tween>> tweens = _tweens;
    for (const auto& tw : tweens) {
        if (!tw->is_valid()) continue;
        Node* owner = tw->owner();
        if (!owner) {
            tw->kill();
            continue;
        }
        if (owner->tree() != this) continue;  // waits until its owner is back in the tree
        tw->advance(delta);
    }
    // Sweeps out finished and killed tweens together, after the loop, so that tweens made during
    // it are kept.
    std::erase_if(_tweens, [](const auto& tw) { return !tw->is_valid(); });

    _tooltips.process(delta);
}

// The tree shares ownership until the timer is done, so a caller may drop the returned pointer and
// still get the timeout.
std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds) {
    auto timer = std::make_shared<SceneTreeTimer>(seconds);
    _timers.push_back(timer);
    return timer;
}

std::shared_ptr<Tween> SceneTree::create_tween(Node& owner) {
    auto tween = std::make_shared<Tween>(owner);
    _tweens.push_back(tween);
    return tween;
}

Task<void> SceneTree::wait_seconds(double seconds) {
    std::shared_ptr<SceneTreeTimer> timer = create_timer(seconds);
    // After the first suspension the loop touches only these locals, not the tree.
    Scheduler& scheduler = _scheduler;
    while (!timer->is_done() && scheduler.loop_running()) co_await scheduler.next_frame();
}

void SceneTree::_queue_sort(Container* container) {
    const ObjectId id = container->object_id();
    // The set keeps a container from being queued twice in one pass, while the vector keeps the
    // order of requests.
    if (_sort_queued.insert(id).second) _sort_queue.push_back(id);
}

void SceneTree::layout_now() {
    for (int pass = 0; pass < MAX_LAYOUT_PASSES && !_sort_queue.empty(); ++pass) {
        std::vector<ObjectId> batch = std::move(_sort_queue);
        _sort_queue.clear();
        // Both are emptied before the sorts run, so a container queued during this pass lands in
        // the next one, even if it was in this batch.
        _sort_queued.clear();
        std::vector<std::pair<int, Container*>> order;
        for (ObjectId id : batch) {
            Container* c = ObjectDB::get_as<Container>(id);
            if (c && c->tree() == this) order.emplace_back(depth_of(c), c);
        }
        // Parents first: their sort sizes the children, whose own sorts then see the final size.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Running one sort may free or remove a container later in the order, so raw pointers are
        // not kept across the calls.
        std::vector<WeakRef<Container>> refs;
        for (const auto& entry : order) refs.emplace_back(entry.second);
        for (const WeakRef<Container>& ref : refs) {
            Container* c = ref.get();
            if (c && c->tree() == this) c->_run_sort();
        }
    }
}

void SceneTree::draw(Canvas& canvas) {
    // Cleared before the walk, so a change made while drawing still asks for another frame.
    _needs_redraw = false;
    draw_node(*_root, canvas, Color(1, 1, 1, 1), true);
}

void SceneTree::draw_items(Canvas& canvas, const std::function<bool(const CanvasItem&)>& draws) {
    draw_node(*_root, canvas, Color(1, 1, 1, 1), true, &draws);
}

void SceneTree::draw_subtree(Node& node, Canvas& canvas) { draw_node(node, canvas, Color(1, 1, 1, 1), true); }

}  // namespace eng
