// The interface pictures the game ships, drawn in code in the icon kit's ink-outlined look: the currency
// pictures, one picture per shop item (from its drawn icon), the brush and settings icons and the
// tutorial's pointing hand. The art baker writes them and its check re-draws them byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/vec2f.h"
#include "engine/ui/canvas.h"

namespace lm {

class UiArt {
public:
    UiArt() = delete;

    struct Picture {
        std::string path;  // relative to the resource root
        int width = 0;
        int height = 0;
        std::function<void(eng::Canvas&, const eng::Vec2f&)> draw;
    };

    static constexpr int CURRENCY_SIZE = 64;
    static constexpr int ITEM_SIZE = 128;
    static constexpr int TOOL_ICON_SIZE = 96;
    static constexpr int GUIDE_HAND_SIZE = 84;

    // Every shipped picture, in a fixed order.
    static std::vector<Picture> pictures();
    // The path of an item's picture.
    static std::string item_picture_path(const std::string& item_id);

    // Drawn onto a transparent picture of the picture's size, and as PNG bytes.
    static eng::Image render(const Picture& picture);
    static std::vector<uint8_t> encode(const Picture& picture);

    // Points along an ellipse from angle `from` to `to` (radians), steps + 1 of them.
    static std::vector<eng::Vec2f> ellipse(eng::Vec2f centre, float rx, float ry, float from, float to, int steps);
    // The points moved by an offset (a shape's drop shadow).
    static std::vector<eng::Vec2f> shifted(const std::vector<eng::Vec2f>& points, eng::Vec2f by);

    // The drawings, each filling a size by size square (a 24-unit grid, as the icons use).
    static void draw_coin(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_diamond(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_coin_stack(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_item(eng::Canvas& canvas, const std::string& item_id, const eng::Vec2f& size);
    static void draw_brush_pen(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_settings(eng::Canvas& canvas, const eng::Vec2f& size);
    static void draw_guide_hand(eng::Canvas& canvas, const eng::Vec2f& size);
};

}  // namespace lm
