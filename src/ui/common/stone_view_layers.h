// The two offscreen targets a stone view draws its stone through (the scratch mask and the jade field),
// made ahead of the view that will use them. While the player is still buying, the buy screen asks for the
// targets of the stone that the scratch phase opens on: the stone's shell is shaded once at the size the
// last view drew one (for the shading's cached terms), the targets are made, the stone's jade is laid
// out in the field, shaded and rendered, one step a frame, and the next stone view made takes them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "data/stone_data.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"

namespace lm {

class ScratchMaskPainter;

class StoneViewLayers {
public:
    // What a view takes: the targets with their content nodes, the stone whose jade the field shows
    // rendered (null while the preparation is not that far; the field is clear then), and the stone whose
    // jade the content holds laid out.
    struct Taken {
        std::unique_ptr<eng::RenderTarget> mask;
        ScratchMaskPainter* painter = nullptr;
        std::unique_ptr<eng::RenderTarget> field;
        eng::Node2D* content = nullptr;
        std::shared_ptr<StoneData> jade_of;
        std::shared_ptr<StoneData> laid_out_for;
    };

    // The targets as a view makes them.
    static std::unique_ptr<eng::RenderTarget> make_mask_target();
    static std::unique_ptr<eng::RenderTarget> make_field_target();
    // The rim margin (UV) inside which the field's jade shows.
    static eng::Vec2f field_clip_margin();
    // The device size a local size is drawn at under a transform, as the canvas measures it for shading.
    static eng::Vec2f drawn_size(const eng::Transform2D& transform, eng::Vec2f size);
    // Shades the jade sprites of a field's content from the next one on, up to `end`, as many as fit the budget (the
    // field's render after them then only composites); true once all are done.
    static bool shade_sprites(eng::Node& content, size_t& next, int64_t budget_usec,
                              size_t end = static_cast<size_t>(-1));

    // Starts (or keeps, for the same stone) preparing the targets for the stone over the coming frames.
    static void prepare_for(const std::shared_ptr<StoneData>& stone);
    // The prepared targets, handed out once; nothing when none are kept.
    static std::optional<Taken> take();
    // The device size a view drew its shell at, kept so a preparation can shade the next shell ahead.
    static void remember_shell_size(eng::Vec2f size);
    // How far the preparation for this stone has come (NONE for any other stone).
    enum class Stage { NONE, TARGETS_MADE, JADE_LAID_OUT, READY };
    static Stage stage_for(const StoneData* stone);
    // Whether the targets kept hold this stone's jade rendered.
    static bool ready_for(const StoneData* stone) { return stage_for(stone) == Stage::READY; }
    // Drops what is kept (tests, and before the engine's caches go away).
    static void drop();
};

}  // namespace lm
