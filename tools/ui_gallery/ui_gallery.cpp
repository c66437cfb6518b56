// Renders the interface kit's gallery to PNG pictures: every style factory, every drawn icon at two sizes,
// the shipped interface pictures, the home-screen kit, the shared widget helpers and the popups, in
// Chinese and in Latin text, at any window size. A tool for looking at the kit, not part of the game.
// Usage: ui_gallery --out DIR [--size WxH]... (default sizes 1280x720, 600x1067 and 960x540). Prints the
// written files as JSON; exit 0 done, 1 failed, 2 bad arguments.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "engine/platform/launch_options.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/pango_text_measure.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/texture_rect.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/tilted_frame.h"
#include "ui/visual/ui_art.h"

namespace {

using eng::Color;
using eng::Control;
using eng::Vec2f;
using lm::IconSvg;
using lm::LobbyHomeStyle;
using lm::PaperStyle;
using lm::PopupStyle;
using lm::ScreenWidgets;
using Tone = lm::PaperStyle::Tone;
using ControlPtr = std::unique_ptr<Control>;

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGS = 2;
constexpr float PAGE_MARGIN = 22;
constexpr int SECTION_GAP = 18;

// Says how one picture is written and laid out. Calling it picks a caption's language, so t("确定",
// "OK") gives "确定" when zh is true and "OK" otherwise. code only goes into the file name, so it
// has to be kept in agreement with zh by hand.
struct Lang {
    std::string code;
    bool zh = true;
    bool narrow = false;  // a portrait page: fewer columns
    // Chinese or Latin text of one caption.
    std::string operator()(const char* chinese, const char* latin) const { return zh ? chinese : latin; }
};

std::unique_ptr<eng::Label> caption(const std::string& text, int size = 15, const Color& color = PaperStyle::INK_SOFT) {
    auto label = std::make_unique<eng::Label>("", text);
    label->set_font_size(size);
    label->set_font_color(color);
    return label;
}

template <class T>
ControlPtr as_control(std::unique_ptr<T> c) {
    return ControlPtr(std::move(c));
}

// Takes ownership of the items, which must not be null because each is dereferenced here. The
// concrete container type is returned so that a caller can still adjust it before passing it on as
// a plain control.
std::unique_ptr<eng::HBoxContainer> row(std::vector<ControlPtr> items, int separation = 12) {
    auto r = std::make_unique<eng::HBoxContainer>();
    r->set_separation(separation);
    r->set_alignment(eng::BoxContainer::Alignment::BEGIN);
    for (auto& item : items) {
        // This replaces any vertical flag an item brought along. Items of different heights stay
        // at their own height and share a centre line instead of being stretched to the tallest
        // one.
        item->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        r->add(std::move(item));
    }
    return r;
}

// Unlike row, this leaves the items' size flags alone, so a hairline or a button row inside can
// still use the full width of the column.
std::unique_ptr<eng::VBoxContainer> column(std::vector<ControlPtr> items, int separation = 10) {
    auto c = std::make_unique<eng::VBoxContainer>();
    c->set_separation(separation);
    for (auto& item : items) c->add(std::move(item));
    return c;
}

// One labelled sample: the widget above its caption.
ControlPtr sample(ControlPtr widget, const std::string& text) {
    auto c = std::make_unique<eng::VBoxContainer>();
    c->set_separation(4);
    // The column is as wide as the wider of widget and caption. Without this flag a small coin
    // over a longer caption would be stretched to the caption's width.
    widget->set_h_size_flags(eng::SIZE_SHRINK_CENTER);
    c->add(std::move(widget));
    auto label = caption(text, 13);
    label->set_horizontal_alignment(eng::HorizontalAlignment::CENTER);
    c->add(std::move(label));
    return c;
}

// A section of the gallery: a paper note with its title over the samples.
ControlPtr section(const std::string& title, ControlPtr content, int tone = Tone::PAPER) {
    // The title goes in first and so stands on top. The note panel takes its size from this
    // column, which is the width flow later reads when it places the section in a row.
    std::vector<ControlPtr> parts;
    parts.push_back(caption(title, 17, PaperStyle::INK));
    parts.push_back(std::move(content));
    return LobbyHomeStyle::make_note_panel(column(std::move(parts), 8), tone);
}

ControlPtr icon_in_square(int kind, int size) {
    auto icon = IconSvg::make(kind, size);
    return icon;
}

// A button drawn still in one of its looks ("hover", "pressed"), as the pointer would show it.
std::unique_ptr<eng::Button> showing(std::unique_ptr<eng::Button> button, const char* look) {
    // Copies the look's box into the "normal" slot, so the look shows without any pointer event.
    // The box is read at this moment, so a change of tone has to come before this call. Only the
    // box is swapped; whatever else the button changes on hover stays as it is at rest.
    button->add_theme_stylebox_override("normal", button->get_theme_stylebox(look));
    return button;
}

// ------------------------------------------------------------------------------------------ Pages

std::vector<ControlPtr> kit_sections(const Lang& t) {
    // Each block below fills its own list and moves it into one section. The order of the blocks
    // is the order on the page, since flow places the sections as they come.
    std::vector<ControlPtr> out;
    {
        std::vector<ControlPtr> b;
        b.push_back(sample(PaperStyle::make_button(t("确定", "OK")), "BUTTON_BLUE"));
        b.push_back(sample(PaperStyle::make_button(t("买入", "Buy"), Tone::GOLD), "GOLD"));
        b.push_back(sample(PaperStyle::make_button(t("出售", "Sell"), Tone::JADE), "JADE"));
        auto red = PaperStyle::make_button(t("确认放弃", "Give up"), Tone::WARM_RED);
        ScreenWidgets::set_button_tone(*red, Tone::WARM_RED);
        b.push_back(sample(std::move(red), "WARM_RED"));
        b.push_back(sample(showing(PaperStyle::make_button(t("买入", "Buy"), Tone::GOLD), "hover"), t("悬停", "hover")));
        b.push_back(sample(showing(PaperStyle::make_button(t("买入", "Buy"), Tone::GOLD), "pressed"), t("按下", "pressed")));
        auto off = PaperStyle::make_button(t("不可用", "Disabled"), Tone::PAPER_COOL, 16);
        off->set_disabled(true);
        b.push_back(sample(std::move(off), t("禁用", "disabled")));
        std::vector<ControlPtr> second;
        // The seven samples are split into a row of three and a row of four. Moving the last four
        // out leaves null pointers behind in b, so the resize has to cut them off before row
        // dereferences its items.
        for (size_t i = 3; i < b.size(); ++i) second.push_back(std::move(b[i]));
        b.resize(3);
        std::vector<ControlPtr> rows;
        rows.push_back(row(std::move(b)));
        rows.push_back(row(std::move(second)));
        out.push_back(section(t("按钮 make_button", "Buttons make_button"), column(std::move(rows))));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(sample(PaperStyle::make_icon_button("≡", Tone::PAPER, 44), "≡ 44"));
        b.push_back(sample(PaperStyle::make_icon_button("?", Tone::GOLD, 44), "? 44"));
        auto lens = PaperStyle::make_icon_button("", Tone::PAPER, 42);
        // add hands back a plain pointer to the child, which the button now owns. It stays valid
        // when the button's own pointer is moved into sample, as the objects themselves do not
        // move. Centred, the 28 px icon leaves (42 - 28) / 2 = 7 px on each side.
        auto* icon = lens->add(IconSvg::make(IconSvg::Kind::LENS, 28));
        icon->set_anchors_and_offsets_preset(eng::LayoutPreset::CENTER);
        b.push_back(sample(std::move(lens), t("放大镜", "lens")));
        auto brush = PaperStyle::make_icon_button("", Tone::JADE, 42);
        auto* pic = brush->make_child<eng::TextureRect>();
        pic->set_texture(eng::Texture::load("assets/ui/icons/brush_pen.png"));
        // Keeps the picture's own pixel size from setting the minimum size of the control, so the
        // button decides how large the brush is drawn.
        pic->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        pic->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        // The 6 px inset on every side leaves 42 - 12 = 30 px for the picture, and the aspect
        // setting above fits it in there undistorted.
        pic->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT, eng::PresetResizeMode::KEEP_SIZE, 6);
        b.push_back(sample(std::move(brush), t("笔刷", "brush")));
        b.push_back(sample(showing(PaperStyle::make_icon_button("?", Tone::GOLD, 44), "hover"), t("悬停", "hover")));
        b.push_back(sample(showing(PaperStyle::make_icon_button("?", Tone::GOLD, 44), "pressed"), t("按下", "pressed")));
        out.push_back(section(t("图标按钮 make_icon_button", "Icon buttons make_icon_button"), row(std::move(b))));
    }
    {
        std::vector<ControlPtr> b;
        // The chips go into the row without a sample caption, as each already shows its own label
        // and value.
        b.push_back(PaperStyle::make_hud_chip(t("天数", "Day"), "2/6"));
        b.push_back(PaperStyle::make_hud_chip(t("现金", "Cash"), "1280", Tone::GOLD));
        b.push_back(PaperStyle::make_hud_chip(t("租金", "Rent"), "310", Tone::PAPER_PINK));
        b.push_back(PaperStyle::make_hud_chip(t("阶段", "Phase"), t("进货", "Buying"), Tone::PAPER_BLUE));
        out.push_back(section(t("状态条 make_hud_chip", "HUD chips make_hud_chip"), row(std::move(b))));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(PaperStyle::make_stamp(t("出 价", "BID")));
        b.push_back(PaperStyle::make_stamp(t("结清", "PAID"), PaperStyle::JADE_DEEP, 6));
        b.push_back(PaperStyle::make_stamp(t("已 完 工", "DONE"), PaperStyle::GOLD_DEEP, -4));
        b.push_back(PaperStyle::make_stamp(t("好感升级", "LIKED"), PaperStyle::WARM_RED_DEEP, 10));
        out.push_back(section(t("印章 make_stamp", "Stamps make_stamp"), row(std::move(b), 18)));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(PaperStyle::make_calendar_badge(3, t("天", "DAY")));
        b.push_back(PaperStyle::make_calendar_badge(12, t("日", "DAY")));
        b.push_back(PaperStyle::make_spiral_rings(6));
        out.push_back(section(t("日历与线圈", "Calendar and rings"), row(std::move(b), 16)));
    }
    {
        std::vector<ControlPtr> b;
        for (int size : {11, 22, 30}) b.push_back(sample(PaperStyle::make_coin_icon(size), std::to_string(size)));
        for (int size : {16, 28}) b.push_back(sample(PaperStyle::make_diamond_icon(size), std::to_string(size)));
        // The captions are typed by hand and not derived. This call leaves the total to the
        // helper's default, so "3/8" has to be changed along with that default; the next one
        // passes both numbers.
        b.push_back(sample(PaperStyle::make_risk_dots(3), "3/8"));
        b.push_back(sample(PaperStyle::make_risk_dots(4, 5), "4/5"));
        out.push_back(section(t("货币与风险", "Currency and risk"), row(std::move(b), 14)));
    }
    {
        std::vector<ControlPtr> b;
        // Pairs each tone with the text shown on its box. The text is the constant's short name,
        // so it is the same in both languages.
        const struct {
            int tone;
            const char* name;
        } tones[] = {{Tone::PAPER, "PAPER"}, {Tone::PAPER_WARM, "WARM"}, {Tone::PAPER_COOL, "COOL"},
                     {Tone::PAPER_BLUE, "BLUE"}, {Tone::PAPER_PINK, "PINK"}};
        for (const auto& tone : tones) {
            auto panel = std::make_unique<eng::PanelContainer>();
            // Puts the bare box on a plain panel, without the button or note helpers around it, so
            // what shows is the box factory's own border and fill.
            panel->add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::paper_box(tone.tone)));
            panel->add(caption(tone.name, 14, PaperStyle::INK));
            b.push_back(std::move(panel));
        }
        auto chip = std::make_unique<eng::PanelContainer>();
        chip->add_theme_stylebox_override("panel", eng::make_style_box(PaperStyle::chip_box(Tone::JADE)));
        chip->add(caption("chip_box", 14, PaperStyle::INK));
        b.push_back(std::move(chip));
        out.push_back(section(t("纸盒 paper_box", "Boxes paper_box"), row(std::move(b), 12)));
    }
    return out;
}

