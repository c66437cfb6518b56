// The run intro: a full-screen card for the started field with its opening numbers, over the loading of
// the first day behind its progress bar. The card stays up at least MIN_LOADING_MSEC from the start of
// the load; then it saves the tutorial day's state and calls its ready callback once. Queued for
// deletion (a route), the load stops and reports nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace lm {

class GameService;
class PaperProgressBar;

class RunIntroScreen : public eng::Control {
public:
    static constexpr int64_t MIN_LOADING_MSEC = 900;
    static constexpr int64_t ASSET_FRAME_BUDGET_MSEC = 8;
    static constexpr const char* LOADING_STATUS = "正 在 开 摊 …";
    static constexpr const char* READY_STATUS = "开摊";
    static constexpr float CARD_WIDTH = 540.0f;
    static constexpr float CARD_EDGE = 24.0f;
    static constexpr float BAR_HEIGHT = 16.0f;

    // The flavour line by field id.
    static std::string field_flavor(const std::string& field_id);

    // The card is laid out for a viewport `viewport_width` wide; `on_ready` runs once the day is ready.
    RunIntroScreen(float viewport_width, std::function<void()> on_ready);
    ~RunIntroScreen() override;
    const char* class_name() const override { return "RunIntroScreen"; }

    bool loading_active() const { return _loading_active; }
    PaperProgressBar* bar() const;

protected:
    void _ready() override;
    void _on_queued_for_deletion() override;

private:
    static GameService* _game();
    static std::unique_ptr<eng::Control> _stat_chip(const std::string& caption, const std::string& value,
                                                    const eng::Color& value_color);
    void _build_card(float viewport_width);
    static eng::Task<> _run_loading(eng::WeakRef<RunIntroScreen> self);
    bool _current() const;
    void _report(double progress, const std::string& message);
    void _stop_listening();

    std::function<void()> _on_ready;
    eng::WeakRef<PaperProgressBar> _bar;
    eng::WeakRef<eng::Label> _percent;
    eng::WeakRef<eng::Label> _status;
    bool _loading_started = false;
    bool _loading_active = false;
    eng::ConnectionId _progress_handler = 0;
};

}  // namespace lm
