/*
 * Builds the help as nested boxes from plain Section, Line and Segment data and turns pointer
 * movement over it into scrolling. _ready sets up the popup and queues _build, which picks the
 * content, passes it through _make_section and _make_line, then wires dragging over the finished
 * tree. Whatever decides the content, such as set_permanent_mode, must therefore be set before
 * that deferred build runs. The Chinese text in the content tables doubles as the lookup key in
 * translate_segment. _card and _scroll are weak references filled in by _build, so _place_card and
 * _on_drag_input check them before use.
 */
#include "ui/modals/tutorial_help_popup.h"

#include <cmath>
#include <map>

#include "engine/core/numbers.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture.h"
#include "services/build_profile_switches.h"
#include "services/save_service.h"
#include "services/sfx_service.h"
#include "ui/services/audio_sfx_service.h"
#include "ui/services/localization_service.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"

namespace lm {

using Tone = PaperStyle::Tone;
using eng::Vec2f;
using Section = TutorialHelpPopup::Section;
using Segment = TutorialHelpPopup::Segment;

namespace {

// _make_line tests the picture path first, so a segment carries either text or a picture: ink and
// red leave the path empty, picture leaves the text empty.
Segment ink(const char* text) { return {text, false, {}}; }
Segment red(const char* text) { return {text, true, {}}; }
Segment picture(const char* path) { return {{}, false, path}; }

// Loaded on first use; a missing file is remembered as missing and its segments leave it out.
const eng::Texture& inline_picture(const std::string& path) {
    // The map is static, so a path is loaded once and shared by later popups. References into a
    // std::map stay valid when entries are added, so a returned texture survives the loading of
    // others.
    static std::map<std::string, eng::Texture> pictures;
    auto it = pictures.find(path);
    if (it == pictures.end()) it = pictures.emplace(path, eng::Texture::load(path)).first;
    return it->second;
}

// Testing single bytes works on UTF-8, where no byte of a multi-byte character falls in the ASCII
// range. A full-width space is therefore not trimmed.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

// ---- Content --------------------------------------------------------------------------------------------

std::vector<Section> TutorialHelpPopup::normal_sections() {
    // Text segments are looked up one by one by their exact wording, so editing a phrase or moving
    // a split between ink and red changes the lookup key. The order of the lines gives their
    // numbers.
    return {
        {"如何盈利",
         {
             {"开料",
              {ink("挑原石"), picture(RAW_STONE_PICTURE), ink("之前，先用"), red("鉴石灯"), picture(LOUPE_PICTURE),
               ink("照一照，看清透光和裂相。裂得深的原石不值钱，现金不够时别硬撑。")}},
             {"制作",
              {ink("先把石皮刮开，再放模具：模具要压在"), red("玉肉"),
               ink("上，避开大裂。请"), picture(MASTER_PICTURE), ink("师傅做成的首饰，当天就能拿去卖。")}},
             {"出售",
              {ink("客人会出价"), picture(COIN_STACK_PICTURE),
               ink("，可以接受，也可以还价。赚到的钱要盖过石料、道具和"), red("租金"), ink("。")}},
         }},
        {"游戏流程",
         {
             {"准备阶段", {ink("先收好前一天做好的首饰，再用现金买下今天的原石"), picture(RAW_STONE_PICTURE), ink("。")}},
             {"经营阶段",
              {ink("买石、打灯"), picture(LOUPE_PICTURE), ink("、刮石、制作"), picture(MASTER_PICTURE),
               ink("、卖货，按阶段一步步来；只有做好的首饰才会摆进展柜。")}},
             {"道具介绍",
              {ink("砍价能压低成本，供货商"), picture(SUPPLIER_PICTURE), ink("让货源更好，大师工匠提高手工费，"),
               red("租金券"), picture(COUPON_PICTURE), ink("减免租金，魔法胶能补好裂。")}},
             {"结束阶段",
              {ink("一天快结束时先逛道具店，打烊时"), red("收摊交租"), picture(COUPON_PICTURE),
               ink("；现金不够交租，这局就输了。")}},
         }},
        {"游戏目标",
         {
             {"目标", {ink("经营好摊位，撑过规定的天数：买石、判断风险、加工再卖出，"), red("把现金滚起来"), ink("。")}},
             {"租金",
              {ink("每次收摊都要交租"), picture(COUPON_PICTURE),
               ink("，而且一天比一天高；守住现金、控制成本，比追贵石头更要紧。")}},
             {"通关", {ink("交完第六天的租金就进入结算，记下这局的分数；之后可以回主页再来一局。")}},
             {"Demo 范围", {ink("试玩版只开放"), red("老街口"), ink("一个场地，没有后面的场地，也没有无限模式。")}},
         }},
    };
}

std::vector<Section> TutorialHelpPopup::permanent_sections(bool with_leaderboard) {
    std::vector<Section> sections = {
        {"无限模式",
         {
             {"无限模式现金",
              {ink("无限模式的现金"), picture(COIN_STACK_PICTURE), ink("用来买石、交租和买道具，"),
               red("只在无限经营内流转"), ink("。")}},
             {"无限天数",
              {ink("按撑过的天数推进，每交一天租金就记一次进度；每满"), red("5 天"), ink("开一次里程碑奖励。")}},
             {"领奖按钮",
              {ink("榜上的领奖按钮"), picture(COIN_STACK_PICTURE),
               ink("只管五天奖励的红点；今日未玩的红点要进入无限模式才会消失。")}},
         }},
        {"压力来源",
         {
             {"租金成长", {ink("石价不随天数上涨，压力来自分段上涨的租金"), picture(COUPON_PICTURE), ink("。")}},
             {"无限道具",
              {ink("常规道具升满后，道具店会出顾客收购系数、藏家收购系数和手工费倍率道具"),
               picture(SUPPLIER_PICTURE), ink("。")}},
             {"补给方式", {ink("电脑版没有广告，也不能用外部资源兑换"), picture(COIN_STACK_PICTURE), ink("来补无限现金。")}},
         }},
    };
    // Goes last, so the sections before it read the same with or without the board.
    if (with_leaderboard) {
        sections.push_back({"排行榜",
                            {
                                {"无限天数榜", {ink("无限模式有自己的最高天数榜，和普通模式的分数榜分开。")}},
                                {"目标", {ink("用无限现金扛住越来越高的租金，先冲五天奖励，再冲最高天数纪录。")}},
                            }});
    }
    return sections;
}

std::string TutorialHelpPopup::number_marker(int number) {
    static const char* const CIRCLED[] = {"①", "②", "③", "④"};
    // 3 reads CIRCLED[2], "③". Zero, negative numbers and anything from 5 up miss the table and
    // print as digits, 5 giving "5.".
    if (number >= 1 && number <= 4) return CIRCLED[number - 1];
    return std::to_string(number) + ".";
}

std::string TutorialHelpPopup::title_separator(const std::string& locale) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test: "en" and "en_US" pass, "zh_CN" does not.
    return locale.rfind("en", 0) == 0 ? ": " : "：";
}

std::string TutorialHelpPopup::translate_segment(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    // Empty or wholly blank text comes back unchanged, without a lookup.
    if (begin == end) return text;
    const std::string core = text.substr(begin, end - begin);
    const LocalizationService* localization = LocalizationService::find();
    std::string out = localization ? localization->catalog().lookup(core) : core;
    // A run of blanks shrinks to one space, and a tab or line break turns into one: two spaces,
    // "abc" and a line break are looked up as "abc" and, with no localization service, come back
    // as " abc ".
    if (begin > 0) out.insert(out.begin(), ' ');
    if (end < text.size()) out.push_back(' ');
    return out;
}

// ---- The popup ----------------------------------------------------------------------------------------------

TutorialHelpPopup::TutorialHelpPopup() : eng::Control("TutorialHelpPopup") {}

bool TutorialHelpPopup::shows_permanent_help() const {
    // Without a save service the normal help is shown, whatever mode was asked for.
    const auto* saves = eng::find_service<SaveService>();
    return _permanent_mode && saves && saves->infinite_mode_enabled();
}

void TutorialHelpPopup::_ready() {
    set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    set_mouse_filter(eng::MouseFilter::STOP);
    set_theme(PaperStyle::create_default_theme());
    set_z_index(POPUP_Z);
    // _build_queued is not cleared again, so a second _ready cannot queue another build.
    if (_build_queued || _built) return;
    _build_queued = true;
    // Built at the end of the frame it was added in, once.
    tree()->scheduler().call_deferred(*this, [this] { _build(); });
}

void TutorialHelpPopup::_resized() { _place_card(); }

// Runs on each resize and once from _build. Resizes that come before the card exists do nothing
// here, and the call in _build makes up for them.
void TutorialHelpPopup::_place_card() {
    eng::Control* card = _card.get();
    if (!card) return;
    const Vec2f viewport = PopupStyle::viewport_size(this);
    // Both tests must hold: 1280x720 takes this branch, 1000x1000 and 1080x1920 take the other.
    // The card is centred by anchoring both sides to the middle and pushing them out by half the
    // width, so a width of 820 gives offsets of -410 and 410.
    if (viewport.x >= LANDSCAPE_MIN_WIDTH && viewport.x > viewport.y) {
        const float width = PopupStyle::adaptive_center_width_for(viewport, 552, 820, 900);
        card->set_anchor(eng::SIDE_LEFT, 0.5f);
        card->set_anchor(eng::SIDE_RIGHT, 0.5f);
        card->set_offset(eng::SIDE_LEFT, -width / 2.0f);
        card->set_offset(eng::SIDE_RIGHT, width / 2.0f);
        card->set_anchor(eng::SIDE_TOP, 0.06f);
        card->set_anchor(eng::SIDE_BOTTOM, 0.94f);
    } else {
        card->set_anchor(eng::SIDE_LEFT, 0.04f);
        card->set_anchor(eng::SIDE_RIGHT, 0.96f);
        // A former wide layout leaves half the card width in the side offsets, so they must go
        // back to 0 for the anchors alone to give 92% of the width.
        card->set_offset(eng::SIDE_LEFT, 0);
        card->set_offset(eng::SIDE_RIGHT, 0);
        card->set_anchor(eng::SIDE_TOP, 0.035f);
        card->set_anchor(eng::SIDE_BOTTOM, 0.925f);
    }
    // In both layouts the height comes from the anchors alone: 88% of the parent's height when
    // wide, 89% otherwise.
    card->set_offset(eng::SIDE_TOP, 0);
    card->set_offset(eng::SIDE_BOTTOM, 0);
}

void TutorialHelpPopup::_build() {
    // A popup closed before the deferred call runs is left empty.
    if (_built || _closing) return;
    _built = true;
    eng::Control* overlay = add(PopupStyle::make_overlay(0));
    auto card = std::make_unique<eng::PanelContainer>("TutorialHelpCard");
    card->add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::paper_box(Tone::PAPER, 4, 16)));
    eng::PanelContainer* card_node = overlay->add(std::move(card));
    _card = eng::WeakRef<eng::Control>(card_node);
    _place_card();
    PopupStyle::add_corner_close(*card_node, [this] { close(); });

    auto* margin = card_node->make_child<eng::MarginContainer>("TutorialHelpMargin");
    margin->set_margins(14, 28, 14, 12);
    margin->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto* column = margin->make_child<eng::VBoxContainer>("TutorialHelpColumn");
    column->set_separation(8);

    auto scroll = std::make_unique<eng::ScrollContainer>("TutorialHelpScroll");
    // With no sideways scrolling and the sections filling the width, long lines have to wrap
    // inside the card.
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto sections = std::make_unique<eng::VBoxContainer>("TutorialHelpSections");
    sections->set_separation(12);
    sections->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    const LocalizationService* localization = LocalizationService::find();
    // Without a localization service translate_segment returns the Chinese text, so the fallback
    // locale picks the matching full-width colon.
    const std::string separator = title_separator(localization ? localization->get_locale() : "zh_CN");
    // The board section stays out when there is no profile service to ask.
    bool with_leaderboard = false;
    if (const auto* profile = eng::find_service<BuildProfileSwitches>()) {
        with_leaderboard = profile->is_public_surface_enabled("leaderboard");
    }
    const std::vector<Section> content = shows_permanent_help() ? permanent_sections(with_leaderboard) : normal_sections();
    for (const Section& section : content) sections->add(_make_section(section, separator));
    scroll->add(std::move(sections));
    eng::ScrollContainer* scroll_node = column->add(std::move(scroll));
    _scroll = eng::WeakRef<eng::ScrollContainer>(scroll_node);
    // Must come after the sections are added, since the walk reaches only children present now.
    // The confirm button sits in the dock beside the scroll area, so it keeps its own clicks.
    _wire_drag(*scroll_node);

    // The scroll area above takes the spare height, so the dock and its button stay in view
    // however long the help is.
    auto* dock = column->make_child<eng::CenterContainer>("TutorialHelpCloseDock");
    dock->set_custom_minimum_size(Vec2f(0, 76));
    auto confirm = LobbyHomeStyle::make_home_button("懂了开始", Tone::PAPER_BLUE, 26, Vec2f(210, 62));
    confirm->set_name("TutorialHelpClose");
    confirm->pressed.connect(*this, [this] {
        if (auto* sfx = eng::find_service<AudioSfxService>()) sfx->play_ui_click();
        close();
    });
    dock->add(std::move(confirm));
}

