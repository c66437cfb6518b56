// The desktop main menu: the title sign over the column of rows, the wishlist row, the notice bar and
// the version label, the quit confirmation, and the level select's way back to the menu.
#include <algorithm>
#include <cmath>

#include "engine/core/service_registry.h"
#include "engine/platform/app.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/texture_rect.h"
#include "platform/steam_service.h"
#include "services/build_profile_switches.h"
#include "services/save_service.h"
#include "systems/runtime/permanent_mode_config.h"
#include "ui/lobby/lobby_screen.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/lobby_home_style.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_card.h"
#include "ui/visual/popup_style.h"

#ifndef LUMATRA_FULL_GAME_STEAM_STORE_URL
// A build that defines the address itself keeps its own value; this one applies only when none was
// given.
#define LUMATRA_FULL_GAME_STEAM_STORE_URL ""
#endif

namespace lm {

const char* const LobbyScreen::FULL_GAME_STEAM_STORE_URL = LUMATRA_FULL_GAME_STEAM_STORE_URL;

namespace {

// The sign's height varies between the minimum and MENU_TITLE_HEIGHT, depending on how much room
// the rows leave; its width is fixed.
constexpr float MENU_TITLE_WIDTH = 640, MENU_TITLE_HEIGHT = 230, MENU_TITLE_MIN_HEIGHT = 120;
constexpr float MENU_ROW_SEPARATION = 8;
constexpr float MENU_EDGE = 28;
constexpr float WISHLIST_WIDTH = 300;
constexpr float NOTICE_HEIGHT = 46;
constexpr eng::Color VERSION_COLOR{1.0, 1.0, 1.0, 0.55};
constexpr eng::Color SCRIM_COLOR{0.02, 0.07, 0.04, 1.0};

// "PCMenuRow_" and the second line in lower case, blanks as underscores.
std::string row_node_name(const std::string& second_line) {
    std::string name = "PCMenuRow_";
    for (char c : second_line) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

void draw_scrim(eng::Canvas& canvas, const eng::Vec2f& size) {
    // Written as a negated comparison so that a NaN size is turned away as well as zero and
    // negative ones.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
    // Stacked ellipses, each a little smaller and each adding a little shade: darkest in the middle.
    constexpr int STEPS = 18;
    const eng::Vec2f centre(size.x / 2.0f, size.y * 0.54f);
    // The radius follows the diagonal so the shade reaches the corners. At 1280 x 720 the diagonal
    // is about 1469, giving about 911 across and, after the second 0.62, about 565 down: the
    // largest ellipse just covers the corners.
    const float reach = std::hypot(size.x, size.y) * 0.62f;
    for (int i = 0; i < STEPS; ++i) {
        // Runs from 1 for the first, largest ellipse down to 1/18 for the last, so t never reaches
        // zero and no polygon collapses to a point.
        const float t = 1.0f - static_cast<float>(i) / STEPS;
        std::vector<eng::Vec2f> points;
        for (int k = 0; k < 48; ++k) {
            const float a = static_cast<float>(k) / 48.0f * 2.0f * 3.14159265f;
            points.emplace_back(centre.x + std::cos(a) * reach * t, centre.y + std::sin(a) * reach * t * 0.62f);
        }
        eng::Color shade = SCRIM_COLOR;
        // One layer is barely visible, but they add up: where all 18 overlap the shade is 1 -
        // 0.972^18, about 0.40. Changing STEPS therefore changes the darkness as well as the
        // smoothness.
        shade.a = 0.028;
        canvas.draw_colored_polygon(points, shade);
    }
}

}  // namespace

// A missing profile service reads as switched off, so the parts of the menu that ask here stay
// hidden until a profile says otherwise.
bool LobbyScreen::_is_public_surface_on(const std::string& key) {
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    return profile && profile->is_public_surface_enabled(key);
}

// ---- Building the menu ------------------------------------------------------------------------------

void LobbyScreen::_build_pc_main_menu() {
    // Before the first layout the lobby has no width; the design size then serves for the
    // measurements below.
    const eng::Vec2f area = size().x > 0.0f ? size() : eng::Vec2f(PC_DESIGN_SIZE);

    auto scrim = std::make_unique<eng::Control>("PCMainMenuScrim");
    scrim->set_mouse_filter(eng::MouseFilter::IGNORE);
    scrim->set_z_index(LAYER_CONTENT);
    // Taken before the unique_ptr is moved into the tree. The draw callback belongs to the scrim
    // itself, so the raw pointer it captures is not used after the scrim is gone.
    eng::Control* scrim_node = scrim.get();
    scrim->set_draw_callback([scrim_node](eng::Canvas& canvas) { draw_scrim(canvas, scrim_node->size()); });
    // The ellipses are computed from the scrim's size, so a resize has to trigger a new drawing.
    scrim->resized.connect(*scrim, [scrim_node] { scrim_node->queue_redraw(); });
    add(std::move(scrim))->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);

