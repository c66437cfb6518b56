/*
 * Builds the settings popup as three layers, the settings card and two cover cards (delete
 * confirmation and GM) that start hidden, and ties its controls to the services that hold the
 * settings. The first _ready builds the whole tree, then copies the current values into the
 * controls while _syncing is set, so the handlers don't take that for a change by the player. A
 * toggle change goes to the live service if one is found, else to SaveService; then the button is
 * restyled and a toast is published. Controls needed later are held as weak references and tested
 * at each use. The close buttons of the settings card and a successful delete all end in close().
 */
#include "ui/modals/settings_modal.h"

#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/popup_menu.h"
#include "platform/platform_service.h"
#include "services/event_bus.h"
#include "services/game_service.h"
#include "services/save_service.h"
#include "services/sfx_service.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/services/music_service.h"
#include "ui/services/pc_window_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"

namespace lm {

using Tone = PaperStyle::Tone;
using eng::Vec2f;

namespace {

// These lookups run afresh at each call and may give null, so callers test the result. The modal
// keeps no service pointer of its own that could outlive the service.
MusicService* music_service() { return eng::find_service<MusicService>(); }
AudioSfxService* sfx_service() { return eng::find_service<AudioSfxService>(); }
PcWindowService* window_service() { return eng::find_service<PcWindowService>(); }
SaveService* save_service() { return eng::find_service<SaveService>(); }

// A text column: the row's title over its hint, taking the free width.
std::unique_ptr<eng::VBoxContainer> row_texts(const std::string& title, const std::string& hint, int hint_size) {
    auto texts = std::make_unique<eng::VBoxContainer>("SettingsRowTexts");
    texts->set_separation(2);
    texts->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(eng::MouseFilter::IGNORE);
    texts->add(PaperLabel::make(title, 22, PaperStyle::INK, PaperLabel::Layout::WRAPPED));
    texts->add(PaperLabel::make(hint, hint_size, PaperStyle::INK_SOFT, PaperLabel::Layout::WRAPPED));
    return texts;
}

// The paper frame shared by the control rows and the save row. Only the top and bottom margins are
// overridden, to 4, which keeps the rows low; the side margins stay as paper_box sets them.
std::unique_ptr<eng::PanelContainer> row_panel(const char* name) {
    auto panel = std::make_unique<eng::PanelContainer>(name);
    eng::StyleBox box = PaperStyle::paper_box(Tone::PAPER_WARM, 2, 8);
    box.content_margin[eng::SIDE_TOP] = 4;
    box.content_margin[eng::SIDE_BOTTOM] = 4;
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    return panel;
}

// A toggle or language row: the texts and the control on the right, centred vertically.
std::unique_ptr<eng::PanelContainer> control_row(const char* name, const std::string& title, const std::string& hint,
                                                 std::unique_ptr<eng::Control> control) {
    auto panel = row_panel(name);
    auto* line = panel->make_child<eng::HBoxContainer>();
    line->set_separation(12);
    line->set_alignment(eng::BoxContainer::Alignment::CENTER);
    line->add(row_texts(title, hint, 15));
    // Keeps the control at its own height when wrapped text makes the row taller; filling the row
    // would stretch the button.
    control->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    line->add(std::move(control));
    return panel;
}

}  // namespace

// Only names the node. The children and the weak references to them come from _build, run by
// _ready.
SettingsModal::SettingsModal() : eng::Control("SettingsModal") {}

void SettingsModal::_ready() {
    // A second _ready must not build again: it would add another set of layers and point the weak
    // references at the new controls.
    if (_built) return;
    _built = true;
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_mouse_filter(eng::MouseFilter::STOP);
    set_theme(PaperStyle::create_default_theme());
    set_z_index(MODAL_Z);
    _build();
    // Must follow _build, because it reaches the controls through the weak references set there.
    _sync_from_services();
}

void SettingsModal::_build() {
    _build_settings_layer();
    _build_confirm_layer();
    _build_gm_layer();
}

// Fills the card's column from top to bottom: the title, the scrolling rows, a divider and the
// close button. The rows are assembled apart and moved into the scroll body at the end.
void SettingsModal::_build_settings_layer() {
    eng::Control* overlay = add(PopupStyle::make_overlay(SETTINGS_LAYER_Z));
    overlay->set_name("SettingsLayer");
    PopupCard* card = overlay->add(PopupStyle::make_card(Tone::PAPER, SETTINGS_CARD_LEFT, SETTINGS_CARD_RIGHT,
                                                         SETTINGS_CARD_TOP, SETTINGS_CARD_BOTTOM));
    card->set_name("SettingsCard");
    PopupStyle::add_tape_strips(*card);
    PopupStyle::add_corner_close(*card, [this] { close(); });
    // Tighter than a dialog's column, so every row fits a 720 high window.
    auto* column = card->add(PopupStyle::make_column(10));

    // Access is read once here, so the GM button exists only if it was on when the modal was
    // built. _open_gm asks again at the press.
    if (_gm_access_enabled()) {
        auto* title_row = column->make_child<eng::HBoxContainer>("SettingsTitleRow");
        auto* spacer = title_row->make_child<eng::Control>("SettingsTitleSpacer");
        // As wide as the GM button on the other side, so the title's box stays centred in the row.
        // In a row 500 wide, leaving separation aside, the title gets 500 - 76 - 76 = 348, with 76
        // free on each side.
        spacer->set_custom_minimum_size(Vec2f(76, 44));
        spacer->set_mouse_filter(eng::MouseFilter::IGNORE);
        auto title = PopupStyle::make_title("设　置");
        title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
        title_row->add(std::move(title));
        auto gm = LobbyHomeStyle::make_home_button("GM", Tone::JADE, 18, Vec2f(76, 44));
        gm->set_name("GmSettingsButton");
        gm->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        gm->pressed.connect(*this, [this] {
            _play_ui_click();
            _open_gm();
        });
        title_row->add(std::move(gm));
    } else {
        column->add(PopupStyle::make_title("设　置"));
    }

    // The rows scroll when the window is too low for all of them; title and close stay in view.
    auto rows = std::make_unique<eng::VBoxContainer>("SettingsRows");
    rows->set_separation(8);
    auto music = _make_toggle("MusicToggle");
    // Take the weak reference and connect the signal before the std::move below, which leaves this
    // unique_ptr empty. The button itself stays at the same address, so the reference holds once
    // the row owns it. The other two toggles and the language select follow the same order.
    _music = eng::WeakRef<eng::Button>(music.get());
    music->toggled.connect(*this, [this](bool on) { _on_music_toggled(on); });
    rows->add(control_row("SettingsMusicRow", "音乐", "背景音乐", std::move(music)));
    auto sound = _make_toggle("SoundToggle");
    _sound = eng::WeakRef<eng::Button>(sound.get());
    sound->toggled.connect(*this, [this](bool on) { _on_sound_toggled(on); });
    rows->add(control_row("SettingsSoundRow", "音效", "点击、切石、卖货等反馈音", std::move(sound)));
    auto window = _make_toggle("WindowModeToggle");
    _window = eng::WeakRef<eng::Button>(window.get());
    window->toggled.connect(*this, [this](bool on) { _on_window_toggled(on); });
    rows->add(control_row("SettingsWindowRow", "无边框窗口", "切换无边框窗口 / 普通窗口", std::move(window)));

    auto language = std::make_unique<eng::OptionButton>("LanguageSelect");
    language->set_custom_minimum_size(Vec2f(LANGUAGE_WIDTH, LANGUAGE_HEIGHT));
    language->set_focus_mode(eng::FocusMode::NONE);
    language->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    language->set_font_size(18);
    PaperStyle::set_button_font_colors(*language, PaperStyle::INK, 0.72);
    PaperStyle::set_button_looks(*language, LobbyHomeStyle::button_box(Tone::PAPER, false),
                                 LobbyHomeStyle::button_box(Tone::PAPER, true), nullptr);
    // Entry i here stands for entry i of LANGUAGE_PREFERENCES: the selection handler and the sync
    // both convert by index alone. Add, remove or reorder entries in both arrays together.
    for (const char* label : LANGUAGE_LABELS) language->add_item(label);
    _language = eng::WeakRef<eng::OptionButton>(language.get());
    language->item_selected.connect(*this, [this](int index) { _on_language_selected(index); });
    // The list opens on the same press (the button's own handler runs first): give it the paper look.
    language->pressed.connect(*this, [this] {
        if (eng::OptionButton* select = _language.get()) {
            if (eng::PopupMenu* list = select->popup()) _style_language_list(*list);
        }
    });
    rows->add(control_row("SettingsLanguageRow", "语言", "立即切换界面语言", std::move(language)));

    rows->add(PopupStyle::make_dashed_divider());
    rows->add(PopupStyle::make_subtitle("本局存档管理"));
    auto save_row = row_panel("SettingsSaveRow");
    auto* save_column = save_row->make_child<eng::VBoxContainer>();
    save_column->set_separation(8);
    save_column->add(row_texts("存档", "清空本地进度 · 回到新手引导", 17));
    // Only opens the confirmation; nothing is deleted until _confirm_delete runs.
    save_column->add(_make_pill("DeleteSaveButton", "删除存档", Tone::WARM_RED, 20, 52, [this] { _open_confirm(); }));
    rows->add(std::move(save_row));
    // Room for the rows' shadows inside the scroll area's clip.
    auto rows_margin = std::make_unique<eng::MarginContainer>("SettingsRowsMargin");
    rows_margin->set_margins(0, 0, 8, 8);
    rows_margin->set_mouse_filter(eng::MouseFilter::PASS);
    rows_margin->add(std::move(rows));
    // The rows take the card's spare height, so "关闭" stays at the foot of a tall card.
    PopupScrollBody* body = column->add(PopupStyle::make_scroll_body(std::move(rows_margin)));
    body->set_v_size_flags(eng::SIZE_EXPAND_FILL);

    column->add(PopupStyle::make_dashed_divider());
    column->add(_make_pill("SettingsCloseButton", "关闭", Tone::PAPER, 24, 60, [this] { close(); }));
}

// The helper stores the hidden layer in _confirm_layer, which _open_confirm and _hide_confirm use
// to show and hide it, and returns the card's column to fill.
void SettingsModal::_build_confirm_layer() {
    eng::VBoxContainer* column =
        _add_cover_card(_confirm_layer, "SettingsDeleteConfirm", CONFIRM_CARD_LEFT, CONFIRM_CARD_RIGHT,
                        CONFIRM_CARD_TOP, CONFIRM_CARD_BOTTOM, [this] { _hide_confirm(); });
    column->add(PopupStyle::make_title("确定删除存档？", true));
    column->add(PopupStyle::make_body_panel("本地玩法进度会全部清空。\n记录和新手引导都会重置。\n删除后无法恢复。"));
    auto failure = PaperLabel::make("删除失败：存档文件夹无法写入，存档还在。", 18, PaperStyle::WARM_RED_DEEP,
                                    PaperLabel::Layout::WRAPPED_CENTRED);
    failure->set_name("SettingsDeleteFailure");
    // Stays hidden until a delete fails, and is hidden again at the next _open_confirm.
    failure->hide();
    // add() takes ownership and returns the plain pointer, which is what the reference is made
    // from, since the unique_ptr is empty after the move.
    _delete_failure = eng::WeakRef<eng::Label>(column->add(std::move(failure)));
    column->add(PopupStyle::make_dashed_divider());
    auto* buttons = column->make_child<eng::HBoxContainer>("SettingsDeleteConfirmActions");
    buttons->set_separation(10);
    buttons->add(_make_pill("CancelDeleteSaveButton", "取消", Tone::PAPER, 24, 60, [this] { _hide_confirm(); }));
    buttons->add(_make_pill("ConfirmDeleteSaveButton", "确认删除", Tone::WARM_RED, 24, 60, [this] { _confirm_delete(); }));
}

// Built whether or not GM access is on; the check in _open_gm decides if the layer is ever shown.
void SettingsModal::_build_gm_layer() {
    eng::VBoxContainer* column = _add_cover_card(_gm_layer, "SettingsGm", GM_CARD_LEFT, GM_CARD_RIGHT, GM_CARD_TOP,
                                                 GM_CARD_BOTTOM, [this] { _hide_gm(); });
    column->add(PopupStyle::make_title("GM 工具"));
    column->add(PopupStyle::make_subtitle("调试用"));
    column->add(PopupStyle::make_dashed_divider());
    column->add(_make_pill("SettingsGmCloseButton", "关闭", Tone::PAPER, 24, 60, [this] { _hide_gm(); }));
}

// Makes a hidden full-size layer with a card on it, stores the layer in slot and returns the
// card's column. The tree owns both, so the caller must not delete the column. The hide callback
// is run by the card's corner button and should hide this layer only, not close the modal.
eng::VBoxContainer* SettingsModal::_add_cover_card(eng::WeakRef<eng::Control>& slot, const std::string& name, float left,
                                                   float right, float top, float bottom, std::function<void()> hide) {
    auto layer = std::make_unique<eng::Control>(name + "Layer");
    layer->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    // While shown, the layer takes the mouse input itself, so the settings beneath can't be
    // pressed.
    layer->set_mouse_filter(eng::MouseFilter::STOP);
    layer->set_z_index(COVER_LAYER_Z);
    // Hidden before it joins the tree, so the modal opens with just the settings card in view.
    layer->hide();
    eng::Control* shown = add(std::move(layer));
    slot = eng::WeakRef<eng::Control>(shown);
    eng::Control* overlay = shown->add(PopupStyle::make_overlay(COVER_LAYER_Z));
    PopupCard* card = overlay->add(PopupStyle::make_card(Tone::PAPER, left, right, top, bottom));
    card->set_name(name + "Card");
    PopupStyle::add_tape_strips(*card);
    PopupStyle::add_corner_close(*card, std::move(hide));
    return card->add(PopupStyle::make_column());
}

// The minimum width is 0 and the pill expands, so its width comes from its container: alone in a
// column it fills the line, and the two pills of the confirm row share what is left after the
// separation of 10.
std::unique_ptr<eng::Button> SettingsModal::_make_pill(const char* name, const char* text, int tone, int font_size,
                                                       float height, std::function<void()> action) {
    auto pill = LobbyHomeStyle::make_home_button(text, tone, font_size, Vec2f(0, height));
    pill->set_name(name);
    pill->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    pill->pressed.connect(*this, [action = std::move(action)] {
        // The click comes before the action, because the action may close the modal.
        _play_ui_click();
        action();
    });
    return pill;
}

// Starts with the look of "off". The real state isn't known here; _sync_from_services sets it once
// the tree is built.
std::unique_ptr<eng::Button> SettingsModal::_make_toggle(const char* name) {
    auto toggle = LobbyHomeStyle::make_home_button("关", Tone::PAPER, 20, Vec2f(TOGGLE_WIDTH, TOGGLE_HEIGHT));
    toggle->set_name(name);
    toggle->set_toggle_mode(true);
    toggle->set_focus_mode(eng::FocusMode::NONE);
    toggle->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    return toggle;
}

// The look follows the value passed in, not the button's own pressed state, so callers must pass
// the same value the button has. Both the sync and the toggle handlers use it.
void SettingsModal::_restyle_toggle(eng::Button& toggle, bool on) {
    const int tone = on ? Tone::JADE : Tone::PAPER;
    toggle.set_text(on ? "开" : "关");
    PaperStyle::set_button_font_colors(toggle, on ? PaperStyle::INK : PaperStyle::INK_SOFT, 0.72);
    const eng::StyleBox raised = LobbyHomeStyle::button_box(tone, false);
    PaperStyle::set_button_looks(toggle, raised, LobbyHomeStyle::button_box(tone, true), &raised);
}

// Runs at every press of the language button, so it must stay repeatable: it sets styles and
// connects nothing.
void SettingsModal::_style_language_list(eng::PopupMenu& list) {
    list.set_theme(PaperStyle::create_default_theme());
    list.add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::paper_box(Tone::PAPER, 2, 8)));
    eng::StyleBox hover = eng::StyleBox::flat(PaperStyle::PAPER_WARM);
    hover.set_corner_radius_all(6);
    hover.set_content_margin_all(6);
    list.add_theme_stylebox_override("hover", eng::make_style_box(hover));
    list.add_theme_color_override("font_color", PaperStyle::INK);
    list.add_theme_color_override("font_hover_color", PaperStyle::INK);
    list.add_theme_font_size_override("font_size", 18);
}

