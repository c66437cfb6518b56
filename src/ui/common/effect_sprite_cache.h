// Ready-made pictures of short-lived effects as the screen shows them, each drawn once at device resolution
// and cropped to its ink (with a clear pixel around it), so a frame puts every effect on screen as a blit:
//   - a square picture (a source picture tinted and turned) is made once per turn at SQUARE_SIDE_PX or the
//     source's own size if smaller, and shown scaled to the size wanted;
//   - any other picture is made with its width in steps of SIZE_STEP and its height in steps of LENGTH_STEP,
//     and shown scaled to the height wanted (so its width is off by at most half a LENGTH_STEP);
//   - a bar (a filled rectangle, as a thick line with flat ends) is a picture of one white pixel stretched;
//   - a disc is made with its radius in steps of SIZE_STEP and shown scaled to the radius wanted;
//   - a line of text, turned, is made at its size and shown as it is.
// Turns go in ANGLE_STEPS per full turn (THIN_ANGLE_STEPS for the other pictures, whose length shows a turn
// more, and TEXT_ANGLE_STEPS for texts). At most SLOT_COUNT pictures and BUDGET_BYTES of pixels (the picture
// and its converted surface both count) are kept, the least recently drawn going first but never one drawn
// in the current frame. Each slot keeps one texture handle for its whole life, so the shared surface cache
// holds no more entries for sprites than there are slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2f.h"
#include "engine/core/transform2d.h"
#include "engine/core/vec2f.h"
#include "engine/ui/font.h"
#include "engine/ui/texture.h"

namespace eng {
class Canvas;
}

namespace lm {

class EffectSpriteCache {
public:
    static constexpr int ANGLE_STEPS = 32;
    static constexpr int THIN_ANGLE_STEPS = 128;
    static constexpr int TEXT_ANGLE_STEPS = 360;
    static constexpr double SIZE_STEP = 1.06;
    static constexpr double LENGTH_STEP = 1.15;
    static constexpr int SQUARE_SIDE_PX = 96;
    static constexpr size_t SLOT_COUNT = 2048;
    static constexpr size_t BUDGET_BYTES = 20u << 20;
    // At most this many pictures are made in one frame (callers draw the rest directly), so the first frames
    // of an effect cost little more than drawing it.
    static constexpr size_t RENDERS_PER_FRAME = 16;
    // Pictures larger than this on a side are not kept (callers draw those directly).
    static constexpr double MAX_SIDE_PX = 512.0;

    struct Sprite {
        eng::Texture texture;
        eng::Vec2f origin;   // the picture's top-left corner from the drawn centre, device pixels
        float side = 0.0f;   // the height of the source (or the disc's width) as made; 0 for a text
        bool blank = false;  // nothing to show (the texture then holds one clear pixel)
        // How much the picture is enlarged to show the source `size_px` large.
        float scale_for(eng::Vec2f size_px) const { return side > 0.0f ? size_px.y / side : 1.0f; }
    };

    // A new frame: what it draws stays until the next one.
    void begin_frame() {
        ++_frame;
        _frame_renders = 0;
    }
    // `source` tinted (its alpha ignored), stretched to `size_px` and turned by `angle` radians about its
    // centre. Null when the picture is too large or empty, when this frame has made its share of pictures,
    // or when no slot can be freed in this frame.
    const Sprite* picture(const eng::Texture& source, const eng::Color& tint, eng::Vec2f size_px, double angle);
    // A filled rectangle `width_px` × `length_px` turned by `angle` radians about its centre (a zero angle
    // stands the length upright).
    const Sprite* bar(float width_px, float length_px, double angle, const eng::Color& color);
    // A filled disc; its `size_px` for scale_for is twice the radius each way.
    const Sprite* disc(float radius_px, const eng::Color& color);
    // One line of text centred in a box `box_width` wide with its baseline `baseline_y` below the centre,
    // turned by `angle` radians about the centre.
    const Sprite* text(const eng::Font& font, const std::string& text, int font_size, float box_width, float baseline_y,
                       const eng::Color& color, double angle);

    // Draws the sprite of a source shown enlarged by `scale` about `center` (canvas coordinates) on whole
    // device pixels; `device` maps the canvas to the device and must be an unturned, even scale.
    static void draw(eng::Canvas& target, const Sprite& sprite, const eng::Transform2D& device, eng::Vec2f center,
                     float scale, double alpha);
    // Where draw puts it: whole device pixels, the corner within half a pixel of the exact one.
    static eng::Rect2f placement(const Sprite& sprite, const eng::Transform2D& device, eng::Vec2f center, float scale);

    // The size and turn a picture is drawn at.
    static double quantized_side(double px, double step);
    static double quantized_angle(double radians, int steps);

    size_t size() const { return _live; }
    size_t bytes() const { return _bytes; }
    // Pictures drawn since the cache was made.
    size_t renders() const { return _renders; }

private:
    enum class Kind : int32_t { SQUARE, SIZED, DISC, TEXT };
    struct Key {
        Kind kind = Kind::SQUARE;
        int64_t source = 0;  // texture id, or font id for a text
        std::string text;    // empty for a picture
        uint32_t tint = 0;   // RGBA8
        int32_t a = 0;       // width step, or font size (squares: 0)
        int32_t b = 0;       // height step, or box width in quarter pixels (squares: 0)
        int32_t c = 0;       // baseline in quarter pixels (texts)
        int32_t angle = 0;   // turn step
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Slot {
        Key key;
        Sprite sprite;
        size_t bytes = 0;
        uint64_t drawn_frame = 0;
        bool live = false;
    };
    const Sprite* _picture(const eng::Texture& source, const eng::Color& tint, eng::Vec2f size_px, double angle,
                           bool square);
    template <class Paint>
    const Sprite* _find_or_make(const Key& key, eng::Vec2f extent, float side, const Paint& paint);
    // A slot free for a picture of `bytes`, evicting the least recently drawn; -1 when none can be freed.
    int64_t _free_slot(size_t bytes);
    void _empty(Slot& slot);

    eng::Texture _white;
    std::vector<Slot> _slots;
    std::unordered_map<Key, size_t, KeyHash> _index;
    uint64_t _frame = 1;
    size_t _live = 0;
    size_t _bytes = 0;
    size_t _renders = 0;
    size_t _frame_renders = 0;
};

}  // namespace lm