    // The sign and the column share the middle: a taller window spreads them by its extra height.
    const float extra = std::max(0.0f, area.y - PC_DESIGN_SIZE.y);
    // 30 percent of the extra height goes above the sign: 100 more than the design height moves it
    // from 40 to 70. A window at or below the design height leaves it at 40.
    const float title_top = 40.0f + std::floor(extra * 0.3f);
    auto title = std::make_unique<eng::TextureRect>("PCMainMenuTitle");
    title->set_texture(lobby_title_sign_texture());
    title->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
    title->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
    title->set_mouse_filter(eng::MouseFilter::IGNORE);
    title->set_z_index(LAYER_MENU_TITLE);
    // The sign is added now but pinned only after the rows exist, because its height depends on
    // theirs.
    eng::TextureRect* placed_title = add(std::move(title));

    SaveService* saves = eng::find_service<SaveService>();
    const bool meta = _is_public_surface_on(BuildProfileSwitches::PC_META_SYSTEM);
    auto column = std::make_unique<eng::VBoxContainer>("PCMainMenuButtons");
    column->set_alignment(eng::BoxContainer::Alignment::CENTER);
    column->set_separation(static_cast<int>(MENU_ROW_SEPARATION));
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->set_z_index(LAYER_MENU_ROWS);
    column->add(_pc_main_menu_row(_save_locked ? "继续游戏" : "开摊出发", "START STALL", IconSvg::Kind::HOME,
                                  PaperStyle::Tone::GOLD, true, [this] { _on_pc_start_menu_pressed(); }));
    // Both the compiled-in switch and the save must allow the row. Without a save service it is
    // left out, and the onboarding guide then finds no target on this menu.
    if (PC_MAIN_MENU_INFINITE_ENTRY_VISIBLE && saves && saves->infinite_mode_enabled()) {
        column->add(_pc_main_menu_row(saves->permanent_current_day() > 1 ? "继续无限" : "无限模式", "INFINITE MODE",
                                      IconSvg::Kind::STAR, PaperStyle::Tone::JADE, true,
                                      [this] { _on_pc_permanent_menu_pressed(); }));
    }
    if (meta) {
        const struct {
            const char* label;
            const char* second;
            int icon;
            const char* screen;
        } metas[] = {{"好感图鉴", "AFFINITY", IconSvg::Kind::CUSTOMER, "codex"},
                     {"结局图鉴", "ENDINGS", IconSvg::Kind::TROPHY, "endings"},
                     {"CG 图鉴", "GALLERY", IconSvg::Kind::STAR, "cg"}};
        for (const auto& row : metas) {
            // The handler runs long after this loop has ended, so it captures its own copy of the
            // screen name and not a reference to the row.
            const std::string screen = row.screen;
            column->add(_pc_main_menu_row(row.label, row.second, row.icon, PaperStyle::Tone::PAPER, false,
                                          [this, screen] { _on_pc_meta_button_pressed(screen); }));
        }
    }
    if (_is_leaderboard_visible()) {
        column->add(_pc_main_menu_row("排行榜", "LEADERBOARD", IconSvg::Kind::SIGN, PaperStyle::Tone::PAPER, false,
                                      [this] { _on_pc_rank_menu_pressed(); }));
    }
    if (_is_settings_entry_visible()) {
        column->add(_pc_main_menu_row("设置", "SETTINGS", IconSvg::Kind::GEAR, PaperStyle::Tone::PAPER, false,
                                      [this] { _on_settings_pressed(); }));
    }
    column->add(_pc_main_menu_row("退出游戏", "EXIT GAME", IconSvg::Kind::SIGN, PaperStyle::Tone::WARM_RED, false,
                                  [this] { _on_pc_quit_menu_pressed(); }));
    // A long column takes room from the sign, which keeps at least MENU_TITLE_MIN_HEIGHT.
    float rows_height = 0.0f;
    // The rows have not been laid out yet, so their custom minimum heights are summed in place of
    // real sizes. A row added without a custom minimum height would be missing from the total and
    // the sign would take too much room.
    for (eng::Node* row : column->children()) {
        if (auto* control = dynamic_cast<eng::Control*>(row)) rows_height += control->custom_minimum_size().y;
    }
    // There is one gap fewer than there are rows: five rows add 4 x 8 = 32. The std::max keeps the
    // unsigned subtraction from wrapping round for an empty column.
    rows_height += MENU_ROW_SEPARATION * static_cast<float>(std::max<size_t>(1, column->children().size()) - 1);
    // The column should end 16 above the strip at the bottom that holds the notice bar, whether or
    // not that bar is shown.
    const float column_bottom = area.y - NOTICE_HEIGHT - MENU_EDGE - 16.0f;
    // With a lobby 720 high, column_bottom is 630. If title_top is 40 and the rows need 400, the
    // sign gets 630 - 40 - 400 - 12 = 178. If they need 500, only 78 would be left and the sign
    // stays at 120.
    const float title_height =
        std::clamp(column_bottom - title_top - rows_height - 12.0f, MENU_TITLE_MIN_HEIGHT, MENU_TITLE_HEIGHT);
    _pin(*placed_title, {0.5f, 0.0f, 0.5f, 0.0f, -MENU_TITLE_WIDTH / 2.0f, title_top, MENU_TITLE_WIDTH / 2.0f,
                         title_top + title_height});
    eng::VBoxContainer* placed_column = add(std::move(column));
    const float column_top = title_top + title_height + 6.0f;
    // The larger bottom wins, so the column is never pinned shorter than its rows. With the sign
    // at 178 the column runs from 224 to 630; with 500 of rows under a sign of 120 it runs from
    // 166 to 666, past column_bottom.
    _pin(*placed_column, {0.5f, 0.0f, 0.5f, 0.0f, -PC_MAIN_MENU_COLUMN_WIDTH / 2.0f, column_top,
                          PC_MAIN_MENU_COLUMN_WIDTH / 2.0f, std::max(column_top + rows_height, column_bottom)});

