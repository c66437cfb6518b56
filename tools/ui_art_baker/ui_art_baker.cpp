// Writes the interface pictures (currency, item pictures, tool icons, the tutorial's pointing hand) from
// the same drawing code the game's icons use, the roster characters' portraits and standing figures and the
// lobby's wall, clipboard, title signs and the pictures of its side entries, and checks that the shipped
// files still match their drawing.
// Usage: ui_art_baker [--out DIR] | ui_art_baker --check [DIR]. DIR defaults to the resource root; the
// pictures go to their paths below it. Prints a JSON summary; exit 0 done, 1 failed or differing, 2 bad
// arguments.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "character_art/character_art.h"
#include "lobby_art/lobby_art.h"
#include "sidebar_art/sidebar_art.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "ui/visual/ui_art.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGS = 2;

std::vector<lm::UiArt::Picture> all_pictures() {
    std::vector<lm::UiArt::Picture> out = lm::UiArt::pictures();
    for (lm::UiArt::Picture& picture : lm::CharacterArt::pictures()) out.push_back(std::move(picture));
    for (lm::UiArt::Picture& picture : lm::LobbyArt::pictures()) out.push_back(std::move(picture));
    for (lm::UiArt::Picture& picture : lm::SidebarArt::pictures()) out.push_back(std::move(picture));
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: ui_art_baker [--out DIR] | ui_art_baker --check [DIR]\n");
    return EXIT_BAD_ARGS;
}

int bake(const std::string& root) {
    eng::Json written = eng::Json::array();
    eng::Json unchanged = eng::Json::array();
    for (const lm::UiArt::Picture& picture : all_pictures()) {
        const std::string path = eng::FileSystem::join(root, picture.path);
        const std::vector<uint8_t> bytes = lm::UiArt::encode(picture);
        if (bytes.empty()) {
            std::fprintf(stderr, "ui_art_baker: could not draw %s\n", picture.path.c_str());
            return EXIT_FAILED;
        }
        const auto old = eng::FileSystem::read_bytes(path);
        if (old && *old == bytes) {
            unchanged.push_back(picture.path);
            continue;
        }
        if (!eng::FileSystem::make_dirs(eng::FileSystem::parent_dir(path)) ||
            !eng::FileSystem::atomic_write(path, std::string(bytes.begin(), bytes.end()))) {
            std::fprintf(stderr, "ui_art_baker: could not write %s\n", path.c_str());
            return EXIT_FAILED;
        }
        // Generated art: the baker can always make the old picture again, so keep no copy.
        eng::FileSystem::remove_file(path + ".bak");
        written.push_back(picture.path);
    }
    eng::Json summary = eng::Json::object();
    summary["root"] = root;
    summary["written"] = written;
    summary["unchanged"] = unchanged;
    std::printf("%s\n", summary.dump(2).c_str());
    return EXIT_OK;
}

int check(const std::string& root) {
    eng::Json differing = eng::Json::array();
    int matching = 0;
    for (const lm::UiArt::Picture& picture : all_pictures()) {
        const auto shipped = eng::FileSystem::read_bytes(eng::FileSystem::join(root, picture.path));
        if (shipped && *shipped == lm::UiArt::encode(picture)) {
            ++matching;
        } else {
            differing.push_back(picture.path);
        }
    }
    eng::Json summary = eng::Json::object();
    summary["root"] = root;
    summary["matching"] = matching;
    summary["differing"] = differing;
    std::printf("%s\n", summary.dump(2).c_str());
    if (!differing.empty()) {
        std::fprintf(stderr, "ui_art_baker: %zu picture(s) differ from their drawing; run ui_art_baker to re-bake\n",
                     differing.size());
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::set_all_to_stderr(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string root = eng::FileSystem::resource_root();
    if (args.empty()) return bake(root);
    if (args[0] == "--check") {
        if (args.size() > 2) return usage();
        if (args.size() == 2) root = args[1];
        return check(root);
    }
    if (args[0] == "--out") {
        if (args.size() != 2 || args[1].empty()) return usage();
        return bake(args[1]);
    }
    return usage();
}
