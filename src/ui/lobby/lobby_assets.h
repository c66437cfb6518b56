// The lobby's packaged pictures (wall background, title signs, level board), loaded once per process on
// first use and kept for its life; a picture that is missing is remembered as missing and never looked
// for again. Lobby screens built later read the same cache, so no lobby build waits on the disk twice.
#pragma once

#include <string>

#include "engine/ui/texture.h"

namespace lm {

class LobbyAssets {
public:
    LobbyAssets() = delete;

    static constexpr const char* WALL_BACKGROUND_PATH = "assets/ui/lobby_scene/lobby_wall_background.png";
    static constexpr const char* LEVEL_BOARD_PATH = "assets/ui/lobby_scene/level_info_board_container.png";
    static constexpr const char* TITLE_SIGN_FOLDER = "assets/ui/lobby_scene/localized/";

    // Null pictures when the file is missing.
    static eng::Texture lobby_wall_background_texture();
    // The sign of the current locale of the translation service (simplified Chinese without one).
    static eng::Texture lobby_title_sign_texture();
    static eng::Texture lobby_level_board_texture();

    // "en" for any English, "zh_TW" for Taiwanese or traditional-script Chinese, else "zh_CN".
    static std::string title_sign_locale_key(const std::string& locale);
    static std::string title_sign_path(const std::string& locale_key);

    // Forgets every loaded and missing picture (tests that change the resource root).
    static void reset_for_tests();

private:
    static eng::Texture _cached(const std::string& path);
};

}  // namespace lm
