/*
 * Checks how the Scheduler, its coroutine Tasks and FrameBudget share a frame. run_frame runs the
 * process callbacks, resumes waiting tasks, flushes deferred calls and then frees queued objects;
 * many tests prove an order by comparing a shared log of strings. A Task runs as soon as its
 * coroutine is called and goes on until its first real wait. The fixture turns the loop flag on,
 * because without it next_frame and yield_if_spent return at once. Budget tests move time by hand
 * with a ManualClock, so the spans are exact.
 */
#include "engine/core/clock.h"
#include "engine/core/frame_budget.h"
#include "engine/core/object_db.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using eng::FrameBudget;
using eng::Scheduler;
using eng::Task;

// Logs its own destruction, so a test can see when an object dies and that it dies once. The log
// is held as a raw pointer and must outlive the object.
struct Tracked : eng::Object {
    explicit Tracked(std::vector<std::string>* log, std::string name) : _log(log), _name(std::move(name)) {}
    ~Tracked() override { _log->push_back("freed " + _name); }
    std::vector<std::string>* _log;
    std::string _name;
};

// Parent that owns a child and frees it with itself.
struct Parent : Tracked {
    using Tracked::Tracked;
    std::unique_ptr<Tracked> child;
};

// With frames = 0 this finishes inside the call. The name is taken by value so that the coroutine
// frame holds its own copy; s and log are only referred to and must outlive the task.
Task<> wait_frames(Scheduler& s, int frames, std::vector<std::string>* log, std::string name) {
    for (int i = 0; i < frames; ++i) {
        co_await s.next_frame();
        log->push_back(name + " resumed " + std::to_string(s.frame_count()));
    }
}

Task<int> add_later(Scheduler& s, int a, int b) {
    co_await s.next_frame();
    co_return a + b;
}

Task<int> sum_of_children(Scheduler& s) {
    const int x = co_await add_later(s, 1, 2);
    // Starts only once x is known, so its wait falls in the second frame. The whole sum takes two
    // frames: 3 + 30 = 33.
    Task<int> named = add_later(s, 10, 20);
    const int& y = co_await named;
    co_return x + y;
}

struct SchedulerTest : ::testing::Test {
    void SetUp() override { s.set_loop_running(true); }
    Scheduler s;
    std::vector<std::string> log;
};

TEST_F(SchedulerTest, FrameStepsRunInOrder) {
    s.process_callbacks().connect([&](double dt) { log.push_back("process " + std::to_string(int(dt * 1000))); });
    Task<> t = wait_frames(s, 1, &log, "task");
    s.call_deferred([&] { log.push_back("deferred"); });
    auto* doomed = new Tracked(&log, "doomed");
    // The object stays alive until the last step of run_frame, so the raw pointer may still be
    // used on the next line.
    s.queue_free(doomed->object_id());
    EXPECT_TRUE(s.is_queued_for_deletion(doomed->object_id()));
    s.run_frame(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"process 16", "task resumed 1", "deferred", "freed doomed"}));
    EXPECT_TRUE(t.done());
}