std::vector<ControlPtr> icon_sections(const Lang& t) {
    // Indexed by the icon's kind number, so the names have to follow the order of the kinds, and
    // there must be at least KIND_COUNT of them or the loop below reads past the end.
    static const char* const names[] = {"GEAR", "TROPHY", "LOCK", "HOME", "LENS", "CUSTOMER", "SIGN",
                                        "RESIN", "MASTER", "LAMP", "BARGAIN", "COUPON", "STAR", "ITEM_SCROLL"};
    std::vector<ControlPtr> out;
    for (int size : {16, 64}) {
        auto grid = std::make_unique<eng::GridContainer>();
        // The 14 names give one row of small icons. At 64 px they take two rows of seven, or on a
        // narrow page three rows of five, five and four.
        grid->set_columns(size == 16 ? 14 : (t.narrow ? 5 : 7));
        grid->set_h_separation(size == 16 ? 14 : 16);
        grid->set_v_separation(8);
        // Small icons get an empty caption, since a name under a 16 px icon would be far wider
        // than the icon and push the columns apart.
        for (int k = 0; k < IconSvg::KIND_COUNT; ++k) grid->add(sample(icon_in_square(k, size), size == 64 ? names[k] : ""));
        out.push_back(section(t("绘制图标 ", "Drawn icons ") + std::to_string(size) + " px", std::move(grid)));
    }
    {
        // Drawn at 16 px and shown four times larger, pixel for pixel.
        auto grid = std::make_unique<eng::GridContainer>();
        grid->set_columns(t.narrow ? 7 : 14);
        grid->set_h_separation(6);
        grid->set_v_separation(6);
        for (int k = 0; k < IconSvg::KIND_COUNT; ++k) {
            // An unsaved picture: its path is empty because it is only rendered in memory. k is
            // captured by value, so each drawing keeps its own kind whatever the loop does next.
            const lm::UiArt::Picture small{"", 16, 16, [k](eng::Canvas& c, const Vec2f& size) { IconSvg::draw_kind(c, k, size); }};
            auto pic = std::make_unique<eng::TextureRect>();
            pic->set_texture(eng::Texture::create(std::make_shared<eng::Image>(lm::UiArt::render(small))));
            pic->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
            // Nearest sampling turns each drawn pixel into a sharp 4 by 4 square (64 / 16 = 4).
            // Smoothing would blend the edges and hide how the icon sits on the pixel grid.
            pic->set_texture_filter(eng::TextureFilter::NEAREST);
            pic->set_custom_minimum_size(Vec2f(64, 64));
            grid->add(std::move(pic));
        }
        out.push_back(section(t("16 px 放大四倍", "16 px, four times larger"), std::move(grid)));
    }
    {
        auto grid = std::make_unique<eng::GridContainer>();
        grid->set_columns(t.narrow ? 4 : 7);
        grid->set_h_separation(14);
        grid->set_v_separation(8);
        for (const lm::UiArt::Picture& p : lm::UiArt::pictures()) {
            // Takes what follows the last slash: "assets/ui/icons/brush_pen.png" becomes
            // "brush_pen.png". With no slash, rfind gives npos, adding 1 wraps to 0, and the whole
            // path is kept.
            const std::string name = p.path.substr(p.path.rfind('/') + 1);
            auto pair = std::make_unique<eng::HBoxContainer>();
            pair->set_separation(4);
            for (int side : {24, 56}) {
                auto pic = std::make_unique<eng::TextureRect>();
                // Loads the shipped file by its path, where the enlarged icons above are drawn
                // afresh. A change to the drawing code therefore shows here only after the picture
                // has been baked again.
                pic->set_texture(eng::Texture::load(p.path));
                pic->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
                pic->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
                pic->set_custom_minimum_size(Vec2f(float(side), float(side)));
                pic->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
                pair->add(std::move(pic));
            }
            // Cuts the last four characters, ".png", for the caption. This relies on every listed
            // path ending in a dot and three letters; a longer extension would leave part of
            // itself in the name.
            grid->add(sample(std::move(pair), name.substr(0, name.size() - 4)));
        }
        out.push_back(section(t("界面图片 (24 与 56 px)", "Interface pictures (24 and 56 px)"), std::move(grid)));
    }
    {
        std::vector<ControlPtr> b;
        for (int k : {IconSvg::Kind::HOME, IconSvg::Kind::STAR, IconSvg::Kind::LOCK}) {
            auto icon = IconSvg::make(k, 32);
            // The tint is laid over the finished icon, so one drawing serves both the normal and
            // the greyed look.
            icon->set_modulate(Color(0.55, 0.55, 0.55, 0.6));
            b.push_back(std::move(icon));
        }
        out.push_back(section(t("禁用着色", "Tinted (disabled)"), row(std::move(b))));
    }
    return out;
}

