#include "engine/platform/app.h"

#include <SDL.h>
#include <cairo.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scheduler.h"
#include "engine/platform/audio_server.h"
#include "engine/platform/os.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"

namespace eng {

namespace {

std::vector<App*>& live_apps() {
    static std::vector<App*> apps;
    return apps;
}

}  // namespace

App::App(AppOptions options)
    : _options(std::move(options)), _headless_size(_options.window_size), _tree(std::make_unique<SceneTree>()),
      _renderer(std::make_unique<ScreenRenderer>(*_tree)) {
    _renderer->set_background(_options.clear_color);
    live_apps().push_back(this);
}

App::~App() {
    auto& apps = live_apps();
    apps.erase(std::remove(apps.begin(), apps.end(), this), apps.end());
    // The scene first: its nodes may still hold players and look at the window while they leave.
    _renderer.reset();
    _tree.reset();
    Scheduler::main().set_loop_running(false);
    _audio.reset();
    _window.reset();
    if (_sdl_flags) SDL_QuitSubSystem(_sdl_flags);
}

namespace {

// A hang-up (the terminal closed, a session logging out) asks to close as SIGTERM does; SDL turns only
// SIGINT and SIGTERM into its quit event.
volatile sig_atomic_t g_hangup = 0;

void on_hangup(int) { g_hangup = 1; }

void install_hangup_handler() {
    struct sigaction action {};
    action.sa_handler = on_hangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

App* App::current() {
    auto& apps = live_apps();
    return apps.empty() ? nullptr : apps.back();
}

bool App::is_headless() const { return _options.headless || OS::is_headless(); }

bool App::start() {
    if (_started) return true;
    // One kind of event per contact: no touches made from the mouse, no mouse made from touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Events also run headless, so SIGINT/SIGTERM (and SIGHUP, below) still arrive as a close request.
    const uint32_t flags = SDL_INIT_EVENTS | (_options.headless ? 0u : static_cast<uint32_t>(SDL_INIT_VIDEO));
    if (SDL_InitSubSystem(flags) != 0) {
        Log::error(Log::format("[App] Could not start SDL: %s", SDL_GetError()));
        return false;
    }
    _sdl_flags = flags;
    install_hangup_handler();
    if (!_options.headless) {
        _window = Window::open(_options.title, _options.window_size, _options.min_window_size, _options.borderless);
        if (!_window) return false;
    }
    if (_options.audio) _audio = std::make_unique<AudioServer>(is_headless());
    PangoTextMeasure::install();
    _started = true;
    _update_scale();
    _tree->scheduler().set_loop_running(true);
    return true;
}

void App::quit(int exit_code) {
    _quitting = true;
    _exit_code = exit_code;
}

int App::run() {
    if (!start()) return 1;
    Log::print(Log::format("[App] Running (%s)", OS::display_server_name().c_str()));
    using steady = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(1000000 / FRAME_RATE);
    while (!_quitting) {
        const auto frame_start = steady::now();
        const bool active = iterate();
        if (_quitting) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(frame_start + frame - steady::now());
        if (left.count() <= 0) continue;
        if (active) {
            SDL_Delay(static_cast<uint32_t>(left.count()));
        } else {
            // Nothing changed: sleep, but wake as soon as input arrives.
            SDL_WaitEventTimeout(nullptr, static_cast<int>(left.count()));
        }
    }
    Log::print(Log::format("[App] Quit after %llu frames", static_cast<unsigned long long>(_frames)));
    return _exit_code;
}

bool App::iterate() {
    if (!_started && !start()) return false;
    _had_input = false;
    _poll_events();
    if (_close_asked) {
        _close_asked = false;
        quit_requested.emit();
        if (_auto_accept_quit) quit(_exit_code);
    }
    _update_scale();
    _sync_text_input();
    _tree->run_frame();
    ++_frames;
    if (_window) _window->set_cursor_shape(_tree->input().cursor_shape());
    const bool drew = _draw();
    if (_window) {
        if (drew) {
            cairo_surface_t* s = _renderer->surface();
            _window->present(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s)),
                             cairo_image_surface_get_stride(s), cairo_image_surface_get_width(s),
                             cairo_image_surface_get_height(s), _renderer->last_damage());
        } else if (_exposed) {
            _window->represent();
        }
    }
    _exposed = false;
    return drew || _had_input;
}

void App::_poll_events() {
    if (g_hangup) {
        g_hangup = 0;
        _close_asked = true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: _close_asked = true; break;
            case SDL_WINDOWEVENT:
                if (_window && event.window.windowID != _window->id()) break;
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: _close_asked = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: _tree->notify_focus_lost(); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: _update_scale(); break;
                    case SDL_WINDOWEVENT_EXPOSED: _exposed = true; break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The texture lost its pixels: upload a whole frame again.
                if (_window) _window->discard_texture();
                _force_redraw = true;
                break;
            default:
                for (const InputEvent& e : _translator.translate(event, _scale)) {
                    _had_input = true;
                    _tree->push_input(e);
                }
                break;
        }
    }
}

void App::_sync_text_input() {
    if (!_window) return;
    // Text input (and an on-screen keyboard where there is one) only while a text field has the focus.
    const bool want = _tree->input().wants_text_input();
    if (want == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (want) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void App::resize(Size2i size) {
    if (size.width <= 0 || size.height <= 0) return;
    if (_window) {
        _window->set_size(size);
    } else {
        _headless_size = size;
    }
}

void App::_update_scale() {
    // Headless: the frame size as if it were a window of that size at one pixel per point.
    ContentScale scale = ContentScale::fit(_headless_size.width, _headless_size.height, _headless_size.width,
                                           _headless_size.height);
    if (_window) {
        const Size2i size = _window->size();
        const Size2i pixels = _window->pixel_size();
        // A minimised window reports nothing useful; keep the last layout.
        if (size.width <= 0 || size.height <= 0 || pixels.width <= 0 || pixels.height <= 0) return;
        scale = ContentScale::fit(size.width, size.height, pixels.width, pixels.height);
    }
    if (_scale_known && scale == _scale) return;
    _scale = scale;
    _scale_known = true;
    _renderer->set_output(static_cast<int>(scale.pixel_size().x), static_cast<int>(scale.pixel_size().y),
                          scale.scale());
    _tree->set_viewport(scale.viewport(), scale.scale());
}

bool App::_draw() {
    if (!_scale_known) return false;
    if (_window && _window->is_minimized()) return false;
    const bool drew = _renderer->render(_force_redraw);
    _force_redraw = false;
    if (drew) ++_drawn_frames;
    return drew;
}

Image App::frame_image() const { return _renderer->image(); }

}  // namespace eng
