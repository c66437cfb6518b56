// lumatra-tool: offline jobs and inspection verbs. Results go to stdout, logs to stderr.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "tool_verbs.h"

namespace {

// Verbs come out in name order, because the registry is a std::map. The width of 40 only pads, so
// a longer usage line pushes its summary right and is not cut.
void print_help() {
    std::printf("usage: lumatra-tool [--data-root DIR] [--user-dir DIR] VERB [ARGS]\n\n");
    std::printf("options (before the verb):\n");
    std::printf("  --data-root DIR   read config/, data/, assets/ and localization/ from DIR\n");
    std::printf("  --user-dir DIR    use DIR as the user data folder\n");
    std::printf("  --help            this text\n\nverbs:\n");
    for (const auto& [name, verb] : tool::ToolVerbs::all()) {
        std::printf("  %-40s %s\n", verb.usage.c_str(), verb.summary.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any work, so that log lines cannot mix with results that a caller parses from
    // stdout.
    eng::Log::set_all_to_stderr(true);
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    // Only "--" words ahead of the verb belong to the tool itself. In `--user-dir U bake --check`,
    // i moves from 0 to 2, "bake" becomes the verb and "--check" is left for it.
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        const std::string& opt = args[i];
        if (opt == "--help" || opt == "-h") {
            print_help();
            return tool::EXIT_OK;
        }
        if (opt == "--data-root" || opt == "--user-dir") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "lumatra-tool: %s needs a folder\n", opt.c_str());
                return tool::EXIT_BAD_ARGS;
            }
            const std::string& dir = args[i + 1];
            if (opt == "--data-root") {
                // The data root is only read from, so it must already exist, whereas the user
                // folder below is created on demand.
                if (!eng::FileSystem::is_directory(dir)) {
                    std::fprintf(stderr, "lumatra-tool: data root %s is not a folder\n", dir.c_str());
                    return tool::EXIT_BAD_ARGS;
                }
                eng::FileSystem::set_resource_root(dir);
            } else {
                if (!eng::FileSystem::make_dirs(dir)) {
                    std::fprintf(stderr, "lumatra-tool: cannot create user folder %s\n", dir.c_str());
                    return tool::EXIT_BAD_ARGS;
                }
                eng::FileSystem::set_user_data_dir(dir);
            }
            i += 2;
            continue;
        }
        std::fprintf(stderr, "lumatra-tool: unknown option %s\n", opt.c_str());
        return tool::EXIT_BAD_ARGS;
    }
    // Without a verb the help still appears, but the exit code reports bad arguments, unlike
    // --help.
    if (i >= args.size()) {
        print_help();
        return tool::EXIT_BAD_ARGS;
    }
    auto& verbs = tool::ToolVerbs::all();
    auto it = verbs.find(args[i]);
    if (it == verbs.end()) {
        std::fprintf(stderr, "lumatra-tool: unknown verb %s (see --help)\n", args[i].c_str());
        return tool::EXIT_BAD_ARGS;
    }
    // The extra 1 skips the verb word. When the verb is the last word, the range is empty and the
    // verb gets no arguments.
    std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
    return it->second.run(rest);
}