std::vector<ControlPtr> home_sections(const Lang& t) {
    // These sections are also what lies behind the modal on the popup and confirm pages, so a
    // change here alters the pictures of three pages.
    std::vector<ControlPtr> out;
    {
        std::vector<ControlPtr> b;
        b.push_back(LobbyHomeStyle::make_note_panel(caption(t("今日行情：翡翠走俏", "Market today: jade is hot"), 18, PaperStyle::INK),
                                                    Tone::PAPER_WARM, {}, true, false, -2));
        b.push_back(LobbyHomeStyle::make_note_panel(caption(t("第三天", "Day three"), 18, PaperStyle::INK), Tone::PAPER_COOL,
                                                    Vec2f(150, 0), false, true, 3));
        b.push_back(LobbyHomeStyle::make_note_panel(caption(t("便签", "Note"), 18, PaperStyle::INK), Tone::PAPER_PINK));
        // Room above for the tape and the pin.
        out.push_back(section(t("便签 make_note_panel", "Notes make_note_panel"),
                              ScreenWidgets::with_top_margin(row(std::move(b), 26), 12)));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(LobbyHomeStyle::make_home_button(t("开始摆摊", "Open the stall")));
        b.push_back(LobbyHomeStyle::make_home_button(t("继续", "Continue"), Tone::JADE));
        auto off = LobbyHomeStyle::make_home_button(t("未解锁", "Locked"), Tone::GOLD, 18);
        off->set_disabled(true);
        b.push_back(std::move(off));
        b.push_back(LobbyHomeStyle::make_icon_button("≡"));
        // Built with empty text and given its icon afterwards, like the lens button of the kit
        // page. Here the 30 px gear in a 48 px button leaves 9 px on each side.
        auto gear = LobbyHomeStyle::make_icon_button("", Tone::PAPER, 48);
        auto* icon = gear->add(IconSvg::make(IconSvg::Kind::GEAR, 30));
        icon->set_anchors_and_offsets_preset(eng::LayoutPreset::CENTER);
        b.push_back(std::move(gear));
        out.push_back(section(t("主页按钮 make_home_button", "Home buttons make_home_button"), row(std::move(b))));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(LobbyHomeStyle::make_badge(t("新", "NEW")));
        b.push_back(LobbyHomeStyle::make_badge("×1.5", Tone::GOLD));
        b.push_back(LobbyHomeStyle::make_badge(t("高风险", "Risky"), Tone::WARM_RED, 16));
        b.push_back(LobbyHomeStyle::make_tape());
        b.push_back(LobbyHomeStyle::make_pin());
        out.push_back(section(t("徽章、胶带与图钉", "Badges, tape and pins"), row(std::move(b), 16)));
    }
    return out;
}

