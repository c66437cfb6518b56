/*
 * Puts five services into the main service registry and hooks the character roster up to
 * translation and texture loading. The class holds no state of its own: the registry and the
 * roster's two callbacks are what install changes and before_exit undoes. install tests every name
 * before it adds anything, so it either registers the whole set or leaves things as they were.
 * before_exit drops the callbacks first, then quiets the services while they are still registered,
 * and removes them last.
 */
#include "ui/services/presentation_services.h"

#include <memory>

#include "data/character_db.h"
#include "engine/core/service_registry.h"
#include "engine/platform/app.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/services/mini_game_layout_service.h"
#include "ui/services/music_service.h"
#include "ui/services/pc_window_service.h"

namespace lm {

namespace {

// install checks exactly these names. A service added there needs its name here too, or a clash on
// it would be noticed only after others were registered.
const char* const NAMES[] = {LocalizationService::SERVICE_NAME, MiniGameLayoutService::SERVICE_NAME,
                             MusicService::SERVICE_NAME, PcWindowService::SERVICE_NAME, SfxService::SERVICE_NAME};

}  // namespace

// The loader captures nothing, so it can be kept after this call returns. The loaded texture is
// moved into a shared, read-only object.
CharacterDb::ArtLoader PresentationServices::texture_art_loader() {
    return [](const std::string& path) -> CharacterDb::Art {
        eng::Texture texture = eng::Texture::load(path);
        if (!texture) return nullptr;
        return std::make_shared<const eng::Texture>(std::move(texture));
    };
}

bool PresentationServices::install(eng::App& app) { return install(app.tree(), app.window(), app.audio()); }

bool PresentationServices::install(eng::SceneTree& tree, eng::Window* window, eng::AudioServer* audio) {
    eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
    for (const char* name : NAMES) {
        // A second install without before_exit in between ends here, with the roster's callbacks
        // untouched.
        if (registry.has(name)) return false;
    }
    registry.add(LocalizationService::SERVICE_NAME, std::make_unique<LocalizationService>(&tree));
    registry.add(MiniGameLayoutService::SERVICE_NAME, std::make_unique<MiniGameLayoutService>());
    registry.add(MusicService::SERVICE_NAME, std::make_unique<MusicService>(audio, tree.scheduler()));
    registry.add(PcWindowService::SERVICE_NAME, std::make_unique<PcWindowService>(window));
    registry.add(SfxService::SERVICE_NAME, std::make_unique<AudioSfxService>(audio, tree.scheduler()));
    // Roster lines come out in the player's language.
    CharacterDb::set_translator([](const std::string& source) { return LocalizationService::translate(source); });
    CharacterDb::set_art_loader(texture_art_loader());
    return true;
}

void PresentationServices::before_exit() {
    eng::ServiceRegistry& registry = eng::ServiceRegistry::main();
    // The translator calls into LocalizationService, so it has to go before that service is
    // removed below.
    CharacterDb::set_translator(nullptr);
    CharacterDb::set_art_loader(nullptr);
    // Each lookup may find nothing, so these steps also pass when install was refused or never
    // ran.
    if (auto* music = registry.find<MusicService>(MusicService::SERVICE_NAME)) music->detach();
    if (auto* sfx = registry.find<AudioSfxService>()) sfx->stop_all();
    if (auto* window = registry.find<PcWindowService>(PcWindowService::SERVICE_NAME)) window->detach();
    if (auto* l10n = registry.find<LocalizationService>(LocalizationService::SERVICE_NAME)) l10n->detach();
    // Only what install registered: another service under one of the names stays.
    if (registry.find<AudioSfxService>()) registry.remove(SfxService::SERVICE_NAME);
    // Removal runs in the reverse order of install, which leaves LocalizationService until last.
    if (registry.find<PcWindowService>(PcWindowService::SERVICE_NAME)) registry.remove(PcWindowService::SERVICE_NAME);
    if (registry.find<MusicService>(MusicService::SERVICE_NAME)) registry.remove(MusicService::SERVICE_NAME);
    if (registry.find<MiniGameLayoutService>(MiniGameLayoutService::SERVICE_NAME)) {
        registry.remove(MiniGameLayoutService::SERVICE_NAME);
    }
    if (registry.find<LocalizationService>(LocalizationService::SERVICE_NAME)) {
        registry.remove(LocalizationService::SERVICE_NAME);
    }
}

}  // namespace lm
