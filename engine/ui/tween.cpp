/*
 * Runs timed changes as a list of steps, each holding tweeners that run side by side. The tween_
 * builders create tweeners and hand them to _add, which puts each one in the last step or opens a
 * new one. Each advance() feeds its delta to the tweeners of the current step through _step(), and
 * time left over when a step ends flows into the next one. Values pass through ease() and then
 * interpolate() before a setter or method receives them. Killing, finishing or losing the owner
 * ends the tween for good.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/ui/control.h"

namespace eng {

namespace {

constexpr double BACK_OVERSHOOT = 1.70158;
// Frame deltas add up in floating point; an end missed by less than this still counts as reached.
constexpr double TIME_EPSILON = 1e-9;

double ease_in(double t, Tween::Trans trans) {
    switch (trans) {
        case Tween::Trans::LINEAR: return t;
        case Tween::Trans::SINE: return 1.0 - std::cos(t * std::numbers::pi / 2.0);
        case Tween::Trans::QUAD: return t * t;
        // The curve dips below zero before it rises: at t = 0.5 it gives 0.25 * (2.70158 * 0.5 -
        // 1.70158), about -0.088, so a value first moves away from its target.
        case Tween::Trans::BACK: return t * t * ((BACK_OVERSHOOT + 1.0) * t - BACK_OVERSHOOT);
    }
    return t;
}

// The ease-in curve turned around both axes. QUAD at t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375, a
// fast start where ease_in would give 0.0625.
double ease_out(double t, Tween::Trans trans) { return 1.0 - ease_in(1.0 - t, trans); }

}  // namespace

// Progress at or outside the ends is pinned to exactly 0 or 1, so every curve starts and lands on
// its end values without rounding.
double Tween::ease(double t, Trans trans, Ease e) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    switch (e) {
        case Ease::IN: return ease_in(t, trans);
        case Ease::OUT: return ease_out(t, trans);
        // Each half runs a full curve at double speed and half height, and the two meet at 0.5.
        // With QUAD, t = 0.25 gives ease_in(0.5) / 2 = 0.125 and t = 0.75 gives 0.5 +
        // ease_out(0.5) / 2 = 0.875.
        case Ease::IN_OUT: return t < 0.5 ? ease_in(2.0 * t, trans) / 2.0 : 0.5 + ease_out(2.0 * t - 1.0, trans) / 2.0;
        case Ease::OUT_IN: return t < 0.5 ? ease_out(2.0 * t, trans) / 2.0 : 0.5 + ease_in(2.0 * t - 1.0, trans) / 2.0;
    }
    return t;
}

// Values of different types cannot be blended, so the target is returned at any weight and the
// change is a jump. The same check makes the std::get calls on `to` below valid.
TweenValue Tween::interpolate(const TweenValue& from, const TweenValue& to, double w) {
    if (from.index() != to.index()) return to;
    if (const auto* a = std::get_if<double>(&from)) return *a + (std::get<double>(to) - *a) * w;
    if (const auto* a = std::get_if<Vec2f>(&from)) return a->lerp(std::get<Vec2f>(to), static_cast<float>(w));
    return std::get<Color>(from).lerp(std::get<Color>(to), w);
}

namespace {

// Supplies the target of a relative tweener. When the types differ, b is returned alone, so the
// final value is then taken as absolute.
TweenValue add_values(const TweenValue& a, const TweenValue& b) {
    if (a.index() != b.index()) return b;
    if (const auto* x = std::get_if<double>(&a)) return *x + std::get<double>(b);
    if (const auto* x = std::get_if<Vec2f>(&a)) return *x + std::get<Vec2f>(b);
    const Color& c = std::get<Color>(a);
    const Color& d = std::get<Color>(b);
    return Color(c.r + d.r, c.g + d.g, c.b + d.b, c.a + d.a);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Tweener

Tween::Tweener& Tween::Tweener::set_delay(double seconds) {
    // Negative delays become zero. The comparison is also false for NaN, which therefore ends up
    // as zero too.
    _delay = seconds > 0.0 ? seconds : 0.0;
    return *this;
}

Tween::Tweener& Tween::Tweener::set_trans(Trans trans) {
    _trans = trans;
    return *this;
}

Tween::Tweener& Tween::Tweener::set_ease(Ease e) {
    _ease = e;
    return *this;
}

Tween::Tweener& Tween::Tweener::from(const TweenValue& value) {
    _from = value;
    return *this;
}

Tween::Tweener& Tween::Tweener::as_relative() {
    _relative = true;
    return *this;
}

// Writes the value for a linear progress of 0..1. Intervals match neither branch, so they only
// pass time.
void Tween::Tweener::_apply(double weight) {
    const double w = Tween::ease(weight, _trans, _ease);
    if (_kind == Kind::VALUE) {
        // The target is worked out from the stored start on each call, so a relative amount is
        // added once and does not pile up frame by frame: start 10 with final 5 aims at 15
        // throughout.
        const TweenValue target = _relative ? add_values(_initial, _final) : _final;
        // The end is decided by the raw weight and the target is written as it stands, because
        // start + (target - start) can be off by a rounding error.
        _set(weight >= 1.0 ? target : Tween::interpolate(_initial, target, w));
    } else if (_kind == Kind::METHOD) {
        _method(weight >= 1.0 ? _method_to : _method_from + (_method_to - _method_from) * w);
    }
}

// A finished tweener hands back the whole delta, so it does not shorten the time left over for the
// next step.
double Tween::Tweener::_step(double delta) {
    if (_done) return delta;
    // This must come before any getter, setter, method or callback runs: the accessors made by
    // property_accessors hold plain pointers to the target.
    if (_target != 0 && !ObjectDB::is_alive(_target)) {
        // The target is gone: nothing left to animate.
        _done = true;
        return delta;
    }
    // Elapsed time includes the delay. With delay 0.5 and duration 1, a delta of 0.4 only waits; a
    // further 0.2 makes 0.6 elapsed, 0.1 active and a weight of 0.1.
    _elapsed += delta;
    if (_elapsed < _delay - TIME_EPSILON) return -1.0;
    // The tolerance above lets elapsed be slightly less than the delay, which would give a
    // negative active time without the clamp.
    const double active = std::max(0.0, _elapsed - _delay);
    if (!_begun) {
        _begun = true;
        // The starting value is read when the tweener begins moving, after its delay.
        if (_kind == Kind::VALUE) _initial = _from ? *_from : _get();
    }
    if (_kind == Kind::CALLBACK) {
        // Marked done before the call, so the callback cannot be run a second time by this
        // tweener. A copy is called, so the running function does not depend on the stored one.
        _done = true;
        std::function<void()> cb = _callback;
        cb();
        return active;
    }
    // A zero duration ends here on its first active step, so the division further down does not
    // see a zero divisor.
    if (active >= _duration - TIME_EPSILON) {
        _done = true;
        _apply(1.0);
        // A duration of 1 with 1.3 active leaves 0.3 for the next step. The clamp matters when the
        // end was reached within the tolerance, because a negative result would mean "still
        // running".
        return std::max(0.0, active - _duration);
    }
    _apply(active / _duration);
    return -1.0;
}

// ---------------------------------------------------------------------------------------------------------
// Tween

Tween::Tween(Node& owner) : _owner(&owner) {}

Node* Tween::owner() const { return _owner.get(); }

// Stamps the current defaults on the tweener and files it. The returned reference stays valid as
// more tweeners are added, since the vectors move the owning pointers and not the tweeners.
Tween::Tweener& Tween::_add(std::unique_ptr<Tweener> tweener) {
    tweener->_trans = _default_trans;
    tweener->_ease = _default_ease;
    // Joining needs a last step that has not been passed yet. Once _current is beyond the last
    // step, a joined tweener would not be reached, so it opens a new step instead. The parallel()
    // request is used up by one tweener either way.
    const bool join = !_steps.empty() && (_parallel_all || _join_next) && _current < _steps.size();
    _join_next = false;
    if (!join) _steps.emplace_back();
    _steps.back().push_back(std::move(tweener));
    return *_steps.back().back();
}

// Fills get and set for a property name, or leaves both untouched and returns false. The lambdas
// capture raw pointers, so whoever calls them must make sure the target is still alive;
// tween_property does this by passing the target on for the check in _step.
bool Tween::property_accessors(CanvasItem& target, const std::string& property, std::function<TweenValue()>& get,
                               std::function<void(const TweenValue&)>& set) {
    auto* c = dynamic_cast<Control*>(&target);
    // These three unpack a value for a setter; a value of the wrong type becomes 0 or a
    // default-constructed value instead of throwing.
    auto num = [](const TweenValue& v) { return std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0; };
    auto vec = [](const TweenValue& v) { return std::holds_alternative<Vec2f>(v) ? std::get<Vec2f>(v) : Vec2f(); };
    auto col = [](const TweenValue& v) { return std::holds_alternative<Color>(v) ? std::get<Color>(v) : Color(); };
    CanvasItem* t = &target;
    if (property == "modulate") {
        get = [t] { return TweenValue(t->modulate()); };
        set = [t, col](const TweenValue& v) { t->set_modulate(col(v)); };
    } else if (property == "modulate:a") {
        get = [t] { return TweenValue(t->modulate().a); };
        set = [t, num](const TweenValue& v) {
            // The colour is read afresh on each write, so red, green and blue keep changes made
            // elsewhere while the alpha is animated.
            Color m = t->modulate();
            m.a = num(v);
            t->set_modulate(m);
        };
    } else if (property == "self_modulate") {
        get = [t] { return TweenValue(t->self_modulate()); };
        set = [t, col](const TweenValue& v) { t->set_self_modulate(col(v)); };
    } else if (property == "self_modulate:a") {
        get = [t] { return TweenValue(t->self_modulate().a); };
        set = [t, num](const TweenValue& v) {
            Color m = t->self_modulate();
            m.a = num(v);
            t->set_self_modulate(m);
        };
    } else if (!c) {
        // The names tested from here on need a Control; any other canvas item supports just the
        // modulate ones above.
        return false;
    } else if (property == "position") {
        get = [c] { return TweenValue(c->position()); };
        set = [c, vec](const TweenValue& v) { c->set_position(vec(v)); };
    } else if (property == "position:x") {
        get = [c] { return TweenValue(static_cast<double>(c->position().x)); };
        set = [c, num](const TweenValue& v) { c->set_position(Vec2f(static_cast<float>(num(v)), c->position().y)); };
    } else if (property == "position:y") {
        get = [c] { return TweenValue(static_cast<double>(c->position().y)); };
        set = [c, num](const TweenValue& v) { c->set_position(Vec2f(c->position().x, static_cast<float>(num(v)))); };
    } else if (property == "size") {
        get = [c] { return TweenValue(c->size()); };
        set = [c, vec](const TweenValue& v) { c->set_size(vec(v)); };
    } else if (property == "scale") {
        get = [c] { return TweenValue(c->scale()); };
        set = [c, vec](const TweenValue& v) { c->set_scale(vec(v)); };
    } else if (property == "rotation") {
        get = [c] { return TweenValue(static_cast<double>(c->rotation())); };
        set = [c, num](const TweenValue& v) { c->set_rotation(static_cast<float>(num(v))); };
    } else if (property == "rotation_degrees") {
        get = [c] { return TweenValue(static_cast<double>(c->rotation_degrees())); };
        set = [c, num](const TweenValue& v) { c->set_rotation_degrees(static_cast<float>(num(v))); };
    } else if (property == "pivot_offset") {
        get = [c] { return TweenValue(c->pivot_offset()); };
        set = [c, vec](const TweenValue& v) { c->set_pivot_offset(vec(v)); };
    } else if (property == "custom_minimum_size") {
        get = [c] { return TweenValue(c->custom_minimum_size()); };
        set = [c, vec](const TweenValue& v) { c->set_custom_minimum_size(vec(v)); };
    } else {
        // The index is cast to Side, so the order of these names must match the order of that
        // enum.
        static const char* const SIDES[4] = {"offset_left", "offset_top", "offset_right", "offset_bottom"};
        for (int s = 0; s < 4; ++s) {
            if (property != SIDES[s]) continue;
            const Side side = static_cast<Side>(s);
            get = [c, side] { return TweenValue(static_cast<double>(c->offset(side))); };
            set = [c, side, num](const TweenValue& v) { c->set_offset(side, static_cast<float>(num(v))); };
            return true;
        }
        return false;
    }
    return true;
}

Tween::Tweener& Tween::tween_property(CanvasItem& target, const std::string& property, const TweenValue& final_value,
                                      double duration) {
    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
    if (!property_accessors(target, property, get, set)) {
        Log::warning("[Tween] Unknown property: " + property);
        // An interval of the same length stands in, so the steps after it keep their timing and
        // the caller still gets a tweener to chain calls on.
        return tween_interval(duration);
    }
    return tween_value(&target, std::move(get), std::move(set), final_value, duration);
}

// A null target is stored as id 0, which turns off the liveness check; get and set must then stay
// callable for as long as the tween runs. If either is empty, the tweener just waits for the
// duration.
Tween::Tweener& Tween::tween_value(const Object* target, std::function<TweenValue()> get,
                                   std::function<void(const TweenValue&)> set, const TweenValue& final_value,
                                   double duration) {
    auto t = std::make_unique<Tweener>();
    t->_kind = (get && set) ? Tweener::Kind::VALUE : Tweener::Kind::INTERVAL;
    t->_target = target ? target->object_id() : 0;
    t->_get = std::move(get);
    t->_set = std::move(set);
    t->_final = final_value;
    t->_duration = duration > 0.0 ? duration : 0.0;
    return _add(std::move(t));
}

Tween::Tweener& Tween::tween_method(const Object* target, std::function<void(double)> method, double from, double to,
                                    double duration) {
    auto t = std::make_unique<Tweener>();
    t->_kind = method ? Tweener::Kind::METHOD : Tweener::Kind::INTERVAL;
    t->_target = target ? target->object_id() : 0;
    t->_method = std::move(method);
    t->_method_from = from;
    t->_method_to = to;
    t->_duration = duration > 0.0 ? duration : 0.0;
    return _add(std::move(t));
}

Tween::Tweener& Tween::tween_interval(double seconds) {
    auto t = std::make_unique<Tweener>();
    t->_kind = Tweener::Kind::INTERVAL;
    t->_duration = seconds > 0.0 ? seconds : 0.0;
    return _add(std::move(t));
}

Tween::Tweener& Tween::tween_callback(const Object* target, std::function<void()> callback) {
    auto t = std::make_unique<Tweener>();
    // The duration stays 0, so a callback takes no time of its own, and an empty one becomes an
    // interval that ends as soon as any delay is over.
    t->_kind = callback ? Tweener::Kind::CALLBACK : Tweener::Kind::INTERVAL;
    t->_target = target ? target->object_id() : 0;
    t->_callback = std::move(callback);
    return _add(std::move(t));
}

// Holds for all tweeners added later, whereas parallel() affects the next one alone.
Tween& Tween::set_parallel(bool parallel) {
    _parallel_all = parallel;
    return *this;
}

Tween& Tween::parallel() {
    _join_next = true;
    return *this;
}

// Also switches off set_parallel, so later tweeners each get their own step again until it is
// called anew.
Tween& Tween::chain() {
    _join_next = false;
    _parallel_all = false;
    return *this;
}

Tween& Tween::set_trans(Trans trans) {
    _default_trans = trans;
    return *this;
}

Tween& Tween::set_ease(Ease e) {
    _default_ease = e;
    return *this;
}

// Sets a flag alone, so it can be called from a callback while advance() is looping; advance()
// tests it after every tweener.
void Tween::kill() { _killed = true; }

// One large delta can pass through several steps. With intervals of 1 and 2 seconds in a row, a
// delta of 1.5 ends the first, and the remaining 0.5 goes into the second.
bool Tween::advance(double delta) {
    if (!is_valid()) return false;
    if (!_owner) {
        _killed = true;
        return false;
    }
    double remaining = delta;
    while (_current < _steps.size()) {
        bool running = false;
        double leftover = remaining;
        // Indexes, not references: a callback may add tweeners (and steps) while this runs.
        for (size_t i = 0; i < _steps[_current].size(); ++i) {
            const double left = _steps[_current][i]->_step(remaining);
            // A setter, method or callback may have killed the tween or freed the owner, so this
            // is tested before the next tweener is touched.
            if (_killed || !_owner) {
                _killed = true;
                return false;
            }
            if (left < 0.0) {
                // The smallest remainder wins, because a step lasts as long as its slowest
                // tweener: lengths of 0.2 and 0.6 with a delta of 1 leave 0.8 and 0.4, and 0.4 is
                // carried on.
                running = true;
            } else if (left < leftover) {
                leftover = left;
            }
        }
        if (running) return true;
        remaining = leftover;
        ++_current;
    }
    // Set before the signal, so handlers already see is_valid() as false. A tween without steps
    // gets here on its first advance.
    _finished = true;
    finished.emit();
    return false;
}

}  // namespace eng