    // This row stands apart from the column, pinned to the lower left corner, so it is added after
    // rows_height is summed and takes no room from the sign.
    auto wishlist = _pc_main_menu_row("添加愿望单", "WISHLIST ON STEAM", IconSvg::Kind::STAR, PaperStyle::Tone::JADE,
                                      false, [this] { _on_pc_wishlist_menu_pressed(); });
    wishlist->set_z_index(LAYER_MENU_ROWS);
    eng::Button* placed_wishlist = add(std::move(wishlist));
    _pin(*placed_wishlist, {0.0f, 1.0f, 0.0f, 1.0f, MENU_EDGE, -MENU_EDGE - PC_MENU_SECONDARY_ROW_HEIGHT,
                            MENU_EDGE + WISHLIST_WIDTH, -MENU_EDGE});

    if (_is_public_surface_on("announcements")) {
        eng::Control* bar = add(_build_pc_announcement_bar());
        // The bar starts 24 right of the wishlist row, at 28 + 300 + 24 = 352, and ends 200 short
        // of the right edge. The version label begins 190 from that edge, which leaves a gap of
        // 10. Widening either neighbour means moving the bar too.
        const float left = MENU_EDGE + WISHLIST_WIDTH + 24.0f;
        _pin(*bar, {0.0f, 1.0f, 1.0f, 1.0f, left, -MENU_EDGE - NOTICE_HEIGHT, -200.0f, -MENU_EDGE});
    }