TEST_F(SchedulerTest, DeferredCallsAreFifoAndThoseAddedDuringTheFlushRunInIt) {
    s.call_deferred([&] {
        log.push_back("a");
        // Joins the queue behind b, which was added before the flush began.
        s.call_deferred([&] { log.push_back("c"); });
    });
    s.call_deferred([&] { log.push_back("b"); });
    s.run_frame(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(s.deferred_count(), 0u);
}

TEST_F(SchedulerTest, DeferredCallOnAFreedTargetIsSkipped) {
    auto target = std::make_unique<Tracked>(&log, "t");
    // This overload ties the call to the target's life; the plain one has no object to check and
    // would run the lambda.
    s.call_deferred(*target, [&] { log.push_back("called"); });
    target.reset();
    s.run_frame(0);
    EXPECT_EQ(log, (std::vector<std::string>{"freed t"}));
}

// The queue takes ids rather than pointers, so an object that is already dead can be recognised.
// The child is gone once its parent has been freed, and the object queued two times is deleted
// once.
TEST_F(SchedulerTest, DeletionFlushFreesOnlyWhatIsStillAlive) {
    auto* parent = new Parent(&log, "parent");
    parent->child = std::make_unique<Tracked>(&log, "child");
    const eng::ObjectId child_id = parent->child->object_id();
    auto* twice = new Tracked(&log, "twice");
    s.queue_free(parent->object_id());
    s.queue_free(child_id);  // goes with its parent first
    s.queue_free(twice->object_id());
    s.queue_free(twice->object_id());
    s.run_frame(0);
    // The parent's members go before its own destructor line.
    EXPECT_EQ(log, (std::vector<std::string>{"freed child", "freed parent", "freed twice"}));
    EXPECT_FALSE(s.is_queued_for_deletion(child_id));
}

TEST_F(SchedulerTest, ObjectFreedInsideAFlushDeferredCallStillDeletesOnce) {
    auto* obj = new Tracked(&log, "obj");
    const eng::ObjectId id = obj->object_id();
    s.queue_free(id);
    s.call_deferred([&, obj] { delete obj; });  // freed by hand before the deletion step
    s.run_frame(0);
    EXPECT_EQ(log, (std::vector<std::string>{"freed obj"}));
    EXPECT_FALSE(eng::ObjectDB::is_alive(id));
}

TEST_F(SchedulerTest, WaitingTasksResumeOncePerFrame) {
    Task<> a = wait_frames(s, 3, &log, "a");
    s.run_frame(0);
    // Started during a frame's process step: its first resume is the next frame.
    Task<> b;
    s.process_callbacks().connect(
        [&](double) {
            if (!b.valid()) b = wait_frames(s, 2, &log, "b");
        },
        eng::CONNECT_ONE_SHOT);
    s.run_frame(0);
    s.run_frame(0);
    s.run_frame(0);
    s.run_frame(0);
    // In frame 3 b resumes first: it began waiting in frame 2's process step, before a waited again.
    EXPECT_EQ(log, (std::vector<std::string>{"a resumed 1", "a resumed 2", "b resumed 3", "a resumed 3",
                                             "b resumed 4"}));
    EXPECT_TRUE(a.done());
    EXPECT_TRUE(b.done());
    EXPECT_EQ(s.waiting_count(), 0u);
}

TEST_F(SchedulerTest, AwaitedTasksHandTheirResultsToTheAwaiter) {
    Task<int> t = sum_of_children(s);
    EXPECT_FALSE(t.done());
    s.run_frame(0);
    EXPECT_FALSE(t.done());
    s.run_frame(0);
    ASSERT_TRUE(t.done());
    EXPECT_EQ(t.result(), 33);
}

TEST_F(SchedulerTest, CompletionCallbackFiresOnceAndMayDropTheTask) {
    int done_calls = 0;
    auto holder = std::make_unique<Task<>>(wait_frames(s, 1, &log, "t"));
    holder->on_done([&] {
        ++done_calls;
        // Destroys the Task while its own callback is still running, so completion code must not
        // touch the task after this call returns.
        holder.reset();
    });
    s.run_frame(0);
    s.run_frame(0);
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(holder, nullptr);

    Task<int> finished = add_later(s, 1, 1);
    s.run_frame(0);
    finished.on_done([&] { ++done_calls; });  // already done: called at once
    EXPECT_EQ(done_calls, 2);
}

// The Tracked local lives in the coroutine frame, so "freed local" without "never" in the log
// proves that the frame was destroyed while suspended.
Task<> guarded_wait(Scheduler& s, std::vector<std::string>* log) {
    Tracked local(log, "local");
    co_await s.next_frame();
    log->push_back("never");
}

Task<> outer_wait(Scheduler& s, std::vector<std::string>* log) {
    co_await guarded_wait(s, log);
    log->push_back("never either");
}

TEST_F(SchedulerTest, CancelledTasksNeverResumeAndDestroyTheirLocals) {
    Task<> direct = guarded_wait(s, &log);
    Task<> nested = outer_wait(s, &log);
    bool callback = false;
    nested.on_done([&] { callback = true; });
    // outer_wait waits for its child, not for a frame, so only the two guarded_wait coroutines are
    // counted.
    EXPECT_EQ(s.waiting_count(), 2u);
    direct.cancel();
    nested = Task<>();  // dropping the outer task drops the inner one it awaits
    EXPECT_FALSE(direct.valid());
    EXPECT_EQ(log, (std::vector<std::string>{"freed local", "freed local"}));
    s.run_frame(0);
    s.run_frame(0);
    EXPECT_EQ(log.size(), 2u);
    // Dropping a task does not count as finishing it, so on_done stays silent.
    EXPECT_FALSE(callback);
    EXPECT_EQ(s.waiting_count(), 0u);
}

TEST_F(SchedulerTest, TaskCancelledByAnotherDuringTheResumeStepIsSkipped) {
    Task<> victim;
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so killer
    // has to outlive the task it returns.
    auto killer = [&]() -> Task<> {
        co_await s.next_frame();
        victim.cancel();
    };
    // killer must begin waiting before victim. It then resumes first in frame 1 and cancels victim
    // when the resume step has begun but victim's turn has not come; in the other order victim
    // would log its line.
    Task<> k = killer();
    victim = wait_frames(s, 1, &log, "victim");
    s.run_frame(0);
    EXPECT_TRUE(k.done());
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, SpawnedTasksLiveUntilTheyFinish) {
    // spawn takes over the task, so no handle is needed here to keep it alive between frames.
    s.spawn(wait_frames(s, 2, &log, "spawned"));
    s.spawn(wait_frames(s, 0, &log, "instant"));  // finished already: not kept
    EXPECT_EQ(s.spawned_count(), 1u);
    s.run_frame(0);
    s.run_frame(0);
    EXPECT_EQ(s.spawned_count(), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"spawned resumed 1", "spawned resumed 2"}));
}

