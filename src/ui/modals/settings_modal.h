// The settings popup the lobby opens: music, sound effects and the borderless window switched on and off,
// the interface language, deleting the local save behind a confirmation card and, while tester access is
// on, the GM card. Every change is written at once through the service that owns the setting (a save
// service fallback where one is absent). Emits save_deleted after a deletion that worked, and closed just
// before it frees itself.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"

namespace eng {
class PopupMenu;
class VBoxContainer;
}  // namespace eng

namespace lm {

class SettingsModal : public eng::Control {
public:
    // ---- Layout --------------------------------------------------------------------------------
    static constexpr int MODAL_Z = 200;
    static constexpr int SETTINGS_LAYER_Z = 180;
    static constexpr int COVER_LAYER_Z = 220;
    static constexpr float SETTINGS_CARD_LEFT = 0.07f, SETTINGS_CARD_RIGHT = 0.93f;
    static constexpr float SETTINGS_CARD_TOP = 0.02f, SETTINGS_CARD_BOTTOM = 0.98f;
    static constexpr float CONFIRM_CARD_LEFT = 0.1f, CONFIRM_CARD_RIGHT = 0.9f;
    static constexpr float CONFIRM_CARD_TOP = 0.32f, CONFIRM_CARD_BOTTOM = 0.68f;
    static constexpr float GM_CARD_LEFT = 0.08f, GM_CARD_RIGHT = 0.92f;
    static constexpr float GM_CARD_TOP = 0.22f, GM_CARD_BOTTOM = 0.78f;
    static constexpr float TOGGLE_WIDTH = 84, TOGGLE_HEIGHT = 46;
    static constexpr float LANGUAGE_WIDTH = 220, LANGUAGE_HEIGHT = 48;

    // ---- Languages -----------------------------------------------------------------------------
    static constexpr std::array<const char*, 4> LANGUAGE_PREFERENCES = {"auto", "zh_CN", "zh_TW", "en"};
    static constexpr std::array<const char*, 4> LANGUAGE_LABELS = {"跟随 Steam / 系统", "简体中文", "繁體中文", "English"};

    SettingsModal();
    const char* class_name() const override { return "SettingsModal"; }

    // Hides both cover cards, emits closed and frees the modal at the end of the frame (once).
    void close();

    eng::Signal<> closed;
    eng::Signal<> save_deleted;

    // ---- Looking in (tests, scripts) -----------------------------------------------------------
    eng::Button* music_toggle() const { return _music.get(); }
    eng::Button* sound_toggle() const { return _sound.get(); }
    eng::Button* window_toggle() const { return _window.get(); }
    eng::OptionButton* language_select() const { return _language.get(); }
    eng::Control* confirm_layer() const { return _confirm_layer.get(); }
    eng::Control* gm_layer() const { return _gm_layer.get(); }
    // The line in the confirmation card that tells why a deletion failed (hidden until one does).
    eng::Label* delete_failure_label() const { return _delete_failure.get(); }

protected:
    void _ready() override;

private:
    void _build();
    void _build_settings_layer();
    void _build_confirm_layer();
    void _build_gm_layer();
    // A full-screen layer over the settings (hidden until shown, swallowing the pointer) with its card
    // "<name>Card" held in slot; answers the card's column.
    eng::VBoxContainer* _add_cover_card(eng::WeakRef<eng::Control>& slot, const std::string& name, float left,
                                        float right, float top, float bottom, std::function<void()> hide);
    // A full-width home-screen pill that clicks, then runs the action.
    std::unique_ptr<eng::Button> _make_pill(const char* name, const char* text, int tone, int font_size, float height,
                                            std::function<void()> action);
    std::unique_ptr<eng::Button> _make_toggle(const char* name);
    // On: "开" in ink on the jade pill, shown pressed; off: "关" in soft ink on the paper pill.
    static void _restyle_toggle(eng::Button& toggle, bool on);
    // The open language list in paper and ink.
    static void _style_language_list(eng::PopupMenu& list);
    void _sync_from_services();
    void _translate_language_entries();

    // Stores the new state through the setting's service, restyles the toggle and says what changed.
    void _on_toggle_changed(eng::WeakRef<eng::Button>& toggle, bool on, const std::function<void(bool)>& store,
                            const char* on_toast, const char* off_toast);
    void _on_music_toggled(bool on);
    void _on_sound_toggled(bool on);
    void _on_window_toggled(bool on);
    void _on_language_selected(int index);
    void _open_confirm();
    void _hide_confirm();
    void _confirm_delete();
    void _open_gm();
    void _hide_gm();

    // Looked up by name each time, with their fallbacks.
    static bool _gm_access_enabled();
    static void _toast(const std::string& text);
    static void _play_ui_click();

    eng::WeakRef<eng::Button> _music;
    eng::WeakRef<eng::Button> _sound;
    eng::WeakRef<eng::Button> _window;
    eng::WeakRef<eng::OptionButton> _language;
    eng::WeakRef<eng::Control> _confirm_layer;
    eng::WeakRef<eng::Control> _gm_layer;
    eng::WeakRef<eng::Label> _delete_failure;
    bool _built = false;
    bool _syncing = false;
    bool _closing = false;
};

}  // namespace lm
