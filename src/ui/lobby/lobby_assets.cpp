/*
 * Serves the lobby's pictures from one cache shared by the whole process. Each texture getter
 * settles on a path and hands it to _cached, which probes the disk on a path's first request and
 * answers from memory afterwards. The title sign's path is worked out anew at every call, so after
 * a locale change the next request reaches another cache entry.
 */
#include "ui/lobby/lobby_assets.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "engine/core/file_system.h"
#include "ui/services/localization_service.h"

namespace lm {

namespace {

struct SceneCache {
    std::map<std::string, eng::Texture> pictures;
    std::set<std::string> tried;
};

SceneCache& scene_cache() {
    static SceneCache cache;
    return cache;
}

}  // namespace

eng::Texture LobbyAssets::_cached(const std::string& path) {
    SceneCache& cache = scene_cache();
    // A path is marked as tried before the load, so a file that exists but fails to load also
    // yields a null texture until reset_for_tests.
    if (cache.tried.insert(path).second && eng::FileSystem::resource_exists(path)) {
        eng::Texture picture = eng::Texture::load(path);
        if (picture) cache.pictures[path] = picture;
    }
    const auto it = cache.pictures.find(path);
    return it == cache.pictures.end() ? eng::Texture() : it->second;
}

eng::Texture LobbyAssets::lobby_wall_background_texture() { return _cached(WALL_BACKGROUND_PATH); }

eng::Texture LobbyAssets::lobby_level_board_texture() { return _cached(LEVEL_BOARD_PATH); }

eng::Texture LobbyAssets::lobby_title_sign_texture() {
    const LocalizationService* l10n = LocalizationService::find();
    return _cached(title_sign_path(title_sign_locale_key(l10n ? l10n->get_locale() : std::string())));
}

std::string LobbyAssets::title_sign_locale_key(const std::string& locale) {
    std::string lower = locale;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string key = lower.rfind("en", 0) == 0 ? "en" : "zh_CN";
    // Tested last so that it overrides the default: "zh_Hant_HK" gives zh_TW through "hant", while
    // "zh_HK" and an empty locale stay zh_CN.
    if (lower.find("hant") != std::string::npos || lower.rfind("zh_tw", 0) == 0) key = "zh_TW";
    return key;
}

std::string LobbyAssets::title_sign_path(const std::string& locale_key) {
    return std::string(TITLE_SIGN_FOLDER) + "main_logo_" + locale_key + "_v2.png";
}

void LobbyAssets::reset_for_tests() {
    scene_cache().pictures.clear();
    scene_cache().tried.clear();
}

}  // namespace lm
