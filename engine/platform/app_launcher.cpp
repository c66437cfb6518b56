#include "engine/platform/app_launcher.h"

#include <cstdio>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/file_system.h"
#include "engine/platform/os.h"
#include "engine/platform/ui_script_runner.h"
#include "engine/ui/font_library.h"

namespace eng {

int AppLauncher::main(const std::vector<std::string>& args) const {
    // Screens first shown are timed from here, the launch.
    FrameTimeLog frame_log;
    LaunchOptions options;
    std::string error;
    if (!LaunchOptions::parse(args, options, error)) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", program.c_str(), error.c_str(), program.c_str());
        return UiScriptRunner::EXIT_BAD_SCRIPT;
    }
    if (options.help) {
        std::fputs(LaunchOptions::usage(program).c_str(), stdout);
        return 0;
    }
    OS::set_cmdline_args(args);
#if defined(__GLIBC__)
    // Pictures of a megabyte or more come and go all run long: they are mapped and given back whole. By
    // default the allocator raises this threshold after each such free and keeps them in its heap,
    // which then only grows.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // The fonts load while the app and its services start.
    FontLibrary::start_warm_up();
    if (options.user_dir) {
        if (!FileSystem::make_dirs(*options.user_dir)) {
            std::fprintf(stderr, "%s: cannot create the user folder %s\n", program.c_str(), options.user_dir->c_str());
            return UiScriptRunner::EXIT_BAD_SCRIPT;
        }
        FileSystem::set_user_data_dir(*options.user_dir);
    }
    // A script is read and checked whole before the app starts, so a bad one runs nothing.
    std::optional<UiScript> script;
    if (options.script) {
        const std::optional<std::string> text = FileSystem::read_file(*options.script, 16ull << 20);
        if (!text) {
            std::fprintf(stderr, "%s: cannot read the script\n", options.script->c_str());
            return UiScriptRunner::EXIT_BAD_SCRIPT;
        }
        UiScript::Error parse_error;
        script = UiScript::parse(*text, probes ? probes() : UiScriptProbes{}, parse_error);
        if (!script) {
            std::fprintf(stderr, "%s:%d: %s\n", options.script->c_str(), parse_error.line, parse_error.message.c_str());
            return UiScriptRunner::EXIT_BAD_SCRIPT;
        }
    }
    AppOptions app_options = app;
    app_options.headless = options.headless;
    if (options.size) app_options.window_size = *options.size;
    // A script lays out exactly at its size, also below the size a player may shrink the window to.
    if (script) app_options.min_window_size = Size2i{};
    App application(app_options);
    if (!application.start()) return 1;
    if (build) build(application, options);
    int code = 0;
    if (!script) {
        code = application.run();
    } else {
        UiScriptRunner runner(application, probes ? probes() : UiScriptProbes{});
        runner.set_shots_dir(options.shots_dir.value_or(""));
        if (options.frame_log) runner.set_frame_log(&frame_log);
        code = runner.run(*script, *options.script);
    }
    if (before_exit) before_exit(application);
    if (options.frame_log) {
        std::string failure;
        if (!FileSystem::atomic_write(*options.frame_log, frame_log.text(), &failure)) {
            std::fprintf(stderr, "%s: cannot write the frame log %s: %s\n", program.c_str(), options.frame_log->c_str(),
                         failure.c_str());
            return UiScriptRunner::EXIT_FAILED;
        }
    }
    return code;
}

}  // namespace eng
