// A synchronous signal: emit() calls the connected handlers in connection order. Handlers may connect,
// disconnect (themselves or others) and free objects while it runs, including the object owning the signal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object_db.h"

namespace eng {

using ConnectionId = uint64_t;  // 0 is never a connection

enum ConnectFlags : uint32_t {
    CONNECT_DEFAULT = 0,
    CONNECT_ONE_SHOT = 1u << 0,  // disconnected just before its first call
};

namespace signal_detail {
// Unique across all signals, so an id handed to the wrong signal disconnects nothing.
ConnectionId next_connection_id();
}  // namespace signal_detail

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() {
        if (!_state) return;
        _state->alive = false;
        // Running emissions hold the state and stop after their current handler; the handler being
        // called is kept alive by the emission's own reference to it.
        _state->slots.clear();
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Connections made during an emission are first called by the next emission.
    ConnectionId connect(Handler handler, uint32_t flags = CONNECT_DEFAULT) {
        return _add(0, std::move(handler), flags);
    }
    // Dies with the receiver: once it is freed the handler is never called again.
    ConnectionId connect(const Object& receiver, Handler handler, uint32_t flags = CONNECT_DEFAULT) {
        return _add(receiver.object_id(), std::move(handler), flags);
    }

    bool disconnect(ConnectionId id) {
        if (!_state || id == 0) return false;
        for (Slot& slot : _state->slots) {
            if (slot.id == id && slot.active) {
                slot.active = false;
                _compact_if_idle();
                return true;
            }
        }
        return false;
    }
    void disconnect_all() {
        if (!_state) return;
        for (Slot& slot : _state->slots) slot.active = false;
        _compact_if_idle();
    }

    bool is_connected(ConnectionId id) const {
        if (!_state || id == 0) return false;
        for (const Slot& slot : _state->slots) {
            if (slot.id == id) return _is_live(slot);
        }
        return false;
    }
    size_t connection_count() const {
        if (!_state) return 0;
        return static_cast<size_t>(
            std::count_if(_state->slots.begin(), _state->slots.end(), [](const Slot& s) { return _is_live(s); }));
    }

    void emit(Args... args) {
        if (!_state) return;
        // A local reference keeps the list valid even when a handler destroys this signal.
        std::shared_ptr<State> state = _state;
        EmitScope scope(*state);
        const size_t count = state->slots.size();
        for (size_t i = 0; i < count && state->alive; ++i) {
            Slot& slot = state->slots[i];
            if (!slot.active) continue;
            if (slot.receiver != 0 && !ObjectDB::is_alive(slot.receiver)) {
                slot.active = false;
                continue;
            }
            std::shared_ptr<const Handler> handler = slot.handler;
            if (slot.one_shot) slot.active = false;
            (*handler)(args...);  // `slot` may be gone from here on
        }
    }

private:
    struct Slot {
        ConnectionId id = 0;
        ObjectId receiver = 0;
        std::shared_ptr<const Handler> handler;
        bool one_shot = false;
        bool active = true;
    };
    struct State {
        std::vector<Slot> slots;
        int emitting = 0;
        bool alive = true;
        size_t purge_at = 16;
    };
    struct EmitScope {
        explicit EmitScope(State& s) : state(s) { ++state.emitting; }
        ~EmitScope() {
            if (--state.emitting == 0 && state.alive) compact(state);
        }
        State& state;
    };

    static bool _is_live(const Slot& slot) {
        return slot.active && (slot.receiver == 0 || ObjectDB::is_alive(slot.receiver));
    }
    static void compact(State& state) {
        std::erase_if(state.slots, [](const Slot& s) { return !_is_live(s); });
        state.purge_at = std::max<size_t>(16, state.slots.size() * 2);
    }
    void _compact_if_idle() {
        if (_state->emitting == 0) compact(*_state);
    }

    ConnectionId _add(ObjectId receiver, Handler handler, uint32_t flags) {
        if (!handler) return 0;
        if (!_state) _state = std::make_shared<State>();
        // Connections of freed receivers are dropped now and then, so churn does not grow the list.
        if (_state->emitting == 0 && _state->slots.size() >= _state->purge_at) compact(*_state);
        Slot slot;
        slot.id = signal_detail::next_connection_id();
        slot.receiver = receiver;
        slot.handler = std::make_shared<const Handler>(std::move(handler));
        slot.one_shot = (flags & CONNECT_ONE_SHOT) != 0;
        _state->slots.push_back(std::move(slot));
        return _state->slots.back().id;
    }

    std::shared_ptr<State> _state;  // made on the first connection
};

}  // namespace eng
