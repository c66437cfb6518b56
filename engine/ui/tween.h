// An animation owned by a node: steps run one after another, the tweeners inside a step run together.
// Tweeners change a value over time (property, any getter/setter pair, or a method fed 0..1 style values),
// wait, or call back. Made by SceneTree::create_tween, advanced in the process step, killed when its owner
// is freed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vec2f.h"
#include "engine/core/weak_ref.h"

namespace eng {

class Node;
class CanvasItem;

using TweenValue = std::variant<double, Vec2f, Color>;

class Tween {
public:
    enum class Trans { LINEAR, SINE, QUAD, BACK };
    enum class Ease { IN, OUT, IN_OUT, OUT_IN };

    // Eased progress for t in 0..1.
    static double ease(double t, Trans trans, Ease ease);
    static TweenValue interpolate(const TweenValue& from, const TweenValue& to, double weight);

    class Tweener {
    public:
        Tweener& set_delay(double seconds);
        Tweener& set_trans(Trans trans);
        Tweener& set_ease(Ease ease);
        // Value tweeners: start from this value instead of the one found when the tweener starts.
        Tweener& from(const TweenValue& value);
        // Value tweeners: the final value is added to the starting one.
        Tweener& as_relative();

    private:
        friend class Tween;
        enum class Kind { VALUE, METHOD, INTERVAL, CALLBACK };

        // Advances by delta; answers the time left over once finished, or a negative value while running.
        double _step(double delta);
        void _apply(double weight);

        Kind _kind = Kind::INTERVAL;
        ObjectId _target = 0;  // 0: no target to outlive
        std::function<TweenValue()> _get;
        std::function<void(const TweenValue&)> _set;
        std::function<void(double)> _method;
        std::function<void()> _callback;
        TweenValue _final;
        TweenValue _initial;
        std::optional<TweenValue> _from;
        bool _relative = false;
        double _method_from = 0.0;
        double _method_to = 0.0;
        double _duration = 0.0;
        double _delay = 0.0;
        double _elapsed = 0.0;
        bool _begun = false;
        bool _done = false;
        Trans _trans = Trans::LINEAR;
        Ease _ease = Ease::IN_OUT;
    };

    explicit Tween(Node& owner);

    // Building. New tweeners join a new step unless the tween is parallel or parallel() was called just
    // before; chain() makes the next one start a new step again.
    Tweener& tween_property(CanvasItem& target, const std::string& property, const TweenValue& final_value,
                            double duration);
    Tweener& tween_value(const Object* target, std::function<TweenValue()> get,
                         std::function<void(const TweenValue&)> set, const TweenValue& final_value, double duration);
    Tweener& tween_method(const Object* target, std::function<void(double)> method, double from, double to,
                          double duration);
    Tweener& tween_interval(double seconds);
    Tweener& tween_callback(const Object* target, std::function<void()> callback);

    Tween& set_parallel(bool parallel = true);
    Tween& parallel();
    Tween& chain();
    // Defaults for tweeners made afterwards.
    Tween& set_trans(Trans trans);
    Tween& set_ease(Ease ease);

    // Stops for good; finished is not emitted.
    void kill();
    bool is_valid() const { return !_killed && !_finished; }
    bool is_running() const { return is_valid(); }
    Signal<> finished;

    // The process step: advances by delta seconds. Answers false once the tween has finished or was killed.
    bool advance(double delta);
    Node* owner() const;

    // A named property of a canvas item or control: position, position:x, position:y, size, scale,
    // rotation, rotation_degrees, pivot_offset, modulate, modulate:a, self_modulate, self_modulate:a,
    // custom_minimum_size, offset_left, offset_top, offset_right, offset_bottom. False when unknown.
    static bool property_accessors(CanvasItem& target, const std::string& property,
                                   std::function<TweenValue()>& get, std::function<void(const TweenValue&)>& set);

private:
    Tweener& _add(std::unique_ptr<Tweener> tweener);

    WeakRef<Node> _owner;
    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    size_t _current = 0;
    bool _parallel_all = false;
    bool _join_next = false;
    Trans _default_trans = Trans::LINEAR;
    Ease _default_ease = Ease::IN_OUT;
    bool _killed = false;
    bool _finished = false;
};

}  // namespace eng
