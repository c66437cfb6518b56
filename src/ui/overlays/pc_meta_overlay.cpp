/*
 * Builds the framed affinity overlay and fills its scroll area with one of three screens: the
 * codex made here, or the endings or pictures made by the gallery member. The overlay is returned
 * to the caller, while the codex detail popup goes straight onto the screen and is tracked by a
 * weak reference. Cards and popup each take a character's standing from the save service when they
 * are made, so an open view shows the state of that moment. A met character's card leads to the
 * detail, which lists every affinity tier as a ladder row.
 */
#include "ui/overlays/pc_meta_overlay.h"

#include <cmath>
#include <utility>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/core/utf8.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_container.h"
#include "services/save_service.h"
#include "systems/runtime/pc_meta_config.h"
#include "ui/overlays/pc_meta_widgets.h"
#include "ui/screen_context.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"

namespace lm {

using eng::Vec2f;
using Layout = PaperLabel::Layout;
using Tone = PaperStyle::Tone;

namespace {

// The defaults describe a stranger, and they are what every character shows when there is no save
// service.
struct Standing {
    bool met = false;
    int64_t points = 0;
    int64_t tier = 0;
};

// Read afresh from the meta save each time.
Standing standing_of(const std::string& id) {
    Standing s;
    if (auto* saves = eng::find_service<SaveService>()) {
        s.met = saves->pc_character_met(id);
        s.points = saves->pc_affinity_points(id);
        s.tier = saves->pc_affinity_tier(id);
    }
    return s;
}

// A missing key and a value that is not a string both give an empty string, so callers need only
// one test for emptiness before using a fallback.
std::string text_of(const eng::Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string tier_name(int64_t tier) { return PcMetaConfig::affinity_tier_name(tier); }

}  // namespace

// The gallery is built on the same context, so its popups and the detail popup land on the same
// screen.
PcMetaOverlay::PcMetaOverlay(ScreenContext& context, std::function<void()> close_overlay)
    : _context(context), _close_overlay(std::move(close_overlay)), _gallery(context) {}

// Any id other than the two named ones means the codex. The builder below branches the same way,
// so a new screen needs an entry in both places.
std::string PcMetaOverlay::pc_meta_title(const std::string& screen_id) {
    if (screen_id == "endings") return "结局图鉴";
    if (screen_id == "cg") return "CG 图鉴";
    return "好感图鉴";
}

// Every faction other than the collector's reads as a customer, and a character without a
// personality label is called "熟客".
std::string PcMetaOverlay::role_line(const eng::Json& character) {
    const std::string faction = text_of(character, "faction") == CharacterDb::FACTION_COLLECTOR ? "藏家" : "顾客";
    std::string personality = CharacterDb::personality_label(character);
    if (personality.empty()) personality = "熟客";
    return eng::Log::format("%s · %s", faction.c_str(), personality.c_str());
}

std::unique_ptr<eng::Control> PcMetaOverlay::build_pc_meta_overlay(const std::string& screen_id) {
    auto overlay = PcMetaWidgets::dimmed_layer("PCMetaOverlay", DIM);

    auto* panel = overlay->make_child<eng::PanelContainer>(PANEL_NAME);
    panel->add_theme_stylebox_override("panel", eng::make_style_box(PopupStyle::popup_paper_box(Tone::PAPER)));
    // The anchors are fractions of the parent and the offsets are zero, so the panel covers 7% to
    // 93% in both directions: from 70 to 930 on a width of 1000.
    for (auto [side, anchor] : {std::pair{eng::SIDE_LEFT, 0.07f}, {eng::SIDE_TOP, 0.07f}, {eng::SIDE_RIGHT, 0.93f},
                                {eng::SIDE_BOTTOM, 0.93f}}) {
        panel->set_anchor(side, anchor, true);
        panel->set_offset(side, 0.0f);
    }
    PopupStyle::add_tape_strips(*panel);

    auto* column = panel->make_child<eng::VBoxContainer>("PCMetaColumn");
    column->set_separation(12);
    auto* header = column->make_child<eng::HBoxContainer>("PCMetaHeader");
    header->set_separation(12);
    auto* title = header->add(PaperLabel::make(pc_meta_title(screen_id), 34, PaperStyle::INK, Layout::LINE));
    title->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // The callback is copied into the button's handler, so the handler does not reach back into
    // this object. The test matters because calling an empty std::function throws.
    auto* close = header->add(_context.widgets().make_cta("关闭", Tone::PAPER, [close = _close_overlay] {
        if (close) close();
    }));
    close->set_name(CLOSE_NAME);
    close->set_custom_minimum_size(Vec2f(118, 48));
    close->set_h_size_flags(eng::SIZE_SHRINK_END);

    auto* scroll = column->make_child<eng::ScrollContainer>(SCROLL_NAME);
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    auto* content = scroll->make_child<eng::VBoxContainer>(CONTENT_NAME);
    content->set_separation(12);
    content->set_h_size_flags(eng::SIZE_EXPAND_FILL);

    // The content box is already in the tree under the scroll container, so the builders only
    // append to it and do not return anything.
    if (screen_id == "endings") {
        _gallery.build_pc_endings_screen(*content);
    } else if (screen_id == "cg") {
        _gallery.build_pc_cg_screen(*content);
    } else {
        build_pc_codex_screen(*content);
    }
    return overlay;
}

// The counts in the summary fall back to 0 without a save service, and the cards then all show
// strangers.
void PcMetaOverlay::build_pc_codex_screen(eng::VBoxContainer& content) {
    auto* saves = eng::find_service<SaveService>();
    const int64_t met = saves ? saves->pc_character_met_count() : 0;
    const int64_t pictures = saves ? saves->pc_unlocked_cg_count() : 0;
    content.add(PcMetaWidgets::meta_summary(
        eng::Log::format("核心角色 %lld/%lld · CG %lld", eng::lld(met),
                         eng::lld(PcMetaConfig::CORE_CHARACTER_IDS.size()), eng::lld(pictures))));

    const Vec2f viewport = _context.viewport_size();
    auto* cards = content.add(PcMetaWidgets::card_grid(viewport, 10));
    for (const eng::Json& character : CharacterDb::pc_core_characters()) cards->add(pc_character_codex_card(character));

    content.add(PcMetaWidgets::section_label("普通访客"));
    auto* passersby = content.add(PcMetaWidgets::card_grid(viewport, 8));
    // Counts from 1 so that the labels read "路人 01", "路人 02" and so on. These cards are always
    // locked and do not consult the save.
    for (int64_t i = 1; i <= PcMetaConfig::PC_PASSERBY_COUNT; ++i) {
        passersby->add(PcMetaWidgets::locked_small_card(eng::Log::format("路人 %02lld", eng::lld(i)), "低频来客"));
    }
}

// An unmet character keeps the role line and the bead row but has the name replaced, gets a hint
// on how to be met, and cannot be pressed.
std::unique_ptr<eng::Control> PcMetaOverlay::pc_character_codex_card(const eng::Json& character) {
    const std::string id = text_of(character, "id");
    const Standing s = standing_of(id);
    auto card = PcMetaWidgets::meta_card(Tone::PAPER_WARM, Vec2f(0, 190));
    auto* row = card->make_child<eng::HBoxContainer>();
    row->set_separation(10);
    // The row and the column ignore the pointer so that a press anywhere on the card reaches the
    // pressable around it.
    row->set_mouse_filter(eng::MouseFilter::IGNORE);
    row->add(PcMetaWidgets::character_portrait(character, s.met, s.tier));
    auto* column = row->make_child<eng::VBoxContainer>();
    column->set_separation(5);
    column->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);

