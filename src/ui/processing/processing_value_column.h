// What the stone in the processing workspace is worth, in the card over the top left of its stone panel:
// the purchase price, the appraisal (or in craft mode the placed moulds' total), the margin against the
// purchase price and the opened share (or the jade's base tier). The card is built with every rebuild;
// between rebuilds `update` rewrites its three live figures in place. The formatters are shared with
// the collector bid card.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/appraisal_range.h"
#include "data/craft_status.h"
#include "data/phase.h"
#include "engine/core/color.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"

namespace lm {

class StoneData;

class ProcessingValueColumn {
public:
    // The card ("BlueprintSelectedOverlay") and the column inside it.
    static constexpr float OVERLAY_MARGIN = 10.0f;
    static constexpr float OVERLAY_WIDTH = 258.0f;
    static constexpr float OVERLAY_HEIGHT = 246.0f;
    static constexpr float OVERLAY_MIN_WIDTH = 196.0f;
    static constexpr float COLUMN_MIN_WIDTH = OVERLAY_WIDTH - 20.0f;
    static constexpr float ROW_MIN_HEIGHT = 42.0f;
    static constexpr float CAPTION_MIN_WIDTH = 80.0f;
    // The selection summary under the tool buttons.
    static constexpr float SUMMARY_WIDTH = 136.0f;
    static constexpr float SUMMARY_HEIGHT = 94.0f;
    // The empty strip the portrait bottom bar keeps below the processing buttons.
    static constexpr float SAFE_AREA_HEIGHT = 64.0f;
    static constexpr const char* NONE_TEXT = "—";

    // ---- Texts and colours ------------------------------------------------------------------------
    // "冰透 S" .. "晶粗 D", the tier clamped to 0..4.
    static std::string base_tier_text(int64_t base_tier);
    // "13%": the opened ratio as a whole percentage, halves away from zero.
    static std::string opened_share_text(double opened_ratio);
    // "+12" for 0 and above, "-12" below.
    static std::string signed_money(int64_t amount);
    // The craft margin: jade above 0, red below, ink at 0.
    static eng::Color margin_color(int64_t margin);
    static std::string appraisal_text(const AppraisalRange& range);
    static std::string appraisal_margin_text(const AppraisalRange& range, int64_t purchase_price);
    // Jade when even the low end gains, red when even the high end loses, else gold.
    static eng::Color appraisal_margin_color(const AppraisalRange& range, int64_t purchase_price);
    // A figure's colour on the column's palette (red, jade, gold, soft ink, else ink).
    static eng::Color palette_color(const eng::Color& color);

    // ---- Box styles ---------------------------------------------------------------------------------
    static eng::StyleBox overlay_panel_box();
    static eng::StyleBox row_box();
    static eng::StyleBox summary_box();

    // The card's width inside a stone panel `parent_width` wide (0 or less: not laid out yet), leaving
    // the tool buttons and the selection summary their room at the right.
    static float overlay_width(float parent_width);

    // ---- Building and the live figures -----------------------------------------------------------------
    // The card with the column for the stone (null: every figure "—"), anchored at the panel's top left.
    // craft_status is read in the craft phase only.
    std::unique_ptr<eng::PanelContainer> build_overlay(const StoneData* stone, Phase phase, const CraftStatus& craft_status);
    // The selection summary, hidden, its name and price "—".
    std::unique_ptr<eng::PanelContainer> build_selection_summary();
    // Rewrites the three live figures for the stone in the phase; labels that are gone are skipped.
    void update(const StoneData& stone, Phase phase, const CraftStatus& craft_status);
    // Sizes the card for its parent's width.
    void sync_overlay_size();
    // The rebuild threw the card away.
    void forget();

    eng::Label* current_label() const { return eng::alive(_current); }
    eng::Label* margin_label() const { return eng::alive(_margin); }
    eng::Label* opened_label() const { return eng::alive(_opened); }
    eng::PanelContainer* overlay() const { return eng::alive(_overlay); }
    // The selection summary's mould name and unit price, written by the craft side.
    eng::Label* summary_title_label() const { return eng::alive(_summary_title); }
    eng::Label* summary_price_label() const { return eng::alive(_summary_price); }

private:
    // A row chip of caption and figure; the figure is answered through `figure`.
    static std::unique_ptr<eng::PanelContainer> _row(const std::string& caption, const std::string& value,
                                                     const eng::Color& color, eng::Label*& figure);

    eng::WeakRef<eng::PanelContainer> _overlay;
    eng::WeakRef<eng::Label> _current;
    eng::WeakRef<eng::Label> _margin;
    eng::WeakRef<eng::Label> _opened;
    eng::WeakRef<eng::Label> _summary_title;
    eng::WeakRef<eng::Label> _summary_price;
};

}  // namespace lm