    auto version = PaperLabel::make(PC_MAIN_MENU_VERSION_TEXT, 15, VERSION_COLOR);
    version->set_name("PCMainMenuVersion");
    version->set_horizontal_alignment(eng::HorizontalAlignment::RIGHT);
    version->set_mouse_filter(eng::MouseFilter::IGNORE);
    version->set_z_index(LAYER_MENU_NOTICE);
    eng::Label* placed_version = add(std::move(version));
    _pin(*placed_version, {1.0f, 1.0f, 1.0f, 1.0f, -190.0f, -MENU_EDGE - 24.0f, -MENU_EDGE, -MENU_EDGE});
}

// The button's own caption stays empty; icon and two text lines are child nodes laid over it. The
// containers ignore the mouse so that they don't take the press from the button. `primary` selects
// the taller row, larger icon and fonts, and the arrow at the end.
std::unique_ptr<eng::Button> LobbyScreen::_pc_main_menu_row(const std::string& label, const std::string& second_line,
                                                            int icon_kind, int tone, bool primary,
                                                            std::function<void()> action) {
    auto row = std::make_unique<eng::Button>(row_node_name(second_line), "");
    row->set_focus_mode(eng::FocusMode::NONE);
    row->set_custom_minimum_size(
        eng::Vec2f(0.0f, primary ? PC_MENU_PRIMARY_ROW_HEIGHT : PC_MENU_SECONDARY_ROW_HEIGHT));
    row->set_tooltip_text(label);
    row->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    const eng::StyleBox raised = _pc_menu_row_box(tone, false);
    PaperStyle::set_button_looks(*row, raised, _pc_menu_row_box(tone, true), &raised);
    // Hover gets the same raised box as the resting state, so pointing at a row does not change
    // its box. It is set after set_button_looks so that this choice is the one that stands.
    row->add_theme_stylebox_override("hover", eng::make_style_box(raised));
    row->pressed.connect(*row, std::move(action));

    auto content = std::make_unique<eng::HBoxContainer>("PCMenuRowContent");
    content->set_separation(12);
    content->set_mouse_filter(eng::MouseFilter::IGNORE);
    const int icon_size = primary ? 30 : 22;
    auto chip = std::make_unique<eng::PanelContainer>("PCMenuRowIconChip");
    chip->add_theme_stylebox_override("panel", eng::make_style_box(_pc_menu_icon_chip_box()));
    chip->set_mouse_filter(eng::MouseFilter::IGNORE);
    chip->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    chip->add(IconSvg::make(icon_kind, icon_size))->set_mouse_filter(eng::MouseFilter::IGNORE);
    content->add(std::move(chip));

    auto texts = std::make_unique<eng::VBoxContainer>("PCMenuRowTexts");
    texts->set_alignment(eng::BoxContainer::Alignment::CENTER);
    texts->set_separation(0);
    texts->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    texts->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::Label* title = texts->add(PaperLabel::make(label, primary ? 28 : 19, PaperStyle::INK));
    title->set_name("PCMenuRowLabel");
    texts->add(PaperLabel::make(second_line, primary ? 13 : 11, PaperStyle::INK_SOFT))->set_name("PCMenuRowSecondLine");
    content->add(std::move(texts));
    if (primary) {
        auto arrow = PaperLabel::make("›", 34, PaperStyle::INK);
        arrow->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
        content->add(std::move(arrow));
    }
    eng::HBoxContainer* placed = row->add(std::move(content));
    // The preset writes the offsets as well as the anchors, so the insets below have to come after
    // it or they would be overwritten.
    placed->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    placed->set_offset(eng::SIDE_LEFT, 14);
    placed->set_offset(eng::SIDE_RIGHT, -16);
    placed->set_offset(eng::SIDE_TOP, 1);
    placed->set_offset(eng::SIDE_BOTTOM, -1);
    return row;
}

eng::StyleBox LobbyScreen::_pc_menu_row_box(int tone, bool pressed) {
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::color_for_tone(tone));
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(3);
    box.set_corner_radius_all(14);
    box.shadow_color = eng::Color(0, 0, 0, 0.28);
    // A pressed row keeps its colour and border; only the shadow shrinks and moves closer, which
    // makes the row look pushed down.
    box.shadow_size = pressed ? 1.0f : 3.0f;
    box.shadow_offset = pressed ? eng::Vec2f(1, 1) : eng::Vec2f(2, 4);
    return box;
}

