// The one notification hub of the game: the run, the phase, a balance or a stone changed, a toast is to
// be shown, a collector bid arrived, a run ended. Every publish delivers its signal at once, to every
// listener in connection order, before it returns; a listener may publish again (that delivery also
// completes at once). Registered as "EventBus".
#pragma once

#include <cstdint>
#include <string>

#include "data/stone_data.h"
#include "engine/core/service_registry.h"
#include "engine/core/signal.h"

namespace lm {

class EventBus : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "EventBus";

    // Signals in declaration order. Stones are passed by identity; the run state owns them.
    eng::Signal<> run_changed;
    eng::Signal<int64_t> phase_changed;  // a Phase value
    eng::Signal<int64_t> cash_changed;   // the new run cash
    eng::Signal<int64_t> diamonds_changed;
    eng::Signal<int64_t> permanent_gold_changed;
    eng::Signal<StoneData*> stone_changed;
    eng::Signal<const std::string&> toast_requested;
    eng::Signal<int64_t, StoneData*> bid_offered;  // price, stone
    eng::Signal<int64_t> run_finished;             // final score

    void publish_run_changed() { run_changed.emit(); }
    void publish_phase_changed(int64_t phase) { phase_changed.emit(phase); }
    void publish_cash_changed(int64_t cash) { cash_changed.emit(cash); }
    void publish_diamonds_changed(int64_t diamonds) { diamonds_changed.emit(diamonds); }
    void publish_permanent_gold_changed(int64_t gold) { permanent_gold_changed.emit(gold); }
    void publish_stone_changed(StoneData* stone) { stone_changed.emit(stone); }
    void publish_toast(const std::string& text) { toast_requested.emit(text); }
    void publish_bid(int64_t price, StoneData* stone) { bid_offered.emit(price, stone); }
    void publish_run_finished(int64_t score) { run_finished.emit(score); }
};

}  // namespace lm