// ---- Reading the services ---------------------------------------------------------------------------

void SettingsModal::_sync_from_services() {
    // The toggles are set without a signal below, but select() has no such variant here; the flag
    // makes the handlers return early whatever the controls emit.
    _syncing = true;
    SaveService* saves = save_service();
    // The live service is asked first, then the save, and with neither the value is off. For
    // example, without a MusicService a save with music on gives true, and with no save either it
    // gives false. Sound and window mode follow the same order.
    const bool music = music_service() ? music_service()->is_music_enabled() : (saves && saves->is_music_enabled());
    const bool sound = sfx_service() ? sfx_service()->is_sound_enabled() : (saves && saves->is_sound_enabled());
    const bool window =
        window_service() ? window_service()->is_borderless_enabled() : (saves && saves->is_borderless_window_enabled());
    const std::pair<eng::WeakRef<eng::Button>*, bool> toggles[] = {{&_music, music}, {&_sound, sound}, {&_window, window}};
    for (const auto& [ref, on] : toggles) {
        if (eng::Button* toggle = ref->get()) {
            toggle->set_pressed_no_signal(on);
            // No signal was sent, so no handler will restyle the button; without this call the
            // text and colour would keep their old state.
            _restyle_toggle(*toggle, on);
        }
    }
    _translate_language_entries();
    if (eng::OptionButton* language = _language.get()) {
        LocalizationService* localization = LocalizationService::find();
        const std::string preference = localization ? localization->get_preference() : "auto";
        // Entry 0 is the fallback for a preference that matches no entry. If the match is at i =
        // 2, selected becomes 2.
        int selected = 0;
        for (size_t i = 0; i < LANGUAGE_PREFERENCES.size(); ++i) {
            if (preference == LANGUAGE_PREFERENCES[i]) selected = static_cast<int>(i);
        }
        language->select(selected);
    }
    // Any early return added above must clear this too; left set, it would make the handlers
    // ignore every change by the player.
    _syncing = false;
}