TEST_F(SchedulerTest, DestroyingTheSchedulerDropsSpawnedTasks) {
    auto own = std::make_unique<Scheduler>();
    own->set_loop_running(true);
    own->spawn(guarded_wait(*own, &log));
    // The suspended coroutine goes with the scheduler that holds it, which runs the destructor of
    // its local but none of the code after the wait.
    own.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"freed local"}));
}

TEST(SchedulerNoLoop, NextFrameAndBudgetsReturnAtOnceWithoutALoop) {
    Scheduler s;  // loop not running: tools and synchronous paths
    eng::ManualClock clock;
    std::vector<std::string> log;
    auto work = [&]() -> Task<int> {
        // Each step takes 3 ms against a budget of 1 ms, so all five calls to yield_if_spent find
        // the budget spent.
        FrameBudget budget(1, s);
        int steps = 0;
        for (int i = 0; i < 5; ++i) {
            clock.advance_msec(3);
            ++steps;
            co_await budget.yield_if_spent();
            EXPECT_EQ(budget.elapsed_usec(), 0);  // the clock restarts even without a wait
        }
        co_await s.next_frame();
        co_await budget.next_frame();
        co_return steps;
    };
    // Nothing calls run_frame in this test, so a single real suspension would leave the task
    // unfinished.
    Task<int> t = work();
    ASSERT_TRUE(t.done());
    EXPECT_EQ(t.result(), 5);
    EXPECT_EQ(s.waiting_count(), 0u);
}

TEST(FrameBudget, SpentOnlyAfterTheBudgetAndNeverForZeroOrLess) {
    // The budgets are not handed this clock yet follow its time, so it has to be in place before
    // they are created and note their start.
    eng::ManualClock clock;
    FrameBudget eight;
    FrameBudget zero(0);
    FrameBudget negative(-5);
    // INT64_MAX milliseconds times 1000 does not fit in int64_t, so the limit in microseconds
    // cannot be a plain product here.
    FrameBudget huge(INT64_MAX);
    EXPECT_EQ(eight.budget_msec(), 8);
    clock.advance_usec(7999);
    EXPECT_FALSE(eight.spent());
    // Reaches exactly 8000 us, which already counts as spent; 7999 did not.
    clock.advance_usec(1);
    EXPECT_TRUE(eight.spent());
    clock.advance_msec(100000);
    EXPECT_FALSE(zero.spent());
    EXPECT_FALSE(negative.spent());
    EXPECT_FALSE(huge.spent());
    eight.restart();
    EXPECT_FALSE(eight.spent());
    EXPECT_EQ(eight.start_usec(), clock.now_usec());
}

// Work of 3 ms per step under an 8 ms budget: yields after the third step of each frame.
Task<int> budgeted_steps(Scheduler& s, eng::ManualClock& clock, int steps, int64_t budget_msec,
                         std::vector<uint64_t>* frames_of_steps) {
    FrameBudget budget(budget_msec, s);
    for (int i = 0; i < steps; ++i) {
        clock.advance_msec(3);
        frames_of_steps->push_back(s.frame_count());
        // With a budget of 8 the elapsed time is 3, 6 and then 9 ms; 9 is past the budget, so the
        // task waits and the count starts again from 0. With a budget of 0 this does not wait.
        co_await budget.yield_if_spent();
    }
    co_return steps;
}

