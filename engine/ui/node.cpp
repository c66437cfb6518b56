/*
 * Keeps the parent and child links of the scene tree and runs the enter, ready and exit
 * notifications as subtrees join or leave it. Joining links the child first, then walks its
 * subtree for enter and again for ready. Leaving walks for exit while the links still stand, and
 * unlinks afterwards. Hooks and signals may remove or destroy the nodes being walked, so weak
 * handles, tree pointers and parents are checked again after such calls. Deferred freeing goes
 * through the scheduler and ends in the same removal path.
 */
#include "engine/ui/node.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/ui/scene_tree.h"

namespace eng {

namespace {
// A default-built variant holds monostate, so get_meta can return a reference for a missing key
// too.
const MetaValue NO_META;
}  // namespace

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() {
    // Children go first, last to first, already detached (a node is destroyed only outside a tree).
    while (!_children.empty()) {
        std::unique_ptr<Node> c = std::move(_children.back());
        // Taken off the list before it is destroyed, so code run by its destructor finds neither a
        // parent nor itself among the siblings.
        _children.pop_back();
        c->_parent = nullptr;
        c.reset();
    }
}

void Node::set_name(std::string name) {
    if (name == _name) return;
    _name = std::move(name);
    renamed.emit();
}

Node* Node::child(int index) const {
    const int n = child_count();
    // With three children, -1 becomes 2 and -3 becomes 0, while -4 becomes -1 and gives nullptr.
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

// Returns a snapshot, which the notification walks iterate because callbacks may change _children
// meanwhile. The pointers own nothing.
std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (const auto& c : _children) out.push_back(c.get());
    return out;
}

int Node::index() const {
    if (!_parent) return -1;
    const auto& sib = _parent->_children;
    for (size_t i = 0; i < sib.size(); ++i) {
        if (sib[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

bool Node::is_ancestor_of(const Node* node) const {
    // Starts at the node's parent, so a node is not its own ancestor, and null gives false.
    for (const Node* p = node ? node->_parent : nullptr; p; p = p->_parent) {
        if (p == this) return true;
    }
    return false;
}

Node* Node::add_child(std::unique_ptr<Node> child, int index) {
    if (!child) return nullptr;
    if (child->_parent) {
        // Owned by that parent already: the handle we got is not ours to destroy.
        Log::warning("[Node] add_child: '" + child->_name + "' already has a parent");
        (void)child.release();
        return nullptr;
    }
    if (child.get() == this || child->is_ancestor_of(this)) {
        // Destroying it would destroy this node too; leave it to its holder.
        Log::warning("[Node] add_child: a node cannot be added below itself");
        (void)child.release();
        return nullptr;
    }
    if (_inside_exit) {
        Log::warning("[Node] add_child: '" + _name + "' is leaving the tree");
        return nullptr;
    }
    Node* raw = child.get();
    const int n = child_count();
    // With three children, 1 inserts before the second, while -1 and 7 both append at 3.
    const size_t at = (index < 0 || index > n) ? _children.size() : static_cast<size_t>(index);
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    raw->_parent = this;
    WeakRef<Node> self(this);
    WeakRef<Node> added(raw);
    _child_added(raw);
    // Outside a tree nothing is notified yet; the enter walk reaches this child when an ancestor
    // is attached. The hook above may already have moved or destroyed it.
    if (_tree && self && added && raw->_parent == this) {
        raw->_propagate_enter_tree(_tree);
        if (added && raw->_tree) raw->_propagate_ready();
    }
    return added ? raw : nullptr;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
    if (!child || child->_parent != this) return nullptr;
    if (_inside_exit || child->_inside_exit) {
        Log::warning("[Node] remove_child: '" + child->_name + "' is already leaving the tree");
        return nullptr;
    }
    WeakRef<Node> self(this);
    WeakRef<Node> leaving(child);
    if (_tree) {
        // Captured pointers inside the subtree get their release while the subtree is still whole.
        _tree->_node_leaving(child);
        if (!self || !leaving || child->_parent != this) return nullptr;
        // Runs while the child is still linked, because the walk emits child_exiting_tree on the
        // parent.
        child->_propagate_exit_tree();
        if (!self || !leaving || child->_parent != this) return nullptr;
    }
    // Searched only now, since the callbacks above may have shifted the siblings.
    auto it = std::find_if(_children.begin(), _children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == _children.end()) return nullptr;
    std::unique_ptr<Node> out = std::move(*it);
    _children.erase(it);
    out->_parent = nullptr;
    _child_removed(child);
    if (leaving) child->tree_exited.emit();
    return out;
}

void Node::move_child(Node* child, int index) {
    if (!child || child->_parent != this) return;
    const int from = child->index();
    const int n = child_count();
    int to = (index < 0 || index >= n) ? n - 1 : index;
    if (from == to) return;
    std::unique_ptr<Node> held = std::move(_children[static_cast<size_t>(from)]);
    _children.erase(_children.begin() + from);
    // The index counts in the finished list: moving a to 2 in a, b, c, d leaves b, c, d after the
    // erase, then b, c, a, d.
    _children.insert(_children.begin() + to, std::move(held));
    WeakRef<Node> moved(child);
    _children_reordered();
    if (moved) child->_moved_among_siblings();
}

bool Node::reparent(Node* new_parent, int index) {
    if (!new_parent || new_parent == this || is_ancestor_of(new_parent)) return false;
    if (!_parent) return false;
    // Under the same parent this is only a reorder, without exit or enter notifications.
    if (_parent == new_parent) {
        move_child(this, index);
        return true;
    }
    std::unique_ptr<Node> self = _parent->remove_child(this);
    if (!self) return false;
    return new_parent->add_child(std::move(self), index) != nullptr;
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& c : _children) {
        if (c->_name == name) return c.get();
    }
    return nullptr;
}

Node* Node::find_by_name(std::string_view name, const std::function<bool(const Node&)>& skip_subtree) const {
    for (const auto& c : _children) {
        // The name is tested before skip_subtree, so a skipped node can match but its descendants
        // cannot.
        if (c->_name == name) return c.get();
        if (skip_subtree && skip_subtree(*c)) continue;
        if (Node* found = c->find_by_name(name, skip_subtree)) return found;
    }
    return nullptr;
}

Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    size_t start = 0;
    // For "A/../B" this steps to child A, back up, then to B. An empty path yields this node, and
    // "A/" ends on an empty part that stays at A. A missing child or parent ends the loop with
    // nullptr.
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == ".") {
            // "A//B" and "./A" stay where they are
        } else if (part == "..") {
            at = at->_parent;
        } else {
            at = at->find_child(part);
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(at);
}

void Node::queue_free() {
    if (_queued_for_deletion) return;
    // Set before the hook, so a repeated call from inside it returns at once.
    _queued_for_deletion = true;
    WeakRef<Node> self(this);
    _on_queued_for_deletion();
    if (!self) return;
    if (_tree) _tree->_node_leaving(this);
    if (!self) return;
    Scheduler& scheduler = _tree ? _tree->scheduler() : Scheduler::main();
    // Queued by id rather than by pointer, as the node may be destroyed before the flush.
    scheduler.queue_free(object_id());
}

void Node::free_object() {
    if (!_parent) return;  // held by its owner, who destroys it
    // The local handle takes ownership, so leaving this function destroys the node itself; no
    // member may be touched after this line.
    std::unique_ptr<Node> self = _parent->remove_child(this);
    // Destroyed here, at the end of this statement.
}

void Node::set_process(bool enabled) { _processing = enabled; }

void Node::set_meta(const std::string& key, MetaValue value) { _meta[key] = std::move(value); }

bool Node::has_meta(const std::string& key) const { return _meta.count(key) != 0; }

const MetaValue& Node::get_meta(const std::string& key) const {
    // Uses find because operator[] would add an entry for a missing key.
    auto it = _meta.find(key);
    return it == _meta.end() ? NO_META : it->second;
}

void Node::remove_meta(const std::string& key) { _meta.erase(key); }

void Node::_propagate_enter_tree(SceneTree* tree) {
    WeakRef<Node> self(this);
    // Set before the hook, so a child added inside _enter_tree enters at once through add_child.
    // The loop below then skips it because its tree is already set.
    _tree = tree;
    _enter_tree();
    if (!self || _tree != tree) return;
    tree_entered.emit();
    if (!self || _tree != tree) return;
    if (_parent) _parent->child_entered_tree.emit(this);
    if (!self || _tree != tree) return;
    tree->node_added.emit(this);
    for (Node* c : children()) {
        WeakRef<Node> cw(c);
        if (!self || _tree != tree) return;
        if (cw && c->_parent == this && c->_tree == nullptr) c->_propagate_enter_tree(tree);
    }
}

void Node::_propagate_ready() {
    WeakRef<Node> self(this);
    SceneTree* tree = _tree;
    for (Node* c : children()) {
        WeakRef<Node> cw(c);
        if (!self || _tree != tree) return;
        if (cw && c->_parent == this && c->_tree == tree) c->_propagate_ready();
    }
    // _ready_done stays set when a node leaves, so entering again does not repeat _ready. The
    // children are still walked first, which lets newly added ones get theirs.
    if (!self || _tree != tree || _ready_done) return;
    _ready_done = true;
    _ready();
    if (self && _tree == tree) ready.emit();
}

void Node::_propagate_exit_tree() {
    WeakRef<Node> self(this);
    // Until the walk is done, add_child and remove_child refuse to change this node's children.
    _inside_exit = true;
    std::vector<Node*> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        WeakRef<Node> cw(*it);
        if (cw && (*it)->_tree) (*it)->_propagate_exit_tree();
        if (!self) return;
    }
    SceneTree* tree = _tree;
    tree_exiting.emit();
    if (!self) return;
    _exit_tree();
    if (!self) return;
    if (tree) tree->node_removed.emit(this);
    if (!self) return;
    if (_parent) _parent->child_exiting_tree.emit(this);
    if (!self) return;
    // Cleared last, so the hooks and signals above can still reach the tree.
    _tree = nullptr;
    _inside_exit = false;
}

}  // namespace eng