std::unique_ptr<eng::Control> TutorialHelpPopup::_make_section(const Section& section, const std::string& separator) {
    auto panel = std::make_unique<eng::PanelContainer>("TutorialHelpSection");
    eng::StyleBox box = PaperStyle::paper_box(Tone::PAPER_WARM, 2, 10);
    box.set_content_margin_all(14);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(box));
    auto* column = panel->make_child<eng::VBoxContainer>();
    column->set_separation(8);

    auto* pill = column->make_child<eng::PanelContainer>("TutorialHelpSectionTitle");
    eng::StyleBox pill_box = PaperStyle::paper_box(Tone::PAPER, 2, 22);
    pill_box.content_margin[eng::SIDE_LEFT] = 22;
    pill_box.content_margin[eng::SIDE_RIGHT] = 22;
    pill_box.content_margin[eng::SIDE_TOP] = 4;
    pill_box.content_margin[eng::SIDE_BOTTOM] = 4;
    pill->add_theme_stylebox_override("panel", eng::make_style_box(pill_box));
    // Keeps the pill as wide as its title plus the side margins instead of stretching it across
    // the section.
    pill->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    pill->add(PaperLabel::make(translate_segment(section.title), 30, SECTION_GREEN, PaperLabel::Layout::CENTRED));

    for (size_t i = 0; i < section.lines.size(); ++i) {
        column->add(_make_line(section.lines[i], static_cast<int>(i) + 1, separator));
    }
    return panel;
}