std::vector<ControlPtr> widget_sections(const Lang& t, const ScreenWidgets& pc, const ScreenWidgets& portrait) {
    // pc and portrait are two helpers that differ in the answer they give to whether the layout is
    // the wide one. Calls on an instance may depend on that answer; calls on the class are the
    // same for both.
    std::vector<ControlPtr> out;
    {
        std::vector<ControlPtr> b;
        b.push_back(pc.make_cta(t("去卖货", "Go sell"), Tone::WARM_RED, {}));
        b.push_back(pc.make_cta(t("继续", "Continue"), Tone::JADE, {}));
        auto off = pc.make_cta(t("现金不足", "Not enough cash"), Tone::GOLD, {});
        off->set_disabled(true);
        b.push_back(std::move(off));
        auto r = ScreenWidgets::button_row(std::move(b), 10);
        // A section is placed at its minimum width, so without this the row would shrink to its
        // buttons and not show how they share a wider space.
        r->set_custom_minimum_size(Vec2f(560, 0));
        std::vector<ControlPtr> parts;
        parts.push_back(std::move(r));
        std::vector<ControlPtr> small;
        small.push_back(pc.small_button(t("详情", "Details"), [] {}));
        auto coin = pc.make_cta(t("买入 320", "Buy 320"), Tone::GOLD, {});
        ScreenWidgets::apply_coin_button_icon(*coin);
        // Set after make_cta so that it has the last word. Filling without expanding keeps the
        // button from claiming the spare width of the row, and row below changes only the vertical
        // flag.
        coin->set_h_size_flags(eng::SIZE_FILL);
        small.push_back(std::move(coin));
        // The one button from the portrait helper, placed beside those of the wide one so that the
        // two can be compared in a single picture.
        small.push_back(portrait.make_cta(t("竖屏", "Portrait"), Tone::PAPER, {}));
        parts.push_back(row(std::move(small), 10));
        out.push_back(section(t("行动按钮 make_cta", "Call to action make_cta"), column(std::move(parts))));
    }
    {
        std::vector<ControlPtr> b;
        for (int tone : {Tone::PAPER, Tone::JADE, Tone::GOLD, Tone::WARM_RED, Tone::BUTTON_BLUE}) {
            // The same label in every tone leaves the colour as the only difference between the
            // five buttons.
            auto button = PaperStyle::make_button(t("停用", "Off"), tone, 18);
            ScreenWidgets::set_button_tone(*button, tone);
            button->set_disabled(true);
            b.push_back(std::move(button));
        }
        out.push_back(section(t("停用色调 disabled_button_box", "Disabled tones disabled_button_box"), row(std::move(b), 8)));
    }
    {
        std::vector<ControlPtr> b;
        b.push_back(pc.make_cta(t("刷一下", "Brush"), Tone::JADE, {}));
        b.push_back(pc.make_cta(t("请藏家来看看这块料", "Invite a collector to look at it"), Tone::GOLD, {}));
        b.push_back(pc.make_cta(t("收工", "Done"), Tone::PAPER, {}));
        auto r = ScreenWidgets::processing_action_row(std::move(b));
        // Gives the row a set width to divide among one long label and two short ones, which is
        // the case worth looking at here.
        r->set_custom_minimum_size(Vec2f(520, 0));
        out.push_back(section(t("加工行 processing_action_row", "Action row processing_action_row"), std::move(r)));
    }
    {
        std::vector<ControlPtr> lines;
        lines.push_back(pc.invoice_line(t("卖货收入", "Sales"), 1280));
        lines.push_back(pc.invoice_line_minus(t("租金", "Rent"), 310));
        lines.push_back(ScreenWidgets::dashed_hairline());
        lines.push_back(ScreenWidgets::invoice_line_value(t("评级", "Grade"), "A+"));
        lines.push_back(ScreenWidgets::solid_hairline());
        auto c = column(std::move(lines), 6);
        // Holds the lines at 360 px or more. At its minimum width the column would be only as wide
        // as its longest line, with no room between the labels and the amounts.
        c->set_custom_minimum_size(Vec2f(360, 0));
        out.push_back(section(t("账单 invoice_line", "Invoice invoice_line"), std::move(c), Tone::PAPER_WARM));
    }
    {
        std::vector<ControlPtr> b;
        // Three totals, from few pips to many, show how the helper copes as the count grows. The
        // captions repeat the arguments by hand.
        b.push_back(sample(ScreenWidgets::level_pips(2, 3), "2/3"));
        b.push_back(sample(ScreenWidgets::level_pips(5, 12), "5/12"));
        b.push_back(sample(ScreenWidgets::level_pips(7, 20), "7/20"));
        out.push_back(section(t("等级 level_pips", "Levels level_pips"), row(std::move(b), 18)));
    }
    return out;
}

