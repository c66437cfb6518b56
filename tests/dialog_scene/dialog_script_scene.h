// A test scene for the dialogs under the UI script driver: the game's own services and main screen (the
// user folder decides where it starts, as in the game), with a strip of buttons for the dialogs a script
// cannot yet reach through the screens that will open them: the settings, the finish-processing
// confirmation (it walks the run into cutting first), the rent-abandon confirmation, the craft-locked
// reason and the loupe card of the first market stone (the lamp given its top level first). The strip hides while a dialog is up, so shots
// show only the game. Built only for the tests; the game ships no test scene.
#pragma once

#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_script_probes.h"
#include "ui/game_script_probes.h"

namespace eng {
class SceneTree;
}

namespace lm {
class MainScreen;
}

namespace dialog_scene {

class DialogScriptScene {
public:
    DialogScriptScene(eng::SceneTree& tree, int64_t seed);
    ~DialogScriptScene();
    DialogScriptScene(const DialogScriptScene&) = delete;
    DialogScriptScene& operator=(const DialogScriptScene&) = delete;

    eng::UiScriptProbes probes() const { return _probes.probes(); }
    void save_before_exit();

private:
    void _open_settings();
    void _open_finish_processing();
    void _walk_into_cutting();
    void _open_loupe_card();
    void _update_strip();

    eng::SceneTree& _tree;
    lm::GameScriptProbes _probes;
    eng::WeakRef<lm::MainScreen> _screen;
    eng::WeakRef<eng::Control> _strip;
    eng::WeakRef<eng::Control> _settings;
    eng::ConnectionId _process = 0;
};

}  // namespace dialog_scene