void SettingsModal::_translate_language_entries() {
    eng::OptionButton* language = _language.get();
    if (!language) return;
    for (size_t i = 0; i < LANGUAGE_LABELS.size(); ++i) {
        // Translates from the fixed label, not from the text now shown, so a second language
        // switch doesn't try to translate an already translated entry.
        language->set_item_text(static_cast<int>(i), LocalizationService::translate(LANGUAGE_LABELS[i]));
    }
}

// ---- Handlers ---------------------------------------------------------------------------------------

void SettingsModal::_on_toggle_changed(eng::WeakRef<eng::Button>& toggle, bool on, const std::function<void(bool)>& store,
                                       const char* on_toast, const char* off_toast) {
    // store reports no result, so the look and the toast follow the requested value, not an
    // outcome.
    store(on);
    if (eng::Button* button = toggle.get()) _restyle_toggle(*button, on);
    _toast(on ? on_toast : off_toast);
}

void SettingsModal::_on_music_toggled(bool on) {
    if (_syncing) return;
    _on_toggle_changed(_music, on, [](bool value) {
        // Just one of the two is written. When the live service is found, this code leaves
        // SaveService alone, in the same order of preference the sync reads with.
        if (MusicService* music = music_service()) {
            music->set_music_enabled(value);
        } else if (SaveService* saves = save_service()) {
            saves->set_music_enabled(value);
        }
    }, "音乐已开启", "音乐已关闭");
}