// A tall modal over a lobby-like background: binding, close disc, scrolling body, divider, buttons.
void build_popup(Control& screen, const Lang& t, const ScreenWidgets& widgets, bool tall) {
    // The screen owns the overlay, the overlay owns the card, and the card owns the column. The
    // plain pointers used from here on stay valid as long as the screen does.
    Control* overlay = screen.add(PopupStyle::make_overlay(160));
    lm::PopupCard* card = nullptr;
    if (tall) {
        // The tall card is placed by anchors, from 10% to 90% of the overlay's height: on a 720 px
        // page that is from 72 to 648, or 576 px. The height does not depend on the content, which
        // is why the body has to scroll.
        card = overlay->add(PopupStyle::make_card(Tone::PAPER, PopupStyle::DEFAULT_ANCHOR_LEFT,
                                                  PopupStyle::DEFAULT_ANCHOR_RIGHT, 0.1f, 0.9f));
    } else {
        // The lobby's way: a centring container places the card at the adaptive width.
        auto* centre = overlay->make_child<eng::CenterContainer>();
        // The container must cover the whole overlay, since it centres the card within its own
        // area.
        centre->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        card = centre->add(PopupStyle::make_card(Tone::PAPER));
        // The width is set, while a minimum height of 0 leaves the height to the content. This
        // suits the short dialog, which has no scrolling part.
        card->set_custom_minimum_size(Vec2f(PopupStyle::adaptive_center_width(516), 0));
    }
    PopupStyle::add_tape_strips(*card);
    // The handler does nothing because the popup is only drawn; the close disc just has to be
    // there.
    PopupStyle::add_corner_close(*card, [] {});
    auto* col = card->add(PopupStyle::make_column());
    col->add(PopupStyle::make_title(tall ? t("设置", "Settings") : t("确定删除存档？", "Delete the save?"), !tall));
    col->add(PopupStyle::make_subtitle(t("存档删除后不可恢复，新手引导会重新开始。", "A deleted save cannot come back; the tutorial starts again.")));
    if (tall) {
        std::vector<ControlPtr> rows;
        // The two lists run in parallel and the loop below counts to 7, so adding an entry means
        // changing both lists and the count.
        const char* zh[] = {"音乐", "音效", "无边框窗口", "语言", "删除存档", "规则说明", "关于"};
        const char* en[] = {"Music", "Sound", "Borderless window", "Language", "Delete save", "Rules", "About"};
        for (int i = 0; i < 7; ++i) {
            auto line = std::make_unique<eng::HBoxContainer>();
            auto name = caption(t(zh[i], en[i]), 24, PaperStyle::INK);
            name->set_vertical_alignment(eng::VerticalAlignment::CENTER);
            // The name takes all the spare width of its line, which pushes the switch to the right
            // edge and lines the switches up under one another.
            name->set_h_size_flags(eng::SIZE_EXPAND_FILL);
            line->add(std::move(name));
            // Even lines are on and odd ones off, so the picture shows both states: four jade "On"
            // buttons and three paper "Off" ones.
            line->add(PaperStyle::make_button(i % 2 == 0 ? t("开", "On") : t("关", "Off"), i % 2 == 0 ? Tone::JADE : Tone::PAPER, 20));
            rows.push_back(std::move(line));
            rows.push_back(ScreenWidgets::dashed_hairline());
        }
        rows.push_back(PopupStyle::make_body_panel(
            t("每一局从第一天开始，每天要交一次租金。\n租金会越来越高，交不起就收摊结算。",
              "Every run starts on day one and the rent is due each day.\nIt keeps rising; when you cannot pay, the stall closes.")));
        // The seven lines, their hairlines and the rules text scroll together inside the card when
        // they are taller than the space left to them.
        col->add(PopupStyle::make_scroll_body(column(std::move(rows), 10)));
    } else {
        col->add(PopupStyle::make_body_panel(t("删除后，所有进度都会清空。", "Every bit of progress will be cleared.")));
    }
    // The divider and the buttons go into the card's column and not into the scrolling body, so
    // they stay in view however long the body is.
    col->add(PopupStyle::make_dashed_divider());
    std::vector<ControlPtr> buttons;
    buttons.push_back(widgets.make_cta(t("取消", "Cancel"), Tone::PAPER, {}));
    buttons.push_back(widgets.make_cta(tall ? t("完成", "Done") : t("删除", "Delete"), tall ? Tone::JADE : Tone::WARM_RED, {}));
    col->add(ScreenWidgets::button_row(std::move(buttons), 12));
}

