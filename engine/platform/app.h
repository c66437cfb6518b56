// The application: starts SDL, opens the window (or none with --headless), the audio server and the
// scene tree, and runs the frame loop. One frame: input (SDL events translated and routed at once) ->
// the tree's frame (process, coroutines, deferred calls, deletions, layout, render targets) -> the tree
// drawn into an image (ScreenRenderer) when something changed -> present. Between frames it sleeps to
// the frame rate, waking early for input when the frame changed nothing. A close request reaches the
// scene first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/image.h"
#include "engine/core/signal.h"
#include "engine/platform/content_scale.h"
#include "engine/platform/input_translator.h"
#include "engine/platform/window.h"

namespace eng {

class AudioServer;
class SceneTree;
class ScreenRenderer;

struct AppOptions {
    std::string title = "Lumatra";
    // The window's size, or with headless the pixel size frames are drawn at.
    Size2i window_size{1280, 720};
    Size2i min_window_size;  // none when 0
    bool borderless = false;
    // No window at all; frames draw into memory at window_size.
    bool headless = false;
    bool audio = true;
    Color clear_color{0.0, 0.0, 0.0, 1.0};
};

class App {
public:
    static constexpr int FRAME_RATE = 60;

    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The most recently made app that still exists (nullptr when none).
    static App* current();

    // SDL, the window, audio and the text measurer. False (logged) when SDL or the window fails.
    bool start();
    // Frames until quit(); answers the exit code.
    int run();
    // One frame without waiting. True when it handled input or drew something.
    bool iterate();

    // Ends the loop after the current frame.
    void quit(int exit_code = 0);
    bool is_quitting() const { return _quitting; }
    int exit_code() const { return _exit_code; }

    // Close requests (the window's close button, SIGINT/SIGTERM/SIGHUP) emit quit_requested once per frame;
    // then, with auto-accept on (the default), the app quits. A screen that wants to confirm turns
    // auto-accept off and calls quit() itself.
    Signal<> quit_requested;
    void set_auto_accept_quit(bool on) { _auto_accept_quit = on; }
    bool auto_accept_quit() const { return _auto_accept_quit; }
    // The same path as a close request from the window.
    void request_quit() { _close_asked = true; }

    SceneTree& tree() { return *_tree; }
    Window* window() const { return _window.get(); }
    // Resizes the window, or the headless frame; the layout follows at the next frame.
    void resize(Size2i size);
    AudioServer* audio() const { return _audio.get(); }
    // --headless, or SDL's dummy/offscreen video driver.
    bool is_headless() const;
    const ContentScale& content_scale() const { return _scale; }

    uint64_t frame_count() const { return _frames; }
    uint64_t drawn_frame_count() const { return _drawn_frames; }
    // The last drawn frame in output pixels (straight-alpha RGBA8).
    Image frame_image() const;

private:
    void _poll_events();
    void _update_scale();
    void _sync_text_input();
    bool _draw();

    AppOptions _options;
    Size2i _headless_size;
    bool _started = false;
    uint32_t _sdl_flags = 0;
    std::unique_ptr<Window> _window;
    std::unique_ptr<AudioServer> _audio;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<ScreenRenderer> _renderer;
    ContentScale _scale;
    bool _scale_known = false;
    InputTranslator _translator;
    bool _force_redraw = false;
    bool _exposed = false;
    bool _close_asked = false;
    bool _auto_accept_quit = true;
    bool _quitting = false;
    int _exit_code = 0;
    bool _had_input = false;
    uint64_t _frames = 0;
    uint64_t _drawn_frames = 0;
};

}  // namespace eng
