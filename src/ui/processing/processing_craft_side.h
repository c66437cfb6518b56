// What the craft side adds to the processing workspace: the mould slot over the portrait stone panel,
// the mould list of the desktop side rail, the craft mode's bottom controls and the blueprint overlay's
// selection summary. The workspace asks the one wired in (ProcessingWorkspace::set_craft_side); without
// one it shows no moulds, the summary stays hidden, and craft mode's bottom area holds only the way
// out to selling.
#pragma once

#include <memory>

#include "engine/ui/control.h"

namespace lm {

class StoneData;

class ProcessingCraftSide {
public:
    virtual ~ProcessingCraftSide() = default;

    // The mould bar for the slot above the mode switch (portrait, unprocessed stone): in scratch mode an
    // invisible space holder of the same size.
    virtual std::unique_ptr<eng::Control> mold_slot(const StoneData& stone, bool is_craft) = 0;
    // The side rail's mould list (desktop, craft mode, unprocessed stone).
    virtual std::unique_ptr<eng::Control> mold_side_list(const StoneData& stone) = 0;
    // Fills the bottom area in craft mode.
    virtual void build_craft_bottom_controls(const StoneData& stone) = 0;
    // Craft mode with a selected mould: the summary under the tool buttons shows.
    virtual bool selection_summary_active() const = 0;
    // The last step of every workspace build: the blueprint overlay and its summary (the workspace's
    // value_column() holds their labels) follow the selected mould.
    virtual void sync_blueprint_overlay() = 0;
};

}  // namespace lm
