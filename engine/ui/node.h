// A node of the scene tree: a name, a parent and the ordered children it owns, enter/exit/ready
// notifications, per-frame processing, metadata and deferred freeing. Screens, controls and the global
// services are nodes; a SceneTree owns the root.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"

namespace eng {

class SceneTree;

// Values a node can carry as metadata (marks, source texts, stored scales).
using MetaValue = std::variant<std::monostate, bool, int64_t, double, std::string, Vec2f, Color>;

class Node : public Object {
public:
    explicit Node(std::string name = {});
    ~Node() override;

    // Identity and type.
    const std::string& name() const { return _name; }
    void set_name(std::string name);
    // The most derived engine class ("Node", "Label", "Button"), for code that tracks kinds of node.
    virtual const char* class_name() const { return "Node"; }

    // Structure. A parent owns its children; add_child hands ownership over and answers the raw pointer.
    Node* parent() const { return _parent; }
    int child_count() const { return static_cast<int>(_children.size()); }
    Node* child(int index) const;  // negative counts from the end; nullptr out of range
    std::vector<Node*> children() const;
    int index() const;  // position among the siblings, -1 without a parent

    // Inserts at index (-1 or past the end appends). Refuses (nullptr) a null child, one that already has
    // a parent (it stays there) and one above this node; a refused orphan is destroyed.
    Node* add_child(std::unique_ptr<Node> child, int index = -1);
    template <class T>
    T* add(std::unique_ptr<T> child, int index = -1) {
        return static_cast<T*>(add_child(std::unique_ptr<Node>(std::move(child)), index));
    }
    template <class T, class... Args>
    T* make_child(Args&&... args) {
        return add(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Detaches a direct child and hands it back (nullptr when it is not a child of this node).
    std::unique_ptr<Node> remove_child(Node* child);
    // Moves a direct child to index (-1 = last).
    void move_child(Node* child, int index);
    // Moves this node under new_parent (which must not be inside this node). Stays in the tree when both
    // places are in the same tree, but exit and enter notifications still run.
    bool reparent(Node* new_parent, int index = -1);
    bool is_ancestor_of(const Node* node) const;

    // Look-ups. find_child looks at direct children; find_by_name searches the descendants depth-first
    // in child order, not descending into nodes for which skip_subtree answers true (such a node itself can
    // still match). get_node follows a relative "A/B/C" path of child names ("." and ".." allowed).
    Node* find_child(std::string_view name) const;
    Node* find_by_name(std::string_view name, const std::function<bool(const Node&)>& skip_subtree = {}) const;
    Node* get_node(std::string_view path) const;

    // Deferred freeing: hides the node, takes it out of input at once and destroys it at the end of the
    // frame through its parent. A node without a parent belongs to whoever holds it and is only marked.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_for_deletion; }
    // The scheduler's deletion flush: releases the node through its parent.
    void free_object() override;

    // Tree membership and lifecycle.
    SceneTree* tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    bool is_ready() const { return _ready_done; }

    // A node whose subtree is drawn into its own image (render targets): the screen's drawing and hit
    // tests skip the subtree, and canvas items inside it are placed from its origin.
    virtual bool starts_own_canvas() const { return false; }
    // Pixel size of that own canvas, which top-level controls inside it anchor to.
    virtual Vec2f canvas_size() const { return Vec2f(); }

    // Per-frame processing while inside the tree (off by default).
    void set_process(bool enabled);
    bool is_processing() const { return _processing; }

    // Metadata.
    void set_meta(const std::string& key, MetaValue value);
    bool has_meta(const std::string& key) const;
    const MetaValue& get_meta(const std::string& key) const;  // monostate when missing
    void remove_meta(const std::string& key);
    template <class T>
    T meta_or(const std::string& key, T fallback) const {
        const MetaValue& v = get_meta(key);
        const T* p = std::get_if<T>(&v);
        return p ? *p : fallback;
    }

    // Signals.
    Signal<> tree_entered;
    Signal<> ready;
    Signal<> tree_exiting;
    Signal<> tree_exited;
    Signal<> renamed;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;

protected:
    // Notifications for subclasses. _enter_tree runs top-down, _ready bottom-up (children first) the first
    // time a node enters a tree, _exit_tree bottom-up.
    virtual void _enter_tree() {}
    virtual void _exit_tree() {}
    virtual void _ready() {}
    virtual void _process(double delta) { (void)delta; }
    // Structure changes among the direct children (after the change).
    virtual void _child_added(Node* child) { (void)child; }
    virtual void _child_removed(Node* child) { (void)child; }
    virtual void _children_reordered() {}
    // This node took another place among its siblings (after the change).
    virtual void _moved_among_siblings() {}
    // A queue_free just hid this node; controls drop their input state here.
    virtual void _on_queued_for_deletion() {}

private:
    friend class SceneTree;

    void _propagate_enter_tree(SceneTree* tree);
    void _propagate_ready();
    void _propagate_exit_tree();
    void _run_process(double delta) { _process(delta); }

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    SceneTree* _tree = nullptr;
    bool _ready_done = false;
    bool _processing = false;
    bool _queued_for_deletion = false;
    bool _inside_exit = false;
    std::map<std::string, MetaValue> _meta;
};

// The node a handle names while it lives and is not queued for deletion, else nullptr: what a screen
// may still show or call into.
template <class T>
T* alive(const WeakRef<T>& ref) {
    T* node = ref.get();
    return node && !node->is_queued_for_deletion() ? node : nullptr;
}

}  // namespace eng