    std::string name = text_of(character, "name");
    if (name.empty()) name = "???";
    column->add(PaperLabel::make(s.met ? name : UNMET_NAME, 24, PaperStyle::INK, Layout::WRAPPED));
    column->add(PaperLabel::make(role_line(character), 16, PaperStyle::INK_SOFT, Layout::WRAPPED));
    column->add(PcMetaWidgets::affinity_beads(s.tier, s.met));
    if (s.met) {
        column->add(PaperLabel::make(eng::Log::format("%s · %lld/%lld", tier_name(s.tier).c_str(), eng::lld(s.points),
                                                      eng::lld(PcMetaConfig::MAX_AFFINITY_POINTS)),
                                     16, PaperStyle::JADE_DEEP, Layout::WRAPPED));
        // The number passed along grows with the points and the length of the id: 30 points and an
        // id of five characters give 35. It stays the same until the points change, so rebuilding
        // the card asks for the same line.
        std::string line = CharacterDb::affinity_line(character, s.tier, s.points + static_cast<int64_t>(id.size()));
        if (line.empty()) line = "多交易几次，会留下更私人的话。";
        column->add(PaperLabel::make(line, 15, PaperStyle::INK, Layout::WRAPPED));
    } else {
        column->add(PaperLabel::make("尚未登场", 16, PaperStyle::INK_SOFT, Layout::WRAPPED));
        column->add(PaperLabel::make("在卖货或藏家出价中遇见后解锁。", 15, PaperStyle::INK, Layout::WRAPPED));
    }

