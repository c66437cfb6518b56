/*
 * Checks that Signal calls handlers in connection order and copes with handlers that change it
 * while it emits. A handler may disconnect, connect, emit again, free a receiver or delete the
 * object that owns the signal, and the running emission has to notice this before it calls the
 * next handler. A connection made with a receiver also ends when that object dies, with no call to
 * disconnect.
 */
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Receiver : eng::Object {};

// Holds the signal as a member, so deleting the emitter destroys the signal as well.
struct Emitter : eng::Object {
    eng::Signal<int> changed;
};

TEST(Signal, CallsHandlersInConnectionOrderWithArguments) {
    eng::Signal<int, const std::string&> sig;
    std::vector<std::string> calls;
    sig.connect([&](int v, const std::string& s) { calls.push_back("a" + std::to_string(v) + s); });
    sig.connect([&](int v, const std::string& s) { calls.push_back("b" + std::to_string(v) + s); });
    sig.connect([&](int v, const std::string& s) { calls.push_back("c" + std::to_string(v) + s); });
    sig.emit(7, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a7x", "b7x", "c7x"}));
    EXPECT_EQ(sig.connection_count(), 3u);
}

TEST(Signal, DisconnectByIdAndIdsDifferAcrossSignals) {
    eng::Signal<> a;
    eng::Signal<> b;
    int hits = 0;
    const eng::ConnectionId ia = a.connect([&] { ++hits; });
    const eng::ConnectionId ib = b.connect([&] { hits += 10; });
    EXPECT_NE(ia, ib);
    EXPECT_FALSE(a.disconnect(ib));  // another signal's id
    EXPECT_TRUE(a.is_connected(ia));
    EXPECT_TRUE(a.disconnect(ia));
    EXPECT_FALSE(a.disconnect(ia));
    EXPECT_FALSE(a.is_connected(ia));
    a.emit();
    b.emit();
    EXPECT_EQ(hits, 10);
    // A null handler gives id 0, the value a later test uses for an id that is not set yet.
    EXPECT_EQ(a.connect(nullptr), 0u);
}

TEST(Signal, OneShotRunsOnceEvenWhenReemittedFromItsHandler) {
    eng::Signal<> sig;
    int once = 0;
    int always = 0;
    const eng::ConnectionId id = sig.connect(
        [&] {
            ++once;
            // The connection must be gone before its handler runs, or the nested emission would
            // call it again. The test on once keeps that mistake from recursing: a second entry
            // sees 2 and stops.
            if (once == 1) sig.emit();
        },
        eng::CONNECT_ONE_SHOT);
    sig.connect([&] { ++always; });
    EXPECT_TRUE(sig.is_connected(id));
    sig.emit();
    sig.emit();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 3);  // nested emission + two outer ones
    EXPECT_FALSE(sig.is_connected(id));
    EXPECT_EQ(sig.connection_count(), 1u);
}

TEST(Signal, HandlersMayDisconnectThemselvesOrLaterOnesDuringEmission) {
    eng::Signal<> sig;
    std::vector<int> calls;
    eng::ConnectionId self = 0;
    eng::ConnectionId third = 0;
    // The ids are captured by reference because both are assigned after this lambda has been
    // created.
    self = sig.connect([&] {
        calls.push_back(1);
        sig.disconnect(self);  // destroys nothing while it runs
        sig.disconnect(third);
    });
    sig.connect([&] { calls.push_back(2); });
    third = sig.connect([&] { calls.push_back(3); });
    sig.emit();
    sig.emit();
    // The first emission logs 1 and 2 and skips the third handler; the second finds only the
    // middle one.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(Signal, ConnectionsMadeDuringEmissionWaitForTheNextOne) {
    eng::Signal<> sig;
    int late = 0;
    sig.connect([&] {
        // Enough connections to force the list to grow while it is being walked.
        for (int i = 0; i < 64; ++i) sig.connect([&] { ++late; });
    });
    sig.emit();
    EXPECT_EQ(late, 0);
    // The first handler adds 64 more connections here too, but only the 64 from the previous
    // emission run, so late is 64 and not 128.
    sig.emit();
    EXPECT_EQ(late, 64);
}

TEST(Signal, DisconnectAllDuringEmissionStopsTheRest) {
    eng::Signal<> sig;
    int later = 0;
    sig.connect([&] { sig.disconnect_all(); });
    sig.connect([&] { ++later; });
    sig.emit();
    EXPECT_EQ(later, 0);
    EXPECT_EQ(sig.connection_count(), 0u);
}

TEST(Signal, ConnectionDiesWithItsReceiver) {
    eng::Signal<int> sig;
    int seen = 0;
    auto receiver = std::make_unique<Receiver>();
    const eng::ConnectionId id = sig.connect(*receiver, [&](int v) { seen += v; });
    sig.emit(1);
    receiver.reset();
    EXPECT_FALSE(sig.is_connected(id));
    EXPECT_EQ(sig.connection_count(), 0u);
    sig.emit(5);
    EXPECT_EQ(seen, 1);
}

TEST(Signal, ReceiverFreedByAnEarlierHandlerIsNotCalled) {
    eng::Signal<> sig;
    auto receiver = std::make_unique<Receiver>();
    bool called = false;
    // Connected first, so the receiver dies after the emission has begun but before its own
    // handler's turn.
    sig.connect([&] { receiver.reset(); });
    sig.connect(*receiver, [&] { called = true; });
    sig.emit();
    EXPECT_FALSE(called);
}

TEST(Signal, HandlerMayFreeTheObjectOwningTheSignal) {
    // Run under the sanitizers this catches any touch of the freed emitter.
    auto* emitter = new Emitter;
    std::vector<int> calls;
    emitter->changed.connect([&](int v) { calls.push_back(v); });
    emitter->changed.connect([&, emitter](int v) {
        calls.push_back(v * 10);
        // Destroys the signal and its handler list in the middle of emit, so emit must not read
        // the signal again once this handler returns. For v = 2 the log holds 2 and 20, and 200
        // must not follow.
        delete emitter;
    });
    emitter->changed.connect([&](int v) { calls.push_back(v * 100); });
    emitter->changed.emit(2);
    EXPECT_EQ(calls, (std::vector<int>{2, 20}));
}

TEST(Signal, HandlerFreeingTheOwnerInsideANestedEmission) {
    auto* emitter = new Emitter;
    int outer_after = 0;
    bool nested = false;
    emitter->changed.connect([&, emitter](int v) {
        if (v == 1 && !nested) {
            nested = true;
            // Returns with the signal gone, so the outer emission must stop as well as the inner
            // one. If it went on, the second handler would see v == 1 and raise outer_after.
            emitter->changed.emit(2);  // frees the emitter
            return;
        }
        if (v == 2) delete emitter;
    });
    emitter->changed.connect([&](int v) {
        if (v == 1) ++outer_after;
    });
    emitter->changed.emit(1);
    EXPECT_EQ(outer_after, 0);
}

TEST(Signal, ConnectingAfterManyReceiversDiedKeepsOnlyLiveOnes) {
    eng::Signal<> sig;
    for (int i = 0; i < 1000; ++i) {
        // Dies at the end of each pass, so all 1000 connections have lost their receiver before
        // live connects.
        Receiver r;
        sig.connect(r, [] {});
    }
    EXPECT_EQ(sig.connection_count(), 0u);
    Receiver live;
    int calls = 0;
    sig.connect(live, [&] { ++calls; });
    sig.emit();
    EXPECT_EQ(calls, 1);
}

}  // namespace