std::unique_ptr<eng::Control> TutorialHelpPopup::_make_line(const Line& line, int number, const std::string& separator) {
    auto label = std::make_unique<eng::RichTextLabel>("TutorialHelpLine" + std::to_string(number));
    // With markup off, square brackets in a translation are shown as they are; colours and
    // pictures come from the push and add calls below.
    label->set_bbcode_enabled(false);
    // The label grows to the height of its wrapped text and leaves the scrolling to the area
    // around it.
    label->set_fit_content(true);
    label->set_autowrap(true);
    label->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    label->add_theme_font_size_override("normal_font_size", 21);
    label->add_theme_color_override("default_color", PaperStyle::INK);
    label->add_theme_constant_override("line_separation", 5);
    label->push_color(NUMBER_BLUE);
    label->add_text(number_marker(number) + " " + translate_segment(line.title) + separator);
    label->pop();
    for (const Segment& segment : line.segments) {
        if (!segment.picture.empty()) {
            const eng::Texture& texture = inline_picture(segment.picture);
            // Skipped before the padding spaces are added, so a missing picture leaves no gap in
            // the line.
            if (texture.is_null()) continue;
            label->add_text(" ");
            label->add_image(texture, INLINE_ICON_SIZE, INLINE_ICON_SIZE);
            label->add_text(" ");
            continue;
        }
        label->push_color(segment.emphasis ? EMPHASIS_RED : PaperStyle::INK);
        label->add_text(translate_segment(segment.text));
        label->pop();
    }
    return label;
}

