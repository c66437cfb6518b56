// Creates the presentation services before the first screen and registers each under its global
// name: LocalizationService, MiniGameLayoutService, MusicService, PcWindowService and the sound
// effects as "SfxService" (where the run controller and the wallets find them), and gives the character
// roster its translator and its art loader. Call install after
// LogicServices::install (the save service answers the settings) and App::start (the tree, the window
// and the audio exist), and before_exit after the last frame, while the app still exists.
#pragma once

#include "data/character_db.h"

namespace eng {
class App;
class AudioServer;
class SceneTree;
class Window;
}  // namespace eng

namespace lm {

class PresentationServices {
public:
    // False (and nothing registered) when any of the names is taken already. The window may be null
    // (a headless run): the window policy then only keeps its flag.
    static bool install(eng::App& app);
    static bool install(eng::SceneTree& tree, eng::Window* window, eng::AudioServer* audio);
    // Stops the music and the sounds, stops watching the tree and the window, and unregisters the
    // services.
    static void before_exit();
    // Loads a character's art as an eng::Texture (what the screens read out of CharacterDb's art);
    // null for a file that does not load.
    static CharacterDb::ArtLoader texture_art_loader();
};

}  // namespace lm