eng::StyleBox LobbyScreen::_pc_menu_icon_chip_box() {
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::CREAM);
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(2);
    box.set_corner_radius_all(8);
    for (float& margin : box.content_margin) margin = 5;
    return box;
}

eng::StyleBox LobbyScreen::_pc_menu_tag_box(int tone) {
    eng::StyleBox box = eng::StyleBox::flat(PaperStyle::color_for_tone(tone));
    box.border_color = PaperStyle::INK;
    box.set_border_width_all(2);
    // Far more than half the tag's height, to round its ends completely whatever the text size.
    box.set_corner_radius_all(999);
    box.content_margin[eng::SIDE_LEFT] = box.content_margin[eng::SIDE_RIGHT] = 12;
    box.content_margin[eng::SIDE_TOP] = box.content_margin[eng::SIDE_BOTTOM] = 2;
    return box;
}

std::unique_ptr<eng::Control> LobbyScreen::_build_pc_announcement_bar() {
    auto bar = std::make_unique<eng::PanelContainer>("PCAnnouncementBar");
    eng::StyleBox paper = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 10);
    paper.content_margin[eng::SIDE_LEFT] = paper.content_margin[eng::SIDE_RIGHT] = 14;
    paper.content_margin[eng::SIDE_TOP] = paper.content_margin[eng::SIDE_BOTTOM] = 6;
    bar->add_theme_stylebox_override("panel", eng::make_style_box(paper));
    bar->set_z_index(LAYER_MENU_NOTICE);
    auto row = std::make_unique<eng::HBoxContainer>();
    row->set_separation(10);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    auto tag = std::make_unique<eng::PanelContainer>("PCAnnouncementTag");
    tag->add_theme_stylebox_override("panel", eng::make_style_box(_pc_menu_tag_box(PaperStyle::Tone::WARM_RED)));
    tag->set_mouse_filter(eng::MouseFilter::IGNORE);
    tag->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    tag->add(PaperLabel::make("公告", 15, PaperStyle::CREAM));
    row->add(std::move(tag));
    auto notice = PaperLabel::make("PC 版新系统已接入好感、结局与 CG 收藏进度", 17, PaperStyle::INK);
    notice->set_name("PCAnnouncementText");
    // The text takes all the width left between tag and arrow, and clipping cuts a longer notice
    // at the label's edge.
    notice->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    notice->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    notice->set_clip_text(true);
    row->add(std::move(notice));
    auto arrow = PaperLabel::make("›", 22, PaperStyle::INK);
    arrow->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(arrow));
    bar->add(std::move(row));
    return bar;
}

// ---- Row actions ------------------------------------------------------------------------------------

void LobbyScreen::_on_pc_start_menu_pressed() {
    // Mode, selection and menu flag are settled before _create_layout, since the rebuild works
    // from them. The mode comes first because the player may have returned to the menu from the
    // infinite mode.
    _lobby_mode = MODE_NORMAL;
    _resolve_initial_selection();
    _pc_main_menu_active = false;
    _create_layout();
}

void LobbyScreen::_on_pc_permanent_menu_pressed() {
    SaveService* saves = eng::find_service<SaveService>();
    // Asked again at the press although the row is built only when the mode is enabled: the save
    // is the authority at this moment. Both refusals return before any state changes, so the menu
    // stays as it is with a status line.
    if (!saves || !saves->infinite_mode_enabled()) {
        _show_status("无限模式未开放");
        return;
    }
    if (!saves->permanent_mode_unlocked()) {
        _show_status(PermanentModeConfig::UNLOCK_COPY);
        return;
    }
    _lobby_mode = MODE_PERMANENT;
    _pc_main_menu_active = false;
    _create_layout();
}

void LobbyScreen::_on_pc_meta_button_pressed(const std::string& screen_id) {
    // Repeats the check made when the rows were built, so the signal is not emitted while the
    // switch is off. The lobby only announces the request; opening the screen is up to whoever
    // listens.
    if (!_is_public_surface_on(BuildProfileSwitches::PC_META_SYSTEM)) return;
    pc_meta_screen_requested.emit(screen_id);
}

