/*
 * Exercises the life of nodes in a scene tree: entering and leaving, ordering, lookup, delayed
 * deletion and the steps of a frame. Test nodes write their notifications into a shared journal,
 * and comparing the whole journal checks the order as well as the presence of each event. Freeing
 * a node only marks it, and the fixture's frame() carries the deletion out, so many tests look at
 * a node both before and after that call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace eng;
using ui_test::UiFixture;

namespace {

// Records its notifications into a shared journal.
class Probe : public Node {
public:
    // The journal is shared so it outlives nodes that leave the tree when the fixture's tree goes.
    Probe(std::string name, std::shared_ptr<std::vector<std::string>> log) : Node(std::move(name)), _log(std::move(log)) {}
    // Sum of all deltas received, in seconds.
    double processed = 0.0;

protected:
    void _enter_tree() override { _log->push_back("enter " + name()); }
    void _ready() override { _log->push_back("ready " + name()); }
    void _exit_tree() override { _log->push_back("exit " + name()); }
    void _process(double delta) override {
        processed += delta;
        _log->push_back("process " + name());
    }

private:
    std::shared_ptr<std::vector<std::string>> _log;
};

}  // namespace

class NodeTree : public UiFixture {
protected:
    // The journal has to be declared before the reference, because members are initialised in
    // declaration order and log binds to the vector it points to.
    std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *journal;
};

TEST_F(NodeTree, EnterTopDownReadyBottomUpExitBottomUp) {
    auto a = std::make_unique<Probe>("A", journal);
    // make_child returns the new child, so the chained call puts C below B, while D goes directly
    // below A. Nothing is journaled yet, since A is still outside the tree.
    a->make_child<Probe>("B", journal)->make_child<Probe>("C", journal);
    a->make_child<Probe>("D", journal);
    // The tree takes ownership and the raw pointer only identifies the node; remove_child below
    // hands the ownership back.
    Node* added = tree.root()->add_child(std::move(a));
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D", "ready C", "ready B",
                                             "ready D", "ready A"}));
    log.clear();
    std::unique_ptr<Node> removed = tree.root()->remove_child(added);
    ASSERT_TRUE(removed);
    // Exit is the exact reverse of enter, so a node can still rely on its parent while it leaves.
    EXPECT_EQ(log, (std::vector<std::string>{"exit D", "exit C", "exit B", "exit A"}));
    // Ready runs once per life: adding again enters but does not ready.
    log.clear();
    tree.root()->add_child(std::move(removed));
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter D"}));
}

TEST_F(NodeTree, ChildOrderEditsAndReparent) {
    Node* root = tree.root();
    Node* a = root->make_child<Node>("A");
    Node* b = root->make_child<Node>("B");
    // Inserting at 0 gives C, A, B.
    Node* c = root->add_child(std::make_unique<Node>("C"), 0);
    EXPECT_EQ(c->index(), 0);
    EXPECT_EQ(root->child(-1), b);
    // A negative index counts from the end, so -1 moves C to the last place: A, B, C. Moving B to
    // 0 then gives B, A, C.
    root->move_child(c, -1);
    EXPECT_EQ(root->child(2), c);
    root->move_child(b, 0);
    EXPECT_EQ((std::vector<Node*>{b, a, c}), root->children());

    EXPECT_TRUE(c->reparent(a));
    EXPECT_EQ(c->parent(), a);
    EXPECT_TRUE(c->is_inside_tree());
    // A node cannot go below itself, and a node with a parent cannot be added twice.
    EXPECT_FALSE(a->reparent(c));
    auto orphan = std::make_unique<Node>("O");
    Node* o = b->add_child(std::move(orphan));
    // The temporary is a second owner of a node that b already owns, so a refusal has to release
    // it; otherwise the node would be deleted twice.
    EXPECT_EQ(a->add_child(std::unique_ptr<Node>(o)), nullptr);  // refused; the pointer stays owned by b
    EXPECT_EQ(o->parent(), b);
}

TEST_F(NodeTree, FindByNameIsDepthFirstAndSkipsSubtrees) {
    Node* root = tree.root();
    Node* view = root->make_child<Label>("StoneView");
    view->make_child<Node>("Target");
    Node* panel = root->make_child<Node>("Panel");
    Node* deep = panel->make_child<Node>("Inner")->make_child<Node>("Target");
    // The search finishes the subtree of StoneView before it reaches Panel, so the Target in the
    // first branch wins although both match.
    EXPECT_EQ(root->find_by_name("Target")->parent(), view);
    // Answering true stops the search from going below a node, so the Target under the label is
    // passed over and the one in Panel is found.
    auto skip_labels = [](const Node& n) { return std::string(n.class_name()) == "Label"; };
    EXPECT_EQ(root->find_by_name("Target", skip_labels), deep);
    // The skipped node itself still matches.
    EXPECT_EQ(root->find_by_name("StoneView", skip_labels), view);
    EXPECT_EQ(root->find_by_name("Missing"), nullptr);
    EXPECT_EQ(root->get_node("Panel/Inner/Target"), deep);
    // Each pair of dots climbs one parent: from Target to Inner, then to Panel.
    EXPECT_EQ(deep->get_node("../.."), panel);
}

TEST_F(NodeTree, QueueFreeHidesAtOnceAndDestroysAtEndOfFrame) {
    auto* label = tree.root()->make_child<Label>("Toast");
    // The weak reference turns false once the node is destroyed, so it can be tested after the raw
    // pointer has become invalid.
    WeakRef<Label> ref(label);
    label->queue_free();
    EXPECT_TRUE(label->is_queued_for_deletion());
    EXPECT_FALSE(label->is_visible());
    EXPECT_TRUE(ref);
    // Still found by name until the flush, which the freeing rename pattern relies on.
    EXPECT_EQ(tree.root()->find_child("Toast"), label);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(tree.root()->child_count(), 0);
}

TEST_F(NodeTree, DeferredCallsRunBeforeDeletions) {
    auto* node = tree.root()->make_child<Node>("N");
    WeakRef<Node> ref(node);
    bool alive_in_deferred = false;
    // The captured locals are still valid when this runs, because frame() is called inside the
    // test.
    scheduler.call_deferred([&] { alive_in_deferred = static_cast<bool>(ref); });
    node->queue_free();
    frame();
    // Both requests were pending when the frame began, so a deferred callback may still use a node
    // that was freed in the same frame.
    EXPECT_TRUE(alive_in_deferred);
    EXPECT_FALSE(ref);
}

TEST_F(NodeTree, AliveIsNullFromTheQueueFreeNotOnlyAfterTheFlush) {
    auto* node = tree.root()->make_child<Label>("L");
    WeakRef<Label> ref(node);
    EXPECT_EQ(alive(ref), node);
    node->queue_free();
    EXPECT_TRUE(ref);  // still there until the end of the frame
    // The reference alone still holds here; alive() also looks at the deletion mark, so code that
    // uses it does not act on a node about to go.
    EXPECT_EQ(alive(ref), nullptr);
    frame();
    EXPECT_EQ(alive(ref), nullptr);
    EXPECT_EQ(alive(WeakRef<Label>()), nullptr);
}

// Destroying the parent also destroys the child it owns, although the child has its own entry in
// the queue. The flush must cope with both without deleting the child twice.
TEST_F(NodeTree, ParentFreedWithQueuedChildFreesBothOnce) {
    Node* parent = tree.root()->make_child<Node>("P");
    Node* child = parent->make_child<Node>("C");
    WeakRef<Node> p(parent);
    WeakRef<Node> c(child);
    child->queue_free();
    parent->queue_free();
    frame();
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
}

// A node without a parent belongs to whoever holds its unique_ptr. If the frame deleted it, that
// pointer would delete it a second time.
TEST_F(NodeTree, OrphanHeldByOwnerIsOnlyMarked) {
    auto orphan = std::make_unique<Node>("Orphan");
    orphan->queue_free();
    frame();
    EXPECT_TRUE(orphan->is_queued_for_deletion());  // still ours to destroy
}

TEST_F(NodeTree, ProcessRunsInTreeOrderWithDelta) {
    auto* a = tree.root()->make_child<Probe>("A", journal);
    auto* b = a->make_child<Probe>("B", journal);
    auto* c = tree.root()->make_child<Probe>("C", journal);
    a->set_process(true);
    b->set_process(true);
    c->set_process(true);
    frame(0);  // the first frame has no delta
    log.clear();
    frame(250);
    EXPECT_EQ(log, (std::vector<std::string>{"process A", "process B", "process C"}));
    // frame() takes milliseconds while the delta is in seconds, so 250 arrives as 0.25. The first
    // frame added nothing to the sum.
    EXPECT_DOUBLE_EQ(b->processed, 0.25);
    c->set_process(false);
    log.clear();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"process A", "process B"}));
}

TEST_F(NodeTree, GlobalsStayAheadOfScreensAndAreFoundByName) {
    Node* screen = tree.root()->make_child<Node>("MainScreen");
    Node* save = tree.add_global(std::make_unique<Node>("SaveService"));
    Node* sfx = tree.add_global(std::make_unique<Node>("SfxService"));
    // The screen was added first, yet both globals stand before it, in the order in which they
    // were added.
    EXPECT_EQ(tree.root()->children(), (std::vector<Node*>{save, sfx, screen}));
    EXPECT_EQ(tree.global("SfxService"), sfx);
    // Being a child of the root is not enough; only nodes added through add_global count.
    EXPECT_FALSE(tree.has_global("MainScreen"));
    // A name already taken is refused with null, so the first service stays the one found by that
    // name.
    EXPECT_EQ(tree.add_global(std::make_unique<Node>("SaveService")), nullptr);
}

TEST_F(NodeTree, MetadataKeepsTypedValues) {
    Node n;
    n.set_meta("sale_source_consumed", true);
    n.set_meta("sale_coin_base_scale", Vec2f(1.5f, 1.5f));
    // The explicit std::string makes the stored type the same as the one asked for below.
    n.set_meta("field_id", std::string("old_street"));
    EXPECT_TRUE(n.meta_or("sale_source_consumed", false));
    EXPECT_EQ(n.meta_or("sale_coin_base_scale", Vec2f()), Vec2f(1.5f, 1.5f));
    EXPECT_EQ(n.meta_or<std::string>("field_id", ""), "old_street");
    // A value of another type reads as the fallback.
    EXPECT_EQ(n.meta_or<int64_t>("field_id", 7), 7);
    n.remove_meta("field_id");
    EXPECT_FALSE(n.has_meta("field_id"));
}

TEST_F(NodeTree, NodeAddedSignalSeesWholeSubtree) {
    std::vector<std::string> added;
    tree.node_added.connect([&](Node* n) { added.push_back(n->name()); });
    auto box = std::make_unique<Node>("Box");
    box->make_child<Label>("Title");
    tree.root()->add_child(std::move(box));
    // The title was made while the box was outside the tree, so it is announced only when the box
    // is added, parent first.
    EXPECT_EQ(added, (std::vector<std::string>{"Box", "Title"}));
}

namespace {

class Journaled : public Node {
public:
    Journaled(std::shared_ptr<std::vector<std::string>> log) : Node("J"), _log(std::move(log)) {}
    // Writes on destruction and not on leaving the tree, so the journal shows when the deletion
    // itself happens.
    ~Journaled() override { _log->push_back("deleted"); }

private:
    std::shared_ptr<std::vector<std::string>> _log;
};

}  // namespace

TEST_F(NodeTree, FrameRunsItsStepsInOrder) {
    auto* probe = tree.root()->make_child<Probe>("P", journal);
    probe->set_process(true);
    // Drops the enter and ready entries of the probe, so only the frame's own steps remain.
    log.clear();
    scheduler.set_loop_running(true);
    // The captured this lives in the lambda object and not in the coroutine's frame, so the lambda
    // is kept in a named local that outlasts the suspended coroutine.
    auto coroutine = [this]() -> Task<void> {
        co_await scheduler.next_frame();
        log.push_back("coroutine");
    };
    Task<void> task = coroutine();
    scheduler.call_deferred([this] { log.push_back("deferred"); });
    // Queued for deletion at once, but the entry appears only when the frame flushes its
    // deletions.
    tree.root()->make_child<Journaled>(journal)->queue_free();
    auto* box = tree.root()->make_child<VBoxContainer>();
    box->sort_children.connect([this] { log.push_back("layout"); });
    tree.render_pass.connect([this] { log.push_back("render targets"); });
    frame();
    // Deletions come after the deferred calls and before the layout, so containers arrange only
    // the nodes that remain, and the render targets are drawn from a finished layout.
    EXPECT_EQ(log, (std::vector<std::string>{"process P", "coroutine", "deferred", "deleted", "layout",
                                             "render targets"}));
    scheduler.set_loop_running(false);
}