TEST_F(SchedulerTest, BudgetedCoroutineSpreadsWorkOverFrames) {
    eng::ManualClock clock;
    std::vector<uint64_t> frames;
    Task<int> t = budgeted_steps(s, clock, 7, 8, &frames);
    int frames_run = 0;
    // The cap of 10 frames ends the loop if the task fails to finish.
    while (!t.done() && frames_run < 10) {
        s.run_frame(0.016);
        ++frames_run;
    }
    ASSERT_TRUE(t.done());
    EXPECT_EQ(t.result(), 7);
    // The first three steps run inside the call that creates the task, before any run_frame, so
    // they record frame 0. The seventh is the first step of frame 2 and spends only 3 ms, so the
    // task ends there.
    EXPECT_EQ(frames, (std::vector<uint64_t>{0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(frames_run, 2);
}

TEST_F(SchedulerTest, ZeroBudgetNeverYields) {
    eng::ManualClock clock;
    std::vector<uint64_t> frames;
    Task<int> t = budgeted_steps(s, clock, 50, 0, &frames);
    EXPECT_TRUE(t.done());
    EXPECT_EQ(frames, std::vector<uint64_t>(50, 0));
}

TEST_F(SchedulerTest, DeferredCallNextFrameAndBudgetedCoroutineInterleave) {
    eng::ManualClock clock;
    auto worker = [&]() -> Task<> {
        FrameBudget budget(5, s);
        for (int i = 0; i < 4; ++i) {
            clock.advance_msec(3);
            log.push_back("work " + std::to_string(i) + " @" + std::to_string(s.frame_count()));
            co_await budget.yield_if_spent();
        }
    };
    auto waiter = [&]() -> Task<> {
        co_await s.next_frame();
        log.push_back("waiter @" + std::to_string(s.frame_count()));
        s.call_deferred([&] { log.push_back("deferred from waiter @" + std::to_string(s.frame_count())); });
    };
    // worker begins waiting before waiter and so resumes first in frame 1. Deferred calls come
    // after both, and the one waiter adds joins the end of that same flush.
    Task<> w = worker();
    Task<> x = waiter();
    s.call_deferred([&] { log.push_back("deferred @" + std::to_string(s.frame_count())); });
    s.run_frame(0);
    // After work 3 the budget is spent again (3 + 3 = 6 ms against 5), so worker needs this frame
    // just to leave its loop.
    s.run_frame(0);
    EXPECT_EQ(log, (std::vector<std::string>{"work 0 @0", "work 1 @0", "work 2 @1", "work 3 @1", "waiter @1",
                                             "deferred @1", "deferred from waiter @1"}));
    EXPECT_TRUE(w.done());
    EXPECT_TRUE(x.done());
}

TEST_F(SchedulerTest, ExceptionInATaskIsLoggedAndEndsItAsFailed) {
    testing_support::LogCapture capture;
    auto thrower = [&]() -> Task<int> {
        co_await s.next_frame();
        throw std::runtime_error("boom");
    };
    auto awaiting = [&]() -> Task<int> {
        // The child's failure does not pass up. The await gives 0, and this coroutine ends
        // normally with 0 + 1 = 1, so code that must know has to ask the child task itself.
        const int v = co_await thrower();
        co_return v + 1;
    };
    Task<int> t = awaiting();
    s.run_frame(0);
    ASSERT_TRUE(t.done());
    EXPECT_FALSE(t.failed());
    EXPECT_EQ(t.result(), 1);  // the failed child answered a value-initialised int
    EXPECT_TRUE(capture.contains("[Task] Coroutine stopped by an exception: boom"));
}

TEST_F(SchedulerTest, NestedRunFrameIsRefused) {
    testing_support::LogCapture capture;
    int processed = 0;
    s.process_callbacks().connect([&](double) {
        ++processed;
        // Were this call let in, it would emit the same signal and recurse without end. It must
        // also leave the frame count alone, hence the 1 below.
        s.run_frame(0);
    });
    s.run_frame(0);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(s.frame_count(), 1u);
    EXPECT_EQ(capture.count(eng::LogLevel::WARNING), 1);
}

TEST(SchedulerMain, MainInstanceIsSharedAndResettable) {
    Scheduler& m = Scheduler::main();
    EXPECT_EQ(&m, &Scheduler::main());
    m.set_loop_running(true);
    m.call_deferred([] {});
    // The instance is shared by the whole process, so a flag or queued call left behind would
    // reach later tests.
    m.reset_for_tests();
    EXPECT_FALSE(m.loop_running());
    EXPECT_EQ(m.deferred_count(), 0u);
}

}  // namespace
