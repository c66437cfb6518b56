// The desktop affinity meta overlay: one full-screen paper panel with a title, "关闭" and a scroll area
// holding one of the three meta screens (the affinity codex here; the endings and the art gallery in
// PcMetaGallery), and the codex's character detail popup with its tier ladder. Everything is read
// afresh from the meta save when built; nothing is written. The main screen opens it through its meta
// overlay factory, only while the build profile shows the meta system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/control.h"
#include "ui/main_screen_part.h"
#include "ui/overlays/pc_meta_gallery.h"

namespace lm {

class ScreenContext;

class PcMetaOverlay : public MainScreenPart {
public:
    static constexpr eng::Color DIM{0.05, 0.04, 0.03, 0.58};
    static constexpr eng::Color DETAIL_DIM{0.05, 0.04, 0.03, 0.62};
    static constexpr const char* PANEL_NAME = "PCMetaPanel";
    static constexpr const char* SCROLL_NAME = "PCMetaScroll";
    static constexpr const char* CONTENT_NAME = "PCMetaContent";
    static constexpr const char* CLOSE_NAME = "PCMetaClose";
    static constexpr const char* DETAIL_NAME = "PCCodexDetailOverlay";
    static constexpr const char* CODEX_CARD_PREFIX = "PCCodexCard_";
    static constexpr const char* LADDER_ROW_PREFIX = "PCCodexLadderRow_";
    static constexpr const char* UNMET_NAME = "未相识";

    // close_overlay closes the overlay this part builds (the main screen's slot for it).
    PcMetaOverlay(ScreenContext& context, std::function<void()> close_overlay);

    // The overlay for a screen id ("endings", "cg", anything else the codex); the caller names it,
    // puts it on its layer and adds it to the screen.
    std::unique_ptr<eng::Control> build_pc_meta_overlay(const std::string& screen_id);
    static std::string pc_meta_title(const std::string& screen_id);

    void build_pc_codex_screen(eng::VBoxContainer& content);
    std::unique_ptr<eng::Control> pc_character_codex_card(const eng::Json& character);
    void open_pc_codex_detail(const eng::Json& character);
    std::unique_ptr<eng::Control> pc_codex_ladder_row(const eng::Json& character, int64_t level, int64_t current_tier,
                                                      bool met);
    // "藏家" or "顾客", and the personality ("熟客" without one).
    static std::string role_line(const eng::Json& character);

    eng::Control* detail_popup() const { return _detail.get(); }
    PcMetaGallery& gallery() { return _gallery; }

private:
    void _close_detail();

    ScreenContext& _context;
    std::function<void()> _close_overlay;
    PcMetaGallery _gallery;
    eng::WeakRef<eng::Control> _detail;
};

}  // namespace lm