void LobbyScreen::_on_pc_rank_menu_pressed() {
    if (!_is_leaderboard_visible()) return;
    // The ranking follows the mode last chosen, which survives the way back to the menu: after a
    // visit to the infinite mode it is that mode's ranking, otherwise that of the field shown.
    if (_lobby_mode == MODE_PERMANENT) {
        _on_permanent_rank_pressed();
        return;
    }
    _on_field_rank_pressed(_shown_field());
}

void LobbyScreen::_on_pc_wishlist_menu_pressed() {
    auto* steam = eng::find_service<SteamService>();
    // A missing Steam service and an overlay that refuses to open end the same way, with the
    // status line asking the player to try again.
    if (steam && steam->open_web_page_in_overlay(FULL_GAME_STEAM_STORE_URL)) return;
    _show_status("Steam 游戏内界面暂不可用，请稍等几秒后重试，并确认已从 Steam 客户端启动");
}

void LobbyScreen::_on_pc_back_to_main_menu_pressed() {
    // Only the menu flag changes. _lobby_mode keeps its value, which the leaderboard row relies
    // on.
    _pc_main_menu_active = true;
    _create_layout();
}

void LobbyScreen::_build_pc_back_to_main_menu_button() {
    auto button = LobbyHomeStyle::make_home_button("主菜单", PaperStyle::Tone::PAPER, 20, eng::Vec2f(112, 44));
    button->set_name("PCBackToMainMenuButton");
    button->set_default_cursor_shape(eng::CursorShape::POINTING_HAND);
    button->set_z_index(LAYER_BACK_TO_MENU);
    button->pressed.connect(*this, [this] { _on_pc_back_to_main_menu_pressed(); });
    eng::Button* placed = add(std::move(button));
    // The button sits 64 below the lobby's top line: with that line at 0 it spans y 64 to 108. The
    // right edge of 128 matches the width of 112 given above, so both have to change together.
    const float top = _lobby_top_y() + 48.0f + 16.0f;
    _place(*placed, 16.0f, top, 128.0f, top + 44.0f);
}

// ---- Quit confirmation --------------------------------------------------------------------------------

void LobbyScreen::_on_pc_quit_menu_pressed() {
    // A second press while the question is open is ignored, so overlays don't stack up.
    if (pc_quit_confirm_open()) return;
    _build_pc_quit_confirm();
}

void LobbyScreen::_build_pc_quit_confirm() {
    eng::Control* overlay = _add_confirm_popup(
        {LAYER_QUIT_CONFIRM, PaperStyle::Tone::PAPER,
         {PopupStyle::DEFAULT_ANCHOR_LEFT, 0.3f, PopupStyle::DEFAULT_ANCHOR_RIGHT, 0.62f}, "PCQuitConfirmOverlay",
         "PCQuitConfirmCard", "退出游戏？", "将关闭《澄澜翡阁 Demo》。\n已保存的进度不会丢失。", "PCQuitButtons",
         {"继续游玩", "PCQuitCancelButton", [this] { _close_pc_quit_confirm(); }},
         {"退出游戏", "PCQuitConfirmButton", [this] { _confirm_pc_quit(); }}});
    // Only a weak reference is kept, so an overlay destroyed in some other way, such as by a
    // rebuild, reads as gone and leaves no dangling pointer.
    _pc_quit_confirm_overlay = eng::WeakRef<eng::Control>(overlay);
}

void LobbyScreen::_close_pc_quit_confirm() {
    if (eng::Control* overlay = eng::alive(_pc_quit_confirm_overlay)) {
        // queue_free removes the node later, not at once. Until then the new name keeps searches
        // for the old one from finding the dying overlay, and hiding it takes it off the screen
        // immediately.
        overlay->set_name("__freeing_" + overlay->name());
        overlay->hide();
        overlay->queue_free();
    }
    // Done even if the overlay was already gone, so the quit row can open a fresh one.
    _pc_quit_confirm_overlay.reset();
}

void LobbyScreen::_confirm_pc_quit() {
    _pc_quit_confirm_overlay.reset();
    // The app's own quit: the way out saves a run in progress and runs every exit step.
    if (_options.quit_game) {
        _options.quit_game();
    } else if (eng::App* app = eng::App::current()) {
        app->quit();
    }
}

}  // namespace lm