// ------------------------------------------------------------------------------------------ Rendering

struct Page {
    // Becomes the first part of the picture's file name, so two pages with the same name would
    // overwrite each other.
    std::string name;
    // Builds the sections anew for each language and size, because the controls are handed over to
    // the tree of that one picture. Either function may be left empty; render_page tests both
    // before calling them.
    std::function<std::vector<ControlPtr>(const Lang&)> sections;
    // Adds its popup to a screen that already holds the sections, so the popup is drawn over them.
    std::function<void(Control&, const Lang&)> modal;
};

// Lays the sections out in rows that fit the page width.
void flow(Control& screen, eng::SceneTree& tree, std::vector<ControlPtr> sections, float width) {
    auto* margin = screen.make_child<eng::MarginContainer>();
    margin->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    margin->set_margins(int(PAGE_MARGIN), int(PAGE_MARGIN), int(PAGE_MARGIN), int(PAGE_MARGIN));
    auto* rows = margin->make_child<eng::VBoxContainer>();
    rows->set_separation(SECTION_GAP);
    // The sections wait here until their widths are known. They have to be in the tree to be
    // measured, but the row each belongs to is not decided before that.
    auto* holder = screen.make_child<Control>();
    std::vector<Control*> placed;
    for (auto& s : sections) placed.push_back(holder->add(std::move(s)));
    // Lays the tree out at once, ahead of the loop that reads the minimum sizes, so that the
    // widths are taken from sections that are already in the tree with its theme.
    tree.layout_now();
    eng::HBoxContainer* current = nullptr;
    float used = 0;
    for (Control* s : placed) {
        const float w = s->combined_minimum_size().x;
        // With 1236 px to fill, sections of 600 and 500 share a row (600 + 18 + 500 = 1118), and a
        // third of 200 starts a new one (1118 + 18 + 200 = 1336). A section wider than the page
        // still gets a row, alone, and runs over the edge.
        if (!current || used + SECTION_GAP + w > width) {
            current = rows->make_child<eng::HBoxContainer>();
            current->set_separation(SECTION_GAP);
            used = 0;
        } else {
            used += SECTION_GAP;
        }
        used += w;
        // Sections in one row keep their own height and line up at the top; without this the
        // shorter notes would be stretched to the tallest.
        s->set_v_size_flags(eng::SIZE_SHRINK_BEGIN);
        s->reparent(current);
    }
    // By now every section has moved to its row, so only the empty holder goes. Freeing it while
    // it still had children would take them along.
    holder->queue_free();
}

