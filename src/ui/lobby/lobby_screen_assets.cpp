// The lobby's pictures: class-level caches kept for the process, and their warm-up.
#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/texture_surface_cache.h"
#include "services/save_service.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/services/localization_service.h"

namespace lm {

namespace {

// How long a frame waits for the surfaces before it goes on.
constexpr std::chrono::milliseconds SURFACE_WAIT_SHARE{1};

// The path set and the picture map differ on purpose: a path in tried but not in pictures is a
// known miss, so a missing file is looked up once and then answered from memory.
struct SceneCache {
    std::map<std::string, eng::Texture> pictures;
    std::set<std::string> tried;
};

// Returned by reference, so callers fill the one shared instance and reset_asset_caches_for_tests
// can overwrite it in place.
SceneCache& scene_cache() {
    static SceneCache cache;
    return cache;
}

// One picture with its own tried flag.
struct Slot {
    eng::Texture picture;
    // Tells an empty picture that was never asked for from one whose file was absent.
    bool tried = false;
};

// The map is keyed by the characters of the path, not by the pointer. The first use of a path
// creates an untried Slot, and the reference stays valid while other paths are added, as std::map
// does not move its elements.
Slot& slot(const char* path) {
    static std::map<std::string, Slot> slots;
    return slots[path];
}

// An absent file gives an empty texture, which callers test as false.
eng::Texture load_if_present(const std::string& path) {
    return eng::FileSystem::resource_exists(path) ? eng::Texture::load(path) : eng::Texture();
}

eng::Texture scene_picture(const std::string& path) {
    SceneCache& cache = scene_cache();
    // insert reports true just for the first request of a path. The path is recorded before
    // loading, so an empty result is not retried either.
    if (cache.tried.insert(path).second) {
        eng::Texture picture = load_if_present(path);
        if (picture) cache.pictures[path] = picture;
    }
    const auto it = cache.pictures.find(path);
    return it == cache.pictures.end() ? eng::Texture() : it->second;
}

eng::Texture slot_picture(const char* path) {
    Slot& s = slot(path);
    if (!s.tried) {
        s.tried = true;
        s.picture = load_if_present(path);
    }
    return s.picture;
}

// Without a localization service the lobby uses its default language, zh_CN.
std::string current_locale() {
    const LocalizationService* l10n = eng::find_service<LocalizationService>();
    return l10n ? l10n->get_locale() : "zh_CN";
}

}  // namespace

// Maps a locale to one of three picture variants: "en_US" gives "en", "zh_Hant_HK" and "zh_TW"
// give "zh_TW", and "fr" falls back to "zh_CN".
std::string LobbyScreen::title_sign_locale_key(const std::string& locale) {
    std::string lower = locale;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string key = lower.rfind("en", 0) == 0 ? "en" : "zh_CN";
    // Runs after the prefix test and overrides its result, since a traditional Chinese locale
    // would otherwise keep "zh_CN".
    if (lower.find("hant") != std::string::npos || lower.rfind("zh_tw", 0) == 0) key = "zh_TW";
    return key;
}

std::string LobbyScreen::title_sign_path(const std::string& locale_key) {
    return "assets/ui/lobby_scene/localized/main_logo_" + locale_key + "_v2.png";
}

eng::Texture LobbyScreen::lobby_wall_background_texture() { return scene_picture(WALL_BACKGROUND_PATH); }
eng::Texture LobbyScreen::lobby_title_sign_texture() {
    // The locale is read on each call, so after a language change another path is asked for and
    // cached beside the earlier one.
    return scene_picture(title_sign_path(title_sign_locale_key(current_locale())));
}
eng::Texture LobbyScreen::lobby_level_board_texture() { return scene_picture(LEVEL_BOARD_PATH); }
eng::Texture LobbyScreen::sidebar_reward_icon_texture() { return slot_picture(SIDEBAR_REWARD_ICON_PATH); }
eng::Texture LobbyScreen::sidebar_guide_texture() { return slot_picture(SIDEBAR_GUIDE_PATH); }
eng::Texture LobbyScreen::daily_sign_icon_texture() { return slot_picture(DAILY_SIGN_ICON_PATH); }

void LobbyScreen::reset_asset_caches_for_tests() {
    scene_cache() = SceneCache();
    for (const char* path : {SIDEBAR_REWARD_ICON_PATH, SIDEBAR_GUIDE_PATH, DAILY_SIGN_ICON_PATH}) slot(path) = Slot();
}

namespace {

bool daily_sign_in_on() {
    const SaveService* saves = eng::find_service<SaveService>();
    return saves && saves->daily_login_enabled();
}

}  // namespace

// Lists the same pictures in the same order as the steps of preload_lobby_assets_async: five, or
// six with the daily sign-in on. Keep both lists in step.
std::vector<std::string> LobbyScreen::warm_up_picture_paths() {
    std::vector<std::string> paths = {WALL_BACKGROUND_PATH, title_sign_path(title_sign_locale_key(current_locale())),
                                      LEVEL_BOARD_PATH, SIDEBAR_REWARD_ICON_PATH};
    if (daily_sign_in_on()) paths.push_back(DAILY_SIGN_ICON_PATH);
    paths.push_back(SIDEBAR_GUIDE_PATH);
    return paths;
}

std::vector<eng::Texture> LobbyScreen::first_drawn_pictures() {
    std::vector<eng::Texture> pictures;
    for (const eng::Texture& picture : {lobby_wall_background_texture(), lobby_title_sign_texture(),
                                        settings_icon_texture(), lobby_level_board_texture()}) {
        if (picture) pictures.push_back(picture);
    }
    return pictures;
}

eng::Task<void> LobbyScreen::warm_first_drawn_surfaces_async() {
    // The image pointer keeps the pixels alive for the worker, and the version recorded here shows
    // later whether the texture was replaced during the wait.
    struct Source {
        eng::Texture picture;
        int64_t version;
        std::shared_ptr<const eng::Image> image;
    };
    std::vector<Source> sources;
    // A prefetched picture's surface is made where it was decoded: it is waited for, not made again.
    std::vector<eng::Texture> prefetched;
    for (const eng::Texture& picture : first_drawn_pictures()) {
        if (picture.has_converted_surface()) {
            prefetched.push_back(picture);
        } else {
            sources.push_back({picture, picture.version(), picture.image()});
        }
    }
    std::vector<std::shared_ptr<const eng::Image>> images;
    for (const Source& source : sources) images.push_back(source.image);
    // The worker gets copies of the image pointers and touches no texture. The explicit async
    // policy matters: a deferred task would never report ready to wait_for, and the loop below
    // would not end.
    std::future<std::vector<eng::SurfaceRef>> converting = std::async(std::launch::async, [images] {
        std::vector<eng::SurfaceRef> surfaces;
        // A null image still adds a null entry, which keeps surfaces and sources matched by index.
        for (const auto& image : images) surfaces.push_back(image ? eng::SurfaceConversion::to_surface(*image) : nullptr);
        return surfaces;
    });
    eng::Scheduler& scheduler = eng::Scheduler::main();
    const auto prefetch_pending = [&prefetched] {
        return std::any_of(prefetched.begin(), prefetched.end(), [](const eng::Texture& picture) {
            return picture.has_converted_surface() && !picture.converted_surface_ready();
        });
    };
    // Each pass blocks for at most the wait share and then gives the frame back. If the
    // scheduler's loop is not running there is no next frame to wait for, so the loop is skipped
    // and get() below blocks until the worker is done.
    while (scheduler.loop_running() &&
           (converting.wait_for(SURFACE_WAIT_SHARE) != std::future_status::ready || prefetch_pending()))
        co_await scheduler.next_frame();
    eng::TextureSurfaceCache& cache = eng::TextureSurfaceCache::shared();
    const std::vector<eng::SurfaceRef> surfaces = converting.get();
    for (size_t i = 0; i < sources.size() && i < surfaces.size(); ++i) {
        if (surfaces[i] && sources[i].picture.version() == sources[i].version) cache.put(sources[i].picture, surfaces[i]);
    }
    // The cache takes a made surface without converting; a picture replaced meanwhile is left to its draw.
    for (const eng::Texture& picture : prefetched) {
        if (picture.converted_surface_ready()) cache.surface(picture);
    }
}

std::vector<int> LobbyScreen::warm_up_font_sizes() {
    return {18, 20, 22, 28, 13, 34, 19, 11, 15, 24, 29, 38, 27, 26, 36, 30};
}

eng::Task<void> LobbyScreen::preload_lobby_assets_async(int64_t frame_budget_msec, WarmupProgress progress) {
    const bool daily = daily_sign_in_on();
    const int64_t total = daily ? 6 : 5;
    // Plain function pointers suffice because the picture getters are static.
    struct Step {
        eng::Texture (*fetch)();
        const char* label;
    };
    std::vector<Step> steps = {
        {&LobbyScreen::lobby_wall_background_texture, "预热主界面背景"},
        {&LobbyScreen::lobby_title_sign_texture, "预热主标题牌"},
        {&LobbyScreen::lobby_level_board_texture, "预热关卡信息板"},
        {&LobbyScreen::sidebar_reward_icon_texture, "预热侧边栏奖励图"},
    };
    if (daily) steps.push_back({&LobbyScreen::daily_sign_icon_texture, "预热签到图"});
    steps.push_back({&LobbyScreen::sidebar_guide_texture, "预热侧边栏引导图"});

    eng::Scheduler& scheduler = eng::Scheduler::main();
    int64_t started_usec = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        // The returned texture is dropped; the call matters because it fills the cache.
        steps[i].fetch();
        const int64_t done = static_cast<int64_t>(i) + 1;
        if (progress) progress(done, total, steps[i].label);
        // The loading of the first step is not counted.
        if (i == 0) started_usec = eng::Clock::ticks_usec();
        // The last step returns without spending another frame.
        if (done == total) break;
        if ((eng::Clock::ticks_usec() - started_usec) / 1000 >= frame_budget_msec) co_await scheduler.next_frame();
    }
}

}  // namespace lm
