#include "ui/lobby/lobby_screen.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "services/save_service.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/rule_file.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"

namespace lm {

namespace {

constexpr float CARD_WIDTH = 460.0f;
constexpr float CARD_EDGE = 24.0f;
constexpr float DOCK_BUTTON_HEIGHT = 62.0f;

}  // namespace

LobbyScreen::LobbyScreen() : eng::Control("LobbyScreen") {}

eng::Json LobbyScreen::start_request_field() {
    const std::vector<eng::Json> fields = FieldConfig::fields();
    const int64_t index = FieldConfig::default_selected_index();
    eng::Json field = fields.empty() ? eng::Json::object() : fields[static_cast<size_t>(index)];
    field["entry_paid_diamonds"] = 0;
    field["entry_waived"] = false;
    return field;
}

void LobbyScreen::_ready() {
    if (_built) return;
    _built = true;
    _build();
}

void LobbyScreen::_build() {
    set_theme(PaperStyle::create_default_theme());
    add(LobbyHomeStyle::make_cutting_mat_background());
    auto* centre = make_child<eng::CenterContainer>();
    centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    centre->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto column = std::make_unique<eng::VBoxContainer>("LobbyColumn");
    column->set_separation(14);
    const float viewport_width = tree() ? tree()->viewport_size().x : CARD_WIDTH + 2.0f * CARD_EDGE;
    const float width = std::min(CARD_WIDTH, std::max(200.0f, viewport_width - 2.0f * CARD_EDGE));
    column->set_custom_minimum_size(eng::Vec2f(width, 0.0f));
    column->add(PaperLabel::make("大厅", 16, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED));
    column->add(PaperLabel::make("澄澜翡阁", 44, PaperStyle::INK, PaperLabel::Layout::CENTRED))->set_name("LobbyTitle");

    const eng::Json field = start_request_field();
    const std::string name = RuleFile::value_text(field, "name");
    column->add(PaperLabel::make(name.empty() ? "—" : name, 26, PaperStyle::JADE_SHADOW, PaperLabel::Layout::CENTRED))->set_name("LobbyFieldName");
    column->add(PaperLabel::make(eng::Log::format("共 %lld 天 · 开局现金 %lld",
                                             static_cast<long long>(FieldConfig::max_days(field)),
                                             static_cast<long long>(FieldConfig::initial_cash(field))),
                            18, PaperStyle::INK_SOFT, PaperLabel::Layout::CENTRED));

    auto* dock = column->make_child<eng::VBoxContainer>("StartDock");
    dock->set_separation(10);
    auto* saves = eng::find_service<SaveService>();
    if (saves && saves->has_save()) {
        auto button = LobbyHomeStyle::make_home_button(
            eng::Log::format("继续 · 第 %lld 天", static_cast<long long>(std::max<int64_t>(1, saves->saved_day()))),
            PaperStyle::Tone::JADE, 24, eng::Vec2f(0.0f, DOCK_BUTTON_HEIGHT));
        button->set_name(CONTINUE_BUTTON_NAME);
        button->pressed.connect(*this, [this] { _on_continue_pressed(); });
        _continue_button = eng::WeakRef<eng::Button>(dock->add(std::move(button)));
    } else {
        auto button = LobbyHomeStyle::make_home_button("开摊出发", PaperStyle::Tone::GOLD, 24,
                                                       eng::Vec2f(0.0f, DOCK_BUTTON_HEIGHT));
        button->set_name(START_BUTTON_NAME);
        button->pressed.connect(*this, [this] { _on_start_pressed(); });
        _start_button = eng::WeakRef<eng::Button>(dock->add(std::move(button)));
    }

    auto status = PaperLabel::make("", 16, PaperStyle::WARM_RED_DEEP, PaperLabel::Layout::CENTRED);
    status->set_name("LobbyStatus");
    status->set_autowrap_mode(eng::Label::AutowrapMode::WORD_SMART);
    _status = eng::WeakRef<eng::Label>(column->add(std::move(status)));

    centre->add(LobbyHomeStyle::make_note_panel(std::move(column), PaperStyle::Tone::PAPER, {}, true, false, 0));
}

void LobbyScreen::show_status(const std::string& text) {
    if (!_built) _ready();
    if (eng::Label* status = _status.get()) status->set_text(text);
}

const std::string& LobbyScreen::status_text() const {
    static const std::string none;
    eng::Label* status = _status.get();
    return status ? status->text() : none;
}

void LobbyScreen::_on_start_pressed() { start_run_requested.emit(start_request_field()); }

void LobbyScreen::_on_continue_pressed() { continue_run_requested.emit(); }

}  // namespace lm
