// Two of the affinity meta screens: the endings (the eight character endings and the four run endings
// as locked or unlocked cards, an unlocked one opening in a reveal popup) and the art gallery (every
// picture in its group, an unlocked one opening in a viewer). The popups show framed placeholders where
// the art goes. Read from the meta save when built; nothing is unlocked here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/weak_ref.h"
#include "engine/ui/box_container.h"
#include "engine/ui/control.h"

namespace lm {

class ScreenContext;

class PcMetaGallery {
public:
    static constexpr eng::Color REVEAL_DIM{0.04, 0.03, 0.02, 0.72};
    static constexpr eng::Color VIEWER_DIM{0.03, 0.03, 0.04, 0.8};
    static constexpr eng::Color LOCKED_PREVIEW = {214 / 255.0, 207 / 255.0, 187 / 255.0, 1.0};
    static constexpr const char* REVEAL_NAME = "PCEndingRevealOverlay";
    static constexpr const char* VIEWER_NAME = "PCCgViewerOverlay";
    static constexpr const char* ENDING_CARD_PREFIX = "PCEndingCard_";
    static constexpr const char* CG_CARD_PREFIX = "PCCgCard_";
    static constexpr int ENDING_TOTAL = 12;

    explicit PcMetaGallery(ScreenContext& context);

    void build_pc_endings_screen(eng::VBoxContainer& content);
    std::unique_ptr<eng::Control> pc_ending_card(const std::string& title, const std::string& summary, bool unlocked);
    void open_pc_ending_reveal(const std::string& title, const std::string& summary);

    void build_pc_cg_screen(eng::VBoxContainer& content);
    std::unique_ptr<eng::Control> pc_cg_card(const std::string& cg_id, bool unlocked);
    static std::string pc_cg_display_name(const std::string& cg_id);
    void open_pc_cg_viewer(const std::string& cg_id);

    eng::Control* reveal_popup() const { return _reveal.get(); }
    eng::Control* viewer_popup() const { return _viewer.get(); }

    // The build profile shows the meta system.
    static bool surface_on();

private:
    void _open_popup(eng::WeakRef<eng::Control>& slot, std::unique_ptr<eng::Control> popup);

    ScreenContext& _context;
    eng::WeakRef<eng::Control> _reveal;
    eng::WeakRef<eng::Control> _viewer;
};

}  // namespace lm