void SettingsModal::_on_sound_toggled(bool on) {
    if (_syncing) return;
    _on_toggle_changed(_sound, on, [](bool value) {
        // Kept in a local because it is used twice, to switch and then to click. Turning the sound
        // on switches and clicks; turning it off, or having only the SaveService, stays silent.
        AudioSfxService* sfx = sfx_service();
        if (sfx) {
            sfx->set_sound_enabled(value);
        } else if (SaveService* saves = save_service()) {
            saves->set_sound_enabled(value);
        }
        // Played after the switch, so turning the sound on is heard.
        if (value && sfx) sfx->play_ui_click();
    }, "音效已开启", "音效已关闭");
}

void SettingsModal::_on_window_toggled(bool on) {
    if (_syncing) return;
    _on_toggle_changed(_window, on, [](bool value) {
        // Same choice as for music: the window service when there is one, otherwise just the
        // stored setting.
        if (PcWindowService* window = window_service()) {
            window->set_borderless_enabled(value);
        } else if (SaveService* saves = save_service()) {
            saves->set_borderless_window_enabled(value);
        }
    }, "已切换为无边框窗口", "已切换为普通窗口");
}

void SettingsModal::_on_language_selected(int index) {
    if (_syncing) return;
    // With n preferences, 0 to n - 1 pass. A negative index such as -1 has to be stopped before
    // the cast to size_t below, which would turn it into a huge number.
    if (index < 0 || index >= static_cast<int>(LANGUAGE_PREFERENCES.size())) return;
    LocalizationService* localization = LocalizationService::find();
    // Unlike the toggles, this has no fallback to SaveService: without the service nothing is
    // stored and no toast appears.
    if (!localization) return;
    // Set before the entries are translated, so they are looked up under the new preference.
    localization->set_preference(LANGUAGE_PREFERENCES[static_cast<size_t>(index)]);
    // The list's entries are drawn text, outside the service's own refresh.
    _translate_language_entries();
    _toast("界面语言已切换");
}

