// The screen the game opens with: the emblem and title over the cutting mat, a status line and a
// progress bar that creeps on its own. It runs the content pack loader (loading the main menu's font
// sizes meanwhile), then the lobby's picture warm-up and the making of the menu's picture surfaces, and
// then hands the window to the main screen through the opener it was given, freeing itself. When the content cannot be prepared, or the main screen cannot be opened, it shows why and a
// retry button that starts the whole preparation again.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace lm {

class ContentPackLoader;
class PlatformEnvironment;

class LumatraLoadingScreen : public eng::Control {
public:
    static constexpr const char* TITLE = "z o z a";
    static constexpr const char* SUBTITLE = "第一关体验版";
    static constexpr const char* FIRST_STATUS = "正 在 摆 好 摊 位 …";
    static constexpr const char* WARMING_STATUS = "预热大堂";
    static constexpr const char* ENTERING_STATUS = "开摊";
    static constexpr const char* OPEN_FAILED_MESSAGE = "资源打开失败";
    static constexpr double IDLE_CREEP_MSEC = 2400.0;
    static constexpr double IDLE_CREEP_LIMIT = 0.72;
    static constexpr double EASING = 0.14;
    static constexpr int64_t WARMUP_FRAME_BUDGET_MSEC = 8;
    // Font sizes of the main menu loaded per frame while the content is prepared.
    static constexpr size_t FONT_SIZES_PER_FRAME = 3;

    // Puts the main screen in the window; false when it could not (the error is the opener's to log).
    using MainSceneOpener = std::function<bool(std::string* error)>;

    // Shows a main screen the opener put in hidden: it is built behind this screen in the frame it is
    // opened and shown from the next, when this screen goes.
    using MainSceneShower = std::function<void()>;

    LumatraLoadingScreen(PlatformEnvironment& environment, MainSceneOpener open_main_scene);
    void set_main_scene_shower(MainSceneShower show) { _show_main_scene = std::move(show); }
    const char* class_name() const override { return "LumatraLoadingScreen"; }

    // For tests and the scripts' probes.
    double target_progress() const { return _target; }
    double displayed_progress() const { return _displayed; }
    bool has_failed() const { return _failed; }
    const std::string& status_text() const;
    std::string percent_text() const;
    bool retry_visible() const;
    // Starts a new attempt (the retry button's action).
    void retry() { _start_attempt(); }

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void _build();
    void _start_attempt();
    void _on_progress(double fraction, const std::string& text);
    void _on_failed(const std::string& message);
    void _on_content_ready();
    eng::Task<void> _warm_and_enter(int64_t attempt);
    void _show_failure(const std::string& message);
    void _set_status(const std::string& text);
    void _warm_next_font_sizes();
    bool _fonts_warmed_all() const { return _fonts_warmed >= _font_sizes.size(); }

    PlatformEnvironment& _env;
    MainSceneOpener _open_main_scene;
    MainSceneShower _show_main_scene;
    eng::WeakRef<eng::Control> _bar_fill;
    eng::WeakRef<eng::Label> _status;
    eng::WeakRef<eng::Label> _percent;
    eng::WeakRef<eng::Button> _retry;
    eng::WeakRef<ContentPackLoader> _loader;
    double _target = 0.0;
    double _displayed = 0.0;
    int64_t _start_msec = 0;
    bool _failed = false;
    bool _built = false;
    int64_t _attempt = 0;
    std::vector<int> _font_sizes;
    size_t _fonts_warmed = 0;
    bool _first_frame_passed = false;
    eng::Task<void> _entering;
};

}  // namespace lm