// ---- Drag to scroll -----------------------------------------------------------------------------------------

void TutorialHelpPopup::_wire_drag(eng::Control& control) {
    // The handler holds a plain reference to the control. That works because the signal is a
    // member of the same control, so it cannot fire after the control is gone.
    control.gui_input.connect(*this, [this, &control](const eng::InputEvent& event) { _on_drag_input(control, event); });
    // Everything inside lets the pointer through to the scroll area, so each event is seen once, there.
    _wire_drag_children(control);
}

void TutorialHelpPopup::_wire_drag_children(eng::Control& control) {
    // Nodes that are not controls are passed over together with whatever lies below them.
    for (eng::Node* child : control.children()) {
        if (auto* inner = dynamic_cast<eng::Control*>(child)) {
            inner->set_mouse_filter(eng::MouseFilter::IGNORE);
            _wire_drag_children(*inner);
        }
    }
}

// Follows one gesture from press to release. _dragging means the pointer went down here;
// _drag_started means the movement passed the threshold and now scrolls. The press and the small
// movements before the threshold are not accepted.
void TutorialHelpPopup::_on_drag_input(eng::Control& source, const eng::InputEvent& event) {
    const bool mouse_press = event.type == eng::InputEventType::MOUSE_BUTTON && event.button_index == eng::MouseButton::LEFT;
    const bool touch = event.type == eng::InputEventType::SCREEN_TOUCH;
    if ((mouse_press || touch) && event.pressed) {
        _dragging = true;
        _drag_started = false;
        _drag_start = event.global_position;
        _drag_last = event.global_position;
        return;
    }
    if ((mouse_press || touch) && !event.pressed) {
        // A drag never acts as a tap.
        if (_drag_started) source.accept_event();
        _dragging = false;
        _drag_started = false;
        return;
    }
    const bool mouse_drag = event.type == eng::InputEventType::MOUSE_MOTION && (event.button_mask & eng::MOUSE_MASK_LEFT);
    const bool touch_drag = event.type == eng::InputEventType::SCREEN_DRAG;
    if (!_dragging || !(mouse_drag || touch_drag)) return;
    float step = event.relative.y;
    // When an event carries next to no relative movement, the step comes from the last position,
    // so _drag_last may be overwritten only afterwards: going from y 300 to 288 gives -12.
    if (std::fabs(event.relative.x) + std::fabs(event.relative.y) < 0.01f) step = event.global_position.y - _drag_last.y;
    _drag_last = event.global_position;
    if (!_drag_started) {
        const float dy = std::fabs(event.global_position.y - _drag_start.y);
        const float dx = std::fabs(event.global_position.x - _drag_start.x);
        // 9 down and 12 sideways does not start a drag, 12 and 12 does. Distance covered before
        // the start is not made up; scrolling begins with the current step.
        if (dy < SURFACE_SCROLL_DRAG_THRESHOLD || dy < dx) return;
        _drag_started = true;
    }
    if (eng::ScrollContainer* scroll = _scroll.get()) {
        const int range = std::max(0, scroll->v_scroll_max());
        // The content follows the pointer, so moving down lowers the offset: at 100 a step of 30
        // gives 70, and a step of 130 stops at 0. The range is held at 0 or more so that the clamp
        // bounds cannot cross.
        const int offset = static_cast<int>(eng::clampi(scroll->v_scroll() - eng::round_half_away(step), 0, range));
        scroll->set_v_scroll(offset);
    }
    source.accept_event();
}

void TutorialHelpPopup::close() {
    if (_closing) return;
    // Set before the signal, so a listener that calls close again returns at once. Listeners still
    // find the popup alive, since it is freed only after they have run.
    _closing = true;
    closed.emit();
    queue_free();
}

}  // namespace lm
