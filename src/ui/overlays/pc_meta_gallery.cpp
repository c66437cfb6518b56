/*
 * Builds the ending and picture screens into a content box supplied by the caller, and opens the
 * popups behind their unlocked cards. Each builder asks the save service for the unlock state of
 * one id at a time and hands it to a card function, which returns either a plain card or a
 * pressable one. A press leads to an open function that checks the build profile, fills a popup
 * column and passes the popup to a shared helper. The screen then owns the popup, while this
 * object keeps only a weak reference per kind.
 */
#include "ui/overlays/pc_meta_gallery.h"

#include <utility>

#include "data/character_db.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/service_registry.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_container.h"
#include "services/build_profile_switches.h"
#include "services/save_service.h"
#include "systems/runtime/pc_meta_config.h"
#include "ui/overlays/pc_meta_widgets.h"
#include "ui/screen_context.h"
#include "ui/visual/paper_label.h"
#include "ui/visual/popup_style.h"
#include "ui/visual/screen_widgets.h"
#include "ui/visual/tilted_frame.h"
#include "ui/visual/trading_widgets.h"

namespace lm {

using eng::Vec2f;
using Layout = PaperLabel::Layout;
using Tone = PaperStyle::Tone;

namespace {

constexpr const char* CHARACTER_FALLBACK_NAME = "角色";

// The roster name of a character, "角色" when the roster lacks it.
std::string character_name(const std::string& id) {
    // A name that is present but empty or not a string also ends in the fallback, so a card title
    // never starts blank.
    const eng::Json record = CharacterDb::character_by_id(id);
    const auto it = record.find("name");
    if (it != record.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    return CHARACTER_FALLBACK_NAME;
}

// Without a save service the ending counts as locked, so the screen can still be built.
bool ending_unlocked(const std::string& id) {
    auto* saves = eng::find_service<SaveService>();
    return saves && saves->pc_ending_unlocked(id);
}

bool cg_unlocked(const std::string& id) {
    auto* saves = eng::find_service<SaveService>();
    return saves && saves->pc_cg_unlocked(id);
}

}  // namespace

PcMetaGallery::PcMetaGallery(ScreenContext& context) : _context(context) {}

// A missing profile service counts as switched off, which keeps the popups shut.
bool PcMetaGallery::surface_on() {
    const auto* profile = eng::find_service<BuildProfileSwitches>();
    return profile && profile->is_public_surface_enabled(BuildProfileSwitches::PC_META_SYSTEM);
}

// Keeps at most one current popup per slot: the old one is queued for deletion, then the slot is
// pointed at the new one. Ownership moves into the screen with the add, so the slot must stay weak
// and be read through get() before use.
void PcMetaGallery::_open_popup(eng::WeakRef<eng::Control>& slot, std::unique_ptr<eng::Control> popup) {
    if (eng::Control* open = slot.get()) open->queue_free();
    popup->set_z_index(ScreenContext::LAYER_PC_META_POPUP);
    slot = eng::WeakRef<eng::Control>(_context.screen().add(std::move(popup)));
}

// ---- Endings ------------------------------------------------------------------------------------------

void PcMetaGallery::build_pc_endings_screen(eng::VBoxContainer& content) {
    auto* saves = eng::find_service<SaveService>();
    const int64_t unlocked = saves ? saves->pc_unlocked_ending_count() : 0;
    // The total is the ENDING_TOTAL constant and not the length of the two lists built below, so a
    // change to the configured endings has to be matched there.
    content.add(PcMetaWidgets::meta_summary(eng::Log::format("已解锁 %lld/%lld · 角色私藏结局需要好感 L4",
                                                             eng::lld(unlocked), eng::lld(ENDING_TOTAL))));
    const Vec2f viewport = _context.viewport_size();

    content.add(PcMetaWidgets::section_label("角色结局"));
    auto* characters = content.add(PcMetaWidgets::card_grid(viewport, 10));
    for (const PcMetaConfig::CharacterEnding& ending : PcMetaConfig::character_endings()) {
        auto card = pc_ending_card(eng::Log::format("%s · 私藏", character_name(ending.character_id).c_str()), "好感达到 L4 后解锁专属结局。",
                                   ending_unlocked(ending.id));
        // The id goes into the control's name, on whichever control the card function returned, so
        // locked and unlocked cards are found under the same prefix.
        card->set_name(ENDING_CARD_PREFIX + ending.id);
        characters->add(std::move(card));
    }

    content.add(PcMetaWidgets::section_label("经营结局"));
    auto* runs = content.add(PcMetaWidgets::card_grid(viewport, 10));
    for (const PcMetaConfig::RunEnding& ending : PcMetaConfig::run_endings()) {
        auto card = pc_ending_card(ending.name.empty() ? "结局" : ending.name, ending.summary, ending_unlocked(ending.id));
        card->set_name(ENDING_CARD_PREFIX + ending.id);
        runs->add(std::move(card));
    }
}

// A locked card hides its title behind "未解锁" but still shows the summary, which for the character
// endings is the unlock hint. Only an unlocked card is wrapped so that it can be pressed.
std::unique_ptr<eng::Control> PcMetaGallery::pc_ending_card(const std::string& title, const std::string& summary,
                                                            bool unlocked) {
    auto card = PcMetaWidgets::meta_card(unlocked ? Tone::PAPER_WARM : Tone::PAPER, Vec2f(0, 130));
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(6);
    // The column, the stamp and the other decorations let the pointer through, so that a press
    // lands on the card around them.
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(unlocked ? title : "未解锁", 21, unlocked ? PaperStyle::INK : PaperStyle::INK_SOFT,
                                 Layout::WRAPPED));
    auto stamp = unlocked ? PaperStyle::make_stamp("已 解 锁", PaperStyle::JADE_DEEP, -5)
                          : PaperStyle::make_stamp("锁 定", PaperStyle::WARM_RED_DEEP, -5);
    stamp->set_h_size_flags(eng::SIZE_SHRINK_BEGIN);
    stamp->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(std::move(stamp));
    column->add(PaperLabel::make(summary, 15, PaperStyle::INK_SOFT, Layout::WRAPPED));
    if (!unlocked) return card;
    // Title and summary are captured by copy because the press comes long after this call, when
    // the referenced strings may be gone.
    return PcMetaWidgets::pressable(std::move(card), [this, title, summary] { open_pc_ending_reveal(title, summary); });
}

// Fills the popup completely before it is attached to the screen. The column pointer is set by the
// popup factory and points into the popup, so it is valid only while that popup lives.
void PcMetaGallery::open_pc_ending_reveal(const std::string& title, const std::string& summary) {
    if (!surface_on()) return;
    eng::VBoxContainer* column = nullptr;
    // The popup's own close callback and the button both look the popup up through the weak slot
    // when they run, so a late call on a popup that has already gone does nothing.
    auto popup = PcMetaWidgets::popup(REVEAL_NAME, REVEAL_DIM, 0.13f, 0.87f, 0.08f, 0.92f, [this] {
        if (eng::Control* open = _reveal.get()) open->queue_free();
    }, &column);
    column->add(PcMetaWidgets::popup_header(PaperLabel::make(title, 30, PaperStyle::INK, Layout::WRAPPED),
                                            _context.widgets().make_cta("关闭", Tone::PAPER, [this] {
                                                if (eng::Control* open = _reveal.get()) open->queue_free();
                                            })));
    auto body = std::make_unique<eng::VBoxContainer>("PCEndingRevealBody");
    body->set_separation(12);
    body->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    body->add(PcMetaWidgets::art_placeholder("结局 CG · 美术占位", 300));
    auto* text_card = body->add(PcMetaWidgets::meta_card(Tone::PAPER_WARM));
    text_card->add(PaperLabel::make(summary.empty() ? "（结局叙事待补）" : summary, 18, PaperStyle::INK, Layout::WRAPPED));
    body->add(TradingWidgets::note_card("结局已收录 · 可在结局图鉴随时回看。"));
    column->add(PopupStyle::make_scroll_body(std::move(body)))->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    // Must come last: the popup is moved away here, after the column has received all its
    // children.
    _open_popup(_reveal, std::move(popup));
}

// ---- Art gallery --------------------------------------------------------------------------------------

void PcMetaGallery::build_pc_cg_screen(eng::VBoxContainer& content) {
    auto* saves = eng::find_service<SaveService>();
    const int64_t unlocked = saves ? saves->pc_unlocked_cg_count() : 0;
    content.add(PcMetaWidgets::meta_summary(eng::Log::format("已解锁 CG %lld", eng::lld(unlocked))));
    const Vec2f viewport = _context.viewport_size();
    for (const PcMetaConfig::CgGroup& group : PcMetaConfig::cg_groups()) {
        content.add(PcMetaWidgets::section_label(group.name));
        auto* grid = content.add(PcMetaWidgets::card_grid(viewport, 10));
        // One id gives one card, in the order the group lists them.
        for (const std::string& id : group.items) grid->add(pc_cg_card(id, cg_unlocked(id)));
    }
}

// The preview is a plain coloured panel, jade when unlocked and grey-beige when locked; no picture
// is loaded. The locked caption leaves out the display name.
std::unique_ptr<eng::Control> PcMetaGallery::pc_cg_card(const std::string& cg_id, bool unlocked) {
    auto card = PcMetaWidgets::meta_card(unlocked ? Tone::PAPER_COOL : Tone::PAPER, Vec2f(0, 134));
    auto* column = card->make_child<eng::VBoxContainer>();
    column->set_separation(6);
    column->set_mouse_filter(eng::MouseFilter::IGNORE);
    eng::StyleBox preview_box = eng::StyleBox::flat(unlocked ? PaperStyle::JADE : LOCKED_PREVIEW);
    preview_box.set_border_width_all(2);
    preview_box.border_color = PaperStyle::INK;
    preview_box.set_corner_radius_all(8);
    auto* preview = column->make_child<eng::Panel>("PCCgPreview");
    preview->add_theme_stylebox_override("panel", eng::make_style_box(preview_box));
    preview->set_custom_minimum_size(Vec2f(0, 58));
    preview->set_mouse_filter(eng::MouseFilter::IGNORE);
    column->add(PaperLabel::make(unlocked ? pc_cg_display_name(cg_id) : "未解锁 CG", 17,
                                 unlocked ? PaperStyle::INK : PaperStyle::INK_SOFT, Layout::WRAPPED));
    std::unique_ptr<eng::Control> out;
    if (unlocked) {
        out = PcMetaWidgets::pressable(std::move(card), [this, cg_id] { open_pc_cg_viewer(cg_id); });
    } else {
        out = std::move(card);
    }
    // Named only after the wrapping, so the name sits on the outermost control, the one the grid
    // receives, in both cases.
    out->set_name(CG_CARD_PREFIX + cg_id);
    return out;
}

// Looks for a fixed title first, then reads the id as "cg_<character>_l<tier>", and finally
// returns the id itself so that an unknown picture still has a caption.
std::string PcMetaGallery::pc_cg_display_name(const std::string& cg_id) {
    static const std::pair<const char*, const char*> FIXED[] = {
        {"cg_story_first_trade", "首次成交"},     {"cg_story_private_collection", "私藏邀约"},
        {"cg_story_market_night", "夜市收摊"},    {"cg_milestone_clear", "稳稳收摊"},
        {"cg_milestone_king", "玉市红人"},        {"cg_milestone_legend", "一摊成名"},
    };
    // The fixed ids have to be tried before the pattern. "cg_milestone_legend" contains "_l" too
    // and would otherwise be split into a character "milestone" with tier 0.
    for (const auto& [id, name] : FIXED) {
        if (cg_id == id) return name;
    }
    const std::string prefix = "cg_";
    // Searching from the end finds the tier mark even when the character's id starts with an l: in
    // "cg_lily_l3" the match is at 7, not at 2.
    const size_t mark = cg_id.rfind("_l");
    // The mark must lie beyond the prefix so that the character part is not empty. "cg_l3" has its
    // mark at 2, fails the test and is returned unchanged.
    if (cg_id.rfind(prefix, 0) == 0 && mark != std::string::npos && mark > prefix.size()) {
        // For "cg_lily_l3" this cuts four characters from position 3, "lily", and leaves "3" as
        // the digits.
        const std::string character_id = cg_id.substr(prefix.size(), mark - prefix.size());
        const std::string digits = cg_id.substr(mark + 2);
        int64_t tier = 0;
        // Only one to nine plain digits are converted, so std::stoll can neither throw on text nor
        // overflow. Anything else keeps tier 0.
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 10) {
            tier = std::stoll(digits);
        }
        return eng::Log::format("%s · %s", character_name(character_id).c_str(),
                                PcMetaConfig::affinity_tier_name(tier).c_str());
    }
    return cg_id;
}

