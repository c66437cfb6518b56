// What the craft side adds to the processing workspace: the mould slot over the portrait stone panel,
// the mould list of the desktop side rail, and the craft mode's bottom controls. The workspace asks the
// one wired in (ProcessingWorkspace::set_craft_side); without one it shows no moulds, and craft mode's
// bottom area holds only the way out to selling.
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
};

}  // namespace lm