void SettingsModal::_open_confirm() {
    // Clears the message of an earlier failed attempt, so the question opens without it.
    if (eng::Label* failure = _delete_failure.get()) failure->hide();
    if (eng::Control* layer = _confirm_layer.get()) layer->show();
}

void SettingsModal::_hide_confirm() {
    if (eng::Control* layer = _confirm_layer.get()) layer->hide();
}

void SettingsModal::_confirm_delete() {
    // After a successful delete the modal lives on until its queued free; a further press in that
    // time must not delete again.
    if (_closing) return;
    bool deleted = false;
    // If GameService is found its answer is final: a false from it isn't retried through
    // SaveService.
    if (GameService* game = eng::find_service<GameService>()) {
        deleted = game->delete_local_save_and_reset_tutorial();
    } else if (SaveService* saves = save_service()) {
        // The reset runs only if the delete succeeded, and both must return true to count as
        // deleted.
        deleted = saves->delete_save() && saves->reset_local_progress_preserving_settings();
    }
    if (!deleted) {
        // The save is still there: say so and leave the player where they were.
        if (eng::Label* failure = _delete_failure.get()) failure->show();
        _toast("存档删除失败");
        return;
    }
    _hide_confirm();
    // Emitted before close(), so listeners get save_deleted first and closed after it.
    save_deleted.emit();
    _toast("存档已删除");
    close();
}

