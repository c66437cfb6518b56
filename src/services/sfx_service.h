// The sound-effect service as the run controller and the screens ask for it: one call per named sound
// event, the scratch loop, and the warm-up that loads every sound once. The presentation layer
// implements it and registers it as "SfxService"; with none registered nothing sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/service_registry.h"
#include "engine/core/task.h"

namespace lm {

class SfxService : public eng::Service {
public:
    static constexpr const char* SERVICE_NAME = "SfxService";
    // (done, total, label) after each loaded sound.
    using WarmupProgress = std::function<void(int64_t done, int64_t total, const std::string& label)>;

    // One-shot sound events; each does nothing while sound is switched off.
    virtual void play_talk() = 0;             // "talk"
    virtual void play_cut_stone() = 0;        // "cut_stone"
    virtual void play_get_stone() = 0;        // "get_stone"
    virtual void play_click_stone() = 0;      // "click_stone"
    virtual void play_set_stone() = 0;        // "set_stone"
    virtual void play_start_game() = 0;       // "start_game"
    virtual void play_open_store() = 0;       // "open_store"
    virtual void play_close_store() = 0;      // "close_store"
    virtual void play_blueprint_click() = 0;  // "blueprint_click"
    virtual void play_blueprint_close() = 0;  // "blueprint_close"
    virtual void play_pay() = 0;              // "pay"
    virtual void play_income() = 0;           // "income"

    // The looping "machine_working_loop" on the one loop player: started unless it already plays,
    // stopped if it plays.
    virtual void play_scratch_started() = 0;
    virtual void stop_scratch_loop() = 0;

    // Loads every configured sound once, reporting (done, total, "预热音效") after each and yielding a
    // frame whenever the budget is spent.
    virtual eng::Task<> preload_all_sfx_async(int64_t frame_budget_msec = 8, WarmupProgress progress = {}) = 0;
};

}  // namespace lm
