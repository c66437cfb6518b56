// A C++20 coroutine task for long work spread over frames. Tasks start eagerly: calling the coroutine runs
// it up to its first real suspension, so with no main loop running (tools, synchronous paths) it usually
// finishes before the call returns. The Task owns the coroutine: dropping or cancel()ing it destroys the
// frame wherever it waits, and the scheduler forgets the wait. One other task may co_await it.
// An exception leaving a body is logged and ends the task as failed; it is never rethrown to the caller.
// T must be default-constructible: a failed or cancelled task answers a value-initialised T.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace eng {

template <class T = void>
class Task;

namespace task_detail {

void log_unhandled_exception(std::exception_ptr error);

struct PromiseBase {
    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> handle) noexcept {
            PromiseBase& p = handle.promise();
            p.done = true;
            std::coroutine_handle<> next = p.continuation ? p.continuation : std::noop_coroutine();
            p.continuation = nullptr;
            if (p.on_done) {
                // The callback may drop the task (the frame is suspended, so that is allowed):
                // nothing of the promise is touched after it.
                std::function<void()> callback = std::move(p.on_done);
                p.on_done = nullptr;
                callback();
            }
            return next;
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept {
        error = std::current_exception();
        log_unhandled_exception(error);
    }

    // Expires when the frame is destroyed; the scheduler holds it weakly for each wait.
    std::weak_ptr<void> life_token() const { return life; }

    std::coroutine_handle<> continuation;
    std::function<void()> on_done;
    std::exception_ptr error;
    std::shared_ptr<char> life = std::make_shared<char>(0);
    bool done = false;
};

template <class T>
struct Promise : PromiseBase {
    Task<T> get_return_object() noexcept;
    template <class V>
    void return_value(V&& v) {
        value.emplace(std::forward<V>(v));
    }
    std::optional<T> value;
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace task_detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : _handle(handle) {}
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            cancel();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { cancel(); }

    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return _handle && _handle.promise().done; }
    bool failed() const { return done() && _handle.promise().error != nullptr; }

    // Destroys the coroutine where it waits; its locals are destroyed and it never resumes. A task that
    // awaits this one stays suspended. Must not be called from inside this task's own body.
    void cancel() {
        if (_handle) std::exchange(_handle, nullptr).destroy();
    }

    // Called once when the body finishes (at once when it already has); never for a cancelled task.
    void on_done(std::function<void()> callback) {
        if (!_handle || !callback) return;
        if (_handle.promise().done) {
            callback();
        } else {
            _handle.promise().on_done = std::move(callback);
        }
    }

    // The returned value of a finished task; a value-initialised T when the body failed, the task was
    // cancelled or it is still running.
    std::add_lvalue_reference_t<T> result()
        requires(!std::is_void_v<T>)
    {
        if (!_handle || !_handle.promise().value) return _fallback_ref();
        return *_handle.promise().value;
    }

    // Awaiting a named task gives a reference to its result; awaiting a temporary gives the value.
    // Awaiting an empty task returns at once, as does awaiting one whose body failed (value-initialised T).
    auto operator co_await() & noexcept { return Awaiter<false>{_handle}; }
    auto operator co_await() && noexcept { return Awaiter<true>{_handle}; }

private:
    template <bool MOVE>
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.promise().done; }
        void await_suspend(std::coroutine_handle<> parent) noexcept { child.promise().continuation = parent; }
        auto await_resume() -> std::conditional_t<MOVE, T, std::add_lvalue_reference_t<T>> {
            if constexpr (std::is_void_v<T>) {
                return;
            } else if constexpr (MOVE) {
                if (!child || !child.promise().value) return T{};
                return T(std::move(*child.promise().value));
            } else {
                if (!child || !child.promise().value) return _fallback_ref();
                return *child.promise().value;
            }
        }
    };

    static std::add_lvalue_reference_t<T> _fallback_ref()
        requires(!std::is_void_v<T>)
    {
        thread_local T empty{};
        empty = T{};
        return empty;
    }

    Handle _handle;
};

namespace task_detail {
template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail

}  // namespace eng