bool render_page(const Page& page, const Lang& lang, int width, int height, const std::string& path) {
    // Each picture gets a tree of its own, so no control, scroll position or layout is carried
    // over from the page before.
    eng::SceneTree tree;
    // The size must be set before any content comes in: flow runs a layout itself, and the modals
    // ask for the viewport's width to choose their form.
    tree.set_viewport_size(Vec2f(float(width), float(height)));
    auto* screen = tree.root()->make_child<Control>("Gallery");
    screen->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    screen->set_theme(PaperStyle::create_default_theme());
    // Added first so that it lies beneath the sections and the popup, which come after it.
    screen->add(LobbyHomeStyle::make_cutting_mat_background());
    // The margin is taken off on both sides to match the container in flow: a 1280 px page leaves
    // 1280 - 44 = 1236 px for the rows, a 600 px page 556.
    if (page.sections) flow(*screen, tree, page.sections(lang), float(width) - 2 * PAGE_MARGIN);
    if (page.modal) page.modal(*screen, lang);
    // The frames run when sections and popup are all in place and flow has queued its holder for
    // freeing, so the picture shows the settled tree.
    for (int i = 0; i < 4; ++i) tree.run_frame();
    eng::ScreenRenderer renderer(tree);
    renderer.render(true);
    return renderer.write_png(path);
}