    std::unique_ptr<eng::Control> out;
    if (s.met) {
        // The whole record is captured by value, since the reference handed in need not outlive
        // the building of the screen.
        out = PcMetaWidgets::pressable(std::move(card), [this, character] { open_pc_codex_detail(character); });
    } else {
        out = std::move(card);
    }
    // Set after the wrapping so that the name is on the control that goes into the grid, whether
    // it can be pressed or not.
    out->set_name(CODEX_CARD_PREFIX + id);
    return out;
}

// The deletion is only queued, so the slot is emptied at once as well. Without the reset the popup
// could still count as open when the next card is pressed. Calling this with nothing open is
// harmless.
void PcMetaOverlay::_close_detail() {
    if (eng::Control* detail = _detail.get()) detail->queue_free();
    _detail.reset();
}

void PcMetaOverlay::open_pc_codex_detail(const eng::Json& character) {
    const std::string id = text_of(character, "id");
    const Standing s = standing_of(id);
    // The standing is read again here and not taken from the card. An open detail blocks a second
    // one, where the gallery would replace its popup.
    if (!s.met || _detail.get()) return;
    eng::VBoxContainer* column = nullptr;
    // The column is handed back through the last argument and belongs to the popup; it is filled
    // before the popup moves to the screen.
    auto popup = PcMetaWidgets::popup(DETAIL_NAME, DETAIL_DIM, 0.16f, 0.84f, 0.1f, 0.9f, [this] { _close_detail(); },
                                      &column);
    // Same layer as the gallery's popups, set before the popup is attached.
    popup->set_z_index(ScreenContext::LAYER_PC_META_POPUP);

    auto facts = std::make_unique<eng::VBoxContainer>("PCCodexDetailFacts");
    facts->set_separation(6);
    facts->set_mouse_filter(eng::MouseFilter::IGNORE);
    std::string name = text_of(character, "name");
    if (name.empty()) name = "???";
    facts->add(PaperLabel::make(name, 32, PaperStyle::INK, Layout::LINE));
    facts->add(PaperLabel::make(role_line(character), 18, PaperStyle::INK_SOFT, Layout::WRAPPED));
    // Only met characters get past the check above, so true is passed for the met state here, for
    // the portrait and for the ladder rows.
    facts->add(PcMetaWidgets::affinity_beads(s.tier, true));
    facts->add(PaperLabel::make(eng::Log::format("%s · 心意 %lld/%lld", tier_name(s.tier).c_str(), eng::lld(s.points),
                                                 eng::lld(PcMetaConfig::MAX_AFFINITY_POINTS)),
                                18, PaperStyle::JADE_DEEP, Layout::WRAPPED));
    auto header = PcMetaWidgets::popup_header(std::move(facts),
                                              _context.widgets().make_cta("关闭", Tone::PAPER, [this] { _close_detail(); }));
    header->add(PcMetaWidgets::character_portrait(character, true, s.tier));
    // The portrait was appended last, so it is the back child at this point; moving it to index 0
    // puts it ahead of the facts and the button.
    header->move_child(header->children().back(), 0);
    column->add(std::move(header));

    column->add(PcMetaWidgets::section_label("好感阶梯"));
    auto ladder = std::make_unique<eng::VBoxContainer>("PCCodexLadder");
    ladder->set_separation(8);
    ladder->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    // Runs over all tier names, so locked tiers are listed too and the player sees what each one
    // needs.
    for (int64_t level = 0; level < static_cast<int64_t>(PcMetaConfig::TIER_NAMES.size()); ++level) {
        ladder->add(pc_codex_ladder_row(character, level, s.tier, true));
    }
    auto* scroll = column->add(PopupStyle::make_scroll_body(std::move(ladder)));
    scroll->set_horizontal_scroll_mode(eng::ScrollContainer::ScrollMode::DISABLED);
    scroll->set_v_size_flags(eng::SIZE_EXPAND_FILL);

    // The screen takes ownership. The slot is filled last, and from then on it blocks another
    // detail until the popup is closed.
    _detail = eng::WeakRef<eng::Control>(_context.screen().add(std::move(popup)));
}

// One rung of the ladder. Tiers up to and including the current one are open: with current tier 2,
// levels 0, 1 and 2 show their quote and level 3 shows the hint. Threshold and bonus are shown
// either way, only in softer ink while locked.
std::unique_ptr<eng::Control> PcMetaOverlay::pc_codex_ladder_row(const eng::Json& character, int64_t level,
                                                                 int64_t current_tier, bool met) {
    const bool unlocked = met && current_tier >= level;
    // The clamp protects the two table lookups below; the row's name and label use the level as
    // given.
    const size_t index = static_cast<size_t>(eng::clampi(level, 0, 4));
    auto card = PcMetaWidgets::meta_card(unlocked ? Tone::PAPER_WARM : Tone::PAPER);
    card->set_name(LADDER_ROW_PREFIX + std::to_string(level));
    auto* row = card->make_child<eng::HBoxContainer>();
    row->set_separation(12);
    row->set_mouse_filter(eng::MouseFilter::IGNORE);

    auto* badge = row->make_child<eng::VBoxContainer>("PCLadderBadge");
    badge->set_separation(2);
    badge->set_custom_minimum_size(Vec2f(132, 0));
    badge->set_mouse_filter(eng::MouseFilter::IGNORE);
    // Levels count from 0 inside but from 1 on the badge, so level 0 is shown as "L1".
    badge->add(PaperLabel::make(eng::Log::format("L%lld · %s", eng::lld(level + 1), tier_name(level).c_str()), 20,
                                unlocked ? PaperStyle::INK : PaperStyle::INK_SOFT, Layout::LINE));
    badge->add(PaperLabel::make(eng::Log::format("需 %lld 心意", eng::lld(PcMetaConfig::TIER_THRESHOLDS[index])), 13,
                                PaperStyle::INK_SOFT, Layout::LINE));
    // The bonus is stored as a fraction, so 0.05 becomes 5. Rounding also removes the noise of the
    // multiplication, and a tier whose bonus rounds to 0 gets no line.
    const int64_t bonus = eng::round_half_away(PcMetaConfig::TIER_TRADE_BONUS[index] * 100.0);
    if (bonus > 0) {
        badge->add(PaperLabel::make(eng::Log::format("议价 +%lld%%", eng::lld(bonus)), 13,
                                    unlocked ? PaperStyle::JADE_DEEP : PaperStyle::INK_SOFT, Layout::LINE));
    }

    std::unique_ptr<eng::Label> quote;
    if (unlocked) {
        // The number depends on the level alone, giving 1, 8, 15 for the first three rows, so a
        // row asks for the same line however many points the character has.
        const std::string line = CharacterDb::affinity_line(character, level, level * 7 + 1);
        // Corner brackets around a Chinese line, curly quotes around a translated one.
        const char* form = eng::Utf8::contains_han(line) ? "「%s」" : "\u201c%s\u201d";
        // An empty line gets the placeholder without quotation marks. A real one is passed as an
        // argument and not as the format, so a percent sign in it is printed as it stands.
        quote = PaperLabel::make(line.empty() ? std::string("（语录待补）") : eng::Log::format(form, line.c_str()), 16,
                                 PaperStyle::INK, Layout::WRAPPED);
    } else {
        quote = PaperLabel::make("··· 升到这一级后解锁", 16, PaperStyle::INK_SOFT, Layout::WRAPPED);
    }
    quote->set_name("PCLadderQuote");
    quote->set_vertical_alignment(eng::VerticalAlignment::CENTER);
    quote->set_v_size_flags(eng::SIZE_SHRINK_CENTER);
    row->add(std::move(quote));
    return card;
}

}  // namespace lm