void SettingsModal::_open_gm() {
    // Asked again at the press, since access may have changed after the button was built.
    if (!_gm_access_enabled()) {
        _toast("GM未开启");
        return;
    }
    if (eng::Control* layer = _gm_layer.get()) layer->show();
}

void SettingsModal::_hide_gm() {
    if (eng::Control* layer = _gm_layer.get()) layer->hide();
}

void SettingsModal::close() {
    if (_closing) return;
    // Set before the signal, so a listener that calls close() again returns at once and closed is
    // emitted a single time.
    _closing = true;
    _hide_gm();
    _hide_confirm();
    closed.emit();
    // Queued, not deleted on the spot, because close() can run inside the pressed signal of a
    // button this modal owns.
    queue_free();
}

// ---- Services ---------------------------------------------------------------------------------------

bool SettingsModal::_gm_access_enabled() {
    const auto* platform = eng::find_service<PlatformService>();
    // A missing platform service counts as no access.
    return platform && platform->is_gm_access_enabled();
}

void SettingsModal::_toast(const std::string& text) {
    // Without an EventBus the message is dropped; callers don't learn whether it was published.
    if (EventBus* bus = eng::find_service<EventBus>()) bus->publish_toast(text);
}

void SettingsModal::_play_ui_click() {
    if (AudioSfxService* sfx = sfx_service()) sfx->play_ui_click();
}

}  // namespace lm