bool parse_size(const std::string& s, int& w, int& h) {
    // Returns false for text that is no size and for a side outside 64 to 4096, both ends allowed.
    // In the second case w and h are already written, so the caller must go by the result and not
    // by the values.
    eng::Size2i size;
    if (!eng::LaunchOptions::parse_size(s, size)) return false;
    w = size.width;
    h = size.height;
    return w >= 64 && h >= 64 && w <= 4096 && h <= 4096;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Log::set_all_to_stderr(true);
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string out_dir;
    std::vector<std::pair<int, int>> sizes;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option counts only if a value follows it, so a trailing "--out" or "--size" falls
        // through to the usage message. A second "--out" replaces the first, while each "--size"
        // adds one more size.
        if (args[i] == "--out" && i + 1 < args.size()) {
            out_dir = args[++i];
        } else if (args[i] == "--size" && i + 1 < args.size()) {
            int w = 0, h = 0;
            // The increment steps onto the value, so args[i] in the message below is the rejected
            // text and not the option.
            if (!parse_size(args[++i], w, h)) {
                std::fprintf(stderr, "ui_gallery: bad size %s (WxH)\n", args[i].c_str());
                return EXIT_BAD_ARGS;
            }
            sizes.emplace_back(w, h);
        } else {
            std::fprintf(stderr, "usage: ui_gallery --out DIR [--size WxH]...\n");
            return EXIT_BAD_ARGS;
        }
    }
    if (out_dir.empty()) {
        std::fprintf(stderr, "usage: ui_gallery --out DIR [--size WxH]...\n");
        return EXIT_BAD_ARGS;
    }
    // The defaults apply only when no size was given; a single "--size" replaces all three of
    // them.
    if (sizes.empty()) sizes = {{1280, 720}, {600, 1067}, {960, 540}};
    if (!eng::FileSystem::make_dirs(out_dir)) {
        std::fprintf(stderr, "ui_gallery: cannot create %s\n", out_dir.c_str());
        return EXIT_FAILED;
    }
    // Has to come before the first page is built, since flow places the sections by widths that
    // depend on measured text.
    eng::PangoTextMeasure::install();

    // Six pages in two languages and, by default, three sizes make 36 pictures.
    const std::vector<Page> pages = {
        {"kit", kit_sections, {}},
        {"icons", icon_sections, {}},
        {"home", home_sections, {}},
        {"widgets",
         [](const Lang& t) {
             // Fixed answers instead of the real page width, so both forms of the buttons appear
             // on this page at every size.
             const ScreenWidgets pc([] { return true; }, {});
             const ScreenWidgets portrait([] { return false; }, {});
             return widget_sections(t, pc, portrait);
         },
         {}},
        {"popup", home_sections,
         [](Control& screen, const Lang& t) {
             // Here the answer follows the page: 1280 px wide gives the wide form, 960 and 600 do
             // not. It is worked out once and captured by value, so the helper does not refer back
             // to the screen.
             const bool pc = PopupStyle::viewport_size(&screen).x >= 1000;
             build_popup(screen, t, ScreenWidgets([pc] { return pc; }, {}), true);
         }},
        {"confirm", home_sections,
         [](Control& screen, const Lang& t) {
             const bool pc = PopupStyle::viewport_size(&screen).x >= 1000;
             build_popup(screen, t, ScreenWidgets([pc] { return pc; }, {}), false);
         }},
    };
    eng::Json written = eng::Json::array();
    for (const Lang& lang : {Lang{"zh", true}, Lang{"en", false}}) {
        for (const Page& page : pages) {
            for (const auto& [w, h] : sizes) {
                // The kit page in Chinese at 1280 by 720 becomes "kit_zh_1280x720.png". Giving the
                // same size twice draws the same file twice and lists it twice.
                const std::string name = page.name + "_" + lang.code + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
                const std::string path = eng::FileSystem::join(out_dir, name);
                Lang shown = lang;
                // Set on a copy because the language is shared by all the sizes. Of the defaults
                // only 600 px counts as narrow; 960 px still gets the full number of columns.
                shown.narrow = w < 900;
                if (!render_page(page, shown, w, h, path)) {
                    std::fprintf(stderr, "ui_gallery: could not write %s\n", path.c_str());
                    // Stops at the first failure. The pictures written so far stay in the
                    // directory, but no JSON list is printed for them.
                    return EXIT_FAILED;
                }
                // The pictures are made again at every run; keep no copy of the last ones.
                eng::FileSystem::remove_file(path + ".bak");
                written.push_back(name);
            }
        }
    }
    // The list holds file names relative to the output directory, not full paths, and is printed
    // only after every picture has been written.
    std::printf("%s\n", written.dump(2).c_str());
    return EXIT_OK;
}