// Works like the ending reveal but in its own slot, so opening a picture does not replace an open
// reveal. The id is used for the heading only; the body is the same for every picture.
void PcMetaGallery::open_pc_cg_viewer(const std::string& cg_id) {
    if (!surface_on()) return;
    eng::VBoxContainer* column = nullptr;
    auto popup = PcMetaWidgets::popup(VIEWER_NAME, VIEWER_DIM, 0.1f, 0.9f, 0.07f, 0.93f, [this] {
        if (eng::Control* open = _viewer.get()) open->queue_free();
    }, &column);
    column->add(PcMetaWidgets::popup_header(
        PaperLabel::make(pc_cg_display_name(cg_id), 28, PaperStyle::INK, Layout::WRAPPED),
        _context.widgets().make_cta("关闭", Tone::PAPER, [this] {
            if (eng::Control* open = _viewer.get()) open->queue_free();
        })));
    auto body = std::make_unique<eng::VBoxContainer>("PCCgViewerBody");
    body->set_separation(12);
    body->set_h_size_flags(eng::SIZE_EXPAND_FILL);
    body->add(PcMetaWidgets::art_placeholder("CG 大图 · 美术占位", 380));
    body->add(TradingWidgets::note_card("美术占位，待补 · 单图查看器。"));
    column->add(PopupStyle::make_scroll_body(std::move(body)))->set_v_size_flags(eng::SIZE_EXPAND_FILL);
    _open_popup(_viewer, std::move(popup));
}

}  // namespace lm
