/*
 * Turns requests for a tinted picture, bar, disc or line of text into small cached sprites, and
 * blits them. Each request is rounded to steps to form a key; a known key returns its slot, and a
 * new one is painted with Cairo, cropped to its ink and stored. The caller takes the returned
 * sprite, derives a scale from it and passes both to the draw call, which snaps the result to
 * whole device pixels. Slots, key index, byte total and frame counter are shared by all requests,
 * so begin_frame has to run once a frame: it renews the painting allowance and lets older sprites
 * be evicted.
 */
#include "ui/common/effect_sprite_cache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/numbers.h"
#include "engine/core/rect2f.h"
#include "engine/core/transform2d.h"
#include "engine/ui/cairo_canvas.h"
#include "engine/ui/canvas.h"
#include "engine/ui/surface_conversion.h"
#include "engine/ui/texture_surface_cache.h"

namespace lm {

using eng::Color;
using eng::Vec2f;

namespace {

constexpr float MARGIN_PX = 2.0f;  // room for the filter's bleed around the turned box

// Sizes are rounded on a logarithmic scale, so the relative error is the same for small and large
// ones. With step 1.06, 100 px gives 4.605 / 0.0583 = 79.03, so index 79, which side_of_step turns
// back into about 99.8 px. Sizes below 1 px get negative indices. px must be above 0.
int32_t side_step(double px, double step) {
    return static_cast<int32_t>(eng::clampi(eng::round_half_away(std::log(px) / std::log(step)), -4096, 4096));
}

double side_of_step(int32_t index, double step) { return std::pow(step, static_cast<double>(index)); }

// Wraps the turn into 0 to steps - 1, so equal directions share one key. With 32 steps, a quarter
// turn backwards is -8 and becomes 24, and a full turn is 32 and becomes 0.
int32_t angle_step(double radians, int steps) {
    const int64_t step = eng::round_half_away(radians / eng::TAU * static_cast<double>(steps));
    return static_cast<int32_t>(eng::posmod(step, static_cast<int64_t>(steps)));
}

double angle_of_step(int32_t step, int steps) { return static_cast<double>(step) * eng::TAU / static_cast<double>(steps); }

// Clamps each channel before packing, so an out-of-range colour cannot spill into its neighbour.
// (1, 0.5, 0, 1) packs to 0xFF8000FF.
uint32_t rgba8(const Color& c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(eng::clampf(v, 0.0, 1.0) * 255.0)); };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

int32_t quarter_px(float v) { return static_cast<int32_t>(std::lround(static_cast<double>(v) * 4.0)); }

// The axis-aligned box of a w × h rectangle turned by `angle`.
Vec2f turned_box(Vec2f size, double angle) {
    const double c = std::abs(std::cos(angle));
    const double s = std::abs(std::sin(angle));
    return Vec2f(static_cast<float>(size.x * c + size.y * s), static_cast<float>(size.x * s + size.y * c));
}

eng::SurfaceRef one_clear_pixel() { return eng::SurfaceConversion::make_surface(1, 1); }

}  // namespace

size_t EffectSpriteCache::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<int64_t>()(k.source) ^ static_cast<size_t>(k.kind);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(k.text));
    mix(k.tint);
    // The signed fields go through uint32_t so that a negative step index is not sign-extended
    // into the upper half of size_t. Each field that Key compares is hashed too; a field added to
    // Key should be mixed in here as well, or keys differing only in it collide.
    mix(static_cast<size_t>(static_cast<uint32_t>(k.a)));
    mix(static_cast<size_t>(static_cast<uint32_t>(k.b)));
    mix(static_cast<size_t>(static_cast<uint32_t>(k.c)));
    mix(static_cast<size_t>(static_cast<uint32_t>(k.angle)));
    return h;
}

// The logarithm has no value at 0 or below, so such sizes give 0 instead of a step.
double EffectSpriteCache::quantized_side(double px, double step) {
    return px > 0.0 ? side_of_step(side_step(px, step), step) : 0.0;
}

double EffectSpriteCache::quantized_angle(double radians, int steps) {
    return angle_of_step(angle_step(radians, steps), steps);
}

const EffectSpriteCache::Sprite* EffectSpriteCache::picture(const eng::Texture& source, const Color& tint, Vec2f size_px,
                                                            double angle) {
    // The requested size, not the source's, decides the kind. Equal sides take the square path,
    // where one sprite serves every size.
    return _picture(source, tint, size_px, angle, size_px.x == size_px.y);
}

const EffectSpriteCache::Sprite* EffectSpriteCache::bar(float width_px, float length_px, double angle, const Color& color) {
    // The white pixel is made once and kept, because its texture id is part of every bar's key; a
    // new texture each time would never hit the cache. Tinting white gives exactly the bar's
    // colour.
    if (!_white) _white = eng::Texture::from_bytes(1, 1, eng::PixelFormat::RGBA8, {255, 255, 255, 255});
    return _picture(_white, color, Vec2f(width_px, length_px), angle, false);
}

const EffectSpriteCache::Sprite* EffectSpriteCache::disc(float radius_px, const Color& color) {
    // Written as a negation so that NaN is refused along with zero and negative radii.
    if (!(radius_px > 0.0f)) return nullptr;
    // Opacity is left out of the key and applied in draw, so a fading disc keeps using one sprite.
    const Color opaque(color.r, color.g, color.b, 1.0);
    Key key;
    key.kind = Kind::DISC;
    key.tint = rgba8(opaque);
    key.a = side_step(radius_px, SIZE_STEP);
    const float radius = static_cast<float>(side_of_step(key.a, SIZE_STEP));
    if (2.0f * radius > MAX_SIDE_PX) return nullptr;
    return _find_or_make(key, Vec2f(2.0f * radius, 2.0f * radius), 2.0f * radius,
                         [&](eng::CairoCanvas& canvas, Vec2f centre) { canvas.draw_circle(centre, radius, opaque); });
}

// Builds the key and the paint step for both pictures and bars. The size painted is the one read
// back from the key, not the one requested, so requests that share a key would paint the same
// thing.
const EffectSpriteCache::Sprite* EffectSpriteCache::_picture(const eng::Texture& source, const Color& tint, Vec2f size_px,
                                                             double angle, bool square) {
    if (!source || !(size_px.x > 0.0f) || !(size_px.y > 0.0f) || !std::isfinite(angle)) return nullptr;
    const Color opaque(tint.r, tint.g, tint.b, 1.0);
    Key key;
    key.source = source.id();
    key.tint = rgba8(opaque);
    const int steps = square ? ANGLE_STEPS : THIN_ANGLE_STEPS;
    key.angle = angle_step(angle, steps);
    Vec2f size;
    float side = 0.0f;
    if (square) {
        key.kind = Kind::SQUARE;
        // The key's a and b stay 0 here, so the requested size is not part of it. A 64 × 64 source
        // is painted at 64, and a 200 × 200 one at 96; scale_for then supplies the size wanted.
        side = static_cast<float>(std::min(SQUARE_SIDE_PX, std::max(source.width(), source.height())));
        size = Vec2f(side, side);
    } else {
        key.kind = Kind::SIZED;
        // Width and height use different steps: a height of 100 px rounds to about 100.7 in steps
        // of 1.15. The height becomes the sprite's side, so scaling corrects it exactly and the
        // width carries the remaining error.
        key.a = side_step(size_px.x, SIZE_STEP);
        key.b = side_step(size_px.y, LENGTH_STEP);
        size = Vec2f(static_cast<float>(side_of_step(key.a, SIZE_STEP)), static_cast<float>(side_of_step(key.b, LENGTH_STEP)));
        if (size.x > MAX_SIDE_PX || size.y > MAX_SIDE_PX) return nullptr;
        side = size.y;
    }
    const double turn = angle_of_step(key.angle, steps);
    return _find_or_make(key, turned_box(size, turn), side, [&](eng::CairoCanvas& canvas, Vec2f centre) {
        // The rotation is applied first and the shift second, so the rectangle, centred on the
        // origin, turns about its own middle.
        canvas.push_transform(eng::Transform2D::translation(centre) * eng::Transform2D::rotation(static_cast<float>(turn)));
        canvas.draw_texture_rect(source, eng::Rect2f(size * -0.5f, size), opaque);
    });
}

const EffectSpriteCache::Sprite* EffectSpriteCache::text(const eng::Font& font, const std::string& text, int font_size,
                                                         float box_width, float baseline_y, const Color& color,
                                                         double angle) {
    if (text.empty() || font_size <= 0 || !(box_width > 0.0f) || !std::isfinite(angle) || !std::isfinite(baseline_y)) {
        return nullptr;
    }
    Key key;
    key.kind = Kind::TEXT;
    key.source = font.id();
    key.text = text;
    // Unlike the other kinds, a text keeps its alpha in the key and in the painted pixels, so each
    // distinct opacity is a sprite of its own.
    key.tint = rgba8(color);
    key.a = font_size;
    key.b = quarter_px(box_width);
    key.c = quarter_px(baseline_y);
    key.angle = angle_step(angle, TEXT_ANGLE_STEPS);
    // Ink reaches at most a size above the baseline and half a size below it, inside the box's width.
    const double size = static_cast<double>(font_size);
    // The square's side is the diameter of the circle about the centre that holds the text box, so
    // no turn can push ink outside it. For size 20, baseline 7 and box width 48, the reach is
    // max(18, 17) = 18, hypot(24, 18) is 30 and the side is 60.
    const double reach = std::max(std::abs(baseline_y - 1.25 * size), std::abs(baseline_y + 0.5 * size));
    const float side = static_cast<float>(2.0 * std::hypot(0.5 * box_width, reach));
    if (side > MAX_SIDE_PX) return nullptr;
    const double turn = angle_of_step(key.angle, TEXT_ANGLE_STEPS);
    // A side of 0 makes scale_for return 1, so text is not resized.
    return _find_or_make(key, Vec2f(side, side), 0.0f, [&](eng::CairoCanvas& canvas, Vec2f centre) {
        canvas.push_transform(eng::Transform2D::translation(centre) * eng::Transform2D::rotation(static_cast<float>(turn)));
        canvas.draw_string(font, Vec2f(-0.5f * box_width, baseline_y), text, eng::HorizontalAlignment::CENTER, box_width,
                           font_size, color);
    });
}

eng::Rect2f EffectSpriteCache::placement(const Sprite& sprite, const eng::Transform2D& device, Vec2f center, float scale) {
    const Vec2f at = device.xform(center) + sprite.origin * scale;
    const Vec2f shown = sprite.texture.size() * scale;
    // Position and size are rounded separately, and a sprite shrunk below half a pixel still
    // covers one pixel.
    return eng::Rect2f(Vec2f(std::round(at.x), std::round(at.y)),
                       Vec2f(std::max(1.0f, std::round(shown.x)), std::max(1.0f, std::round(shown.y))));
}

void EffectSpriteCache::draw(eng::Canvas& target, const Sprite& sprite, const eng::Transform2D& device, Vec2f center,
                             float scale, double alpha) {
    if (sprite.blank || alpha <= 0.0 || !(scale > 0.0f)) return;
    const float s = device.x.x;
    const eng::Rect2f box = placement(sprite, device, center, scale);
    // Shown at its own size it is a plain copy of whole pixels.
    const eng::TextureFilter filter =
        box.size == sprite.texture.size() ? eng::TextureFilter::NEAREST : eng::TextureFilter::LINEAR;
    // The box is in device pixels but the canvas applies its own transform, so the box is mapped
    // back first. With origin 10 and scale 2, device x 50 is passed as 20 and lands on 50 again.
    // This inverse uses one factor for both axes and ignores rotation.
    target.draw_texture_rect(sprite.texture, eng::Rect2f((box.position - device.origin) / s, box.size / s),
                             Color(1.0, 1.0, 1.0, alpha), nullptr, filter);
}

// Returns the slot for a key, painting it on a miss. The pointer refers into _slots and stays good
// for the current frame; a later frame may evict the slot and reuse it for another picture.
template <class Paint>
const EffectSpriteCache::Sprite* EffectSpriteCache::_find_or_make(const Key& key, Vec2f extent, float side,
                                                                  const Paint& paint) {
    if (auto found = _index.find(key); found != _index.end()) {
        Slot& slot = _slots[found->second];
        // Marking the hit with this frame also protects it from eviction until the next
        // begin_frame.
        slot.drawn_frame = _frame;
        return &slot.sprite;
    }
    // Hits have returned above, so only new pictures use up the allowance. If 20 new ones are
    // asked for in a frame, at most 16 are made and the others get null.
    if (_frame_renders >= RENDERS_PER_FRAME) return nullptr;
    const int width = static_cast<int>(std::ceil(extent.x + 2.0f * MARGIN_PX));
    const int height = static_cast<int>(std::ceil(extent.y + 2.0f * MARGIN_PX));
    eng::SurfaceRef drawn = eng::SurfaceConversion::make_surface(width, height);
    if (!drawn) return nullptr;
    const Vec2f centre(0.5f * static_cast<float>(width), 0.5f * static_cast<float>(height));
    {
        eng::CairoCanvas canvas(drawn.get());
        paint(canvas, centre);
        // Undoes the transforms the paint step pushed. The canvas then goes out of scope and the
        // surface is flushed, so that all drawing has reached the pixels before they are read
        // directly.
        canvas.pop_all();
    }
    cairo_surface_flush(drawn.get());
    ++_renders;
    ++_frame_renders;

    // Cropped to the pixels with any ink.
    const unsigned char* data = cairo_image_surface_get_data(drawn.get());
    const int stride = cairo_image_surface_get_stride(drawn.get());
    // The box starts inside out, so a picture without ink leaves x1 below x0 and takes the blank
    // path.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    eng::SurfaceRef cropped;
    Vec2f origin;
    if (x1 >= x0) {
        // One clear pixel stays around the ink, so a scaled picture fades out at its edges.
        x0 = std::max(0, x0 - 1);
        y0 = std::max(0, y0 - 1);
        x1 = std::min(width - 1, x1 + 1);
        y1 = std::min(height - 1, y1 + 1);
        cropped = eng::SurfaceConversion::make_surface(x1 - x0 + 1, y1 - y0 + 1);
        if (!cropped) return nullptr;
        unsigned char* out = cairo_image_surface_get_data(cropped.get());
        const int out_stride = cairo_image_surface_get_stride(cropped.get());
        for (int y = y0; y <= y1; ++y) {
            // Copied row by row because the two surfaces have different strides.
            std::memcpy(out + static_cast<ptrdiff_t>(y - y0) * out_stride,
                        data + static_cast<ptrdiff_t>(y) * stride + static_cast<ptrdiff_t>(x0) * 4,
                        static_cast<size_t>(x1 - x0 + 1) * 4);
        }
        cairo_surface_mark_dirty(cropped.get());
        // Measured from the painted centre, so cropping does not move the picture on screen.
        origin = Vec2f(static_cast<float>(x0), static_cast<float>(y0)) - centre;
    }
    // Four bytes per pixel for the picture and four for its surface: a 100 × 50 crop counts 40000.
    // A blank one costs no bytes, only a slot.
    const size_t bytes =
        cropped ? 8u * static_cast<size_t>(cairo_image_surface_get_width(cropped.get())) *
                      static_cast<size_t>(cairo_image_surface_get_height(cropped.get()))
                : 0u;
    // Slot search comes after painting because the cropped size is known only now. It may evict
    // other sprites, but the new bytes are added to the total further down.
    const int64_t index = _free_slot(bytes);
    if (index < 0) return nullptr;
    Slot& slot = _slots[static_cast<size_t>(index)];
    if (cropped) {
        auto image = std::make_shared<const eng::Image>(eng::SurfaceConversion::to_image(cropped.get()));
        if (slot.sprite.texture) {
            // Replacing the image inside the existing handle keeps the slot's texture, so put
            // below renews its surface instead of adding an entry.
            slot.sprite.texture.set_image(image);
        } else {
            slot.sprite.texture = eng::Texture::create(image);
        }
        eng::TextureSurfaceCache::shared().put(slot.sprite.texture, cropped);
    } else {
        _empty(slot);
    }
    slot.key = key;
    slot.sprite.origin = origin;
    slot.sprite.side = side;
    slot.bytes = bytes;
    // An empty picture keeps a slot too, so it is not drawn again.
    slot.sprite.blank = !cropped;
    slot.drawn_frame = _frame;
    slot.live = true;
    _bytes += bytes;
    ++_live;
    _index.emplace(key, static_cast<size_t>(index));
    return &slot.sprite;
}

int64_t EffectSpriteCache::_free_slot(size_t bytes) {
    // Evicting everything could not make room for this, so nothing is thrown away.
    if (bytes > BUDGET_BYTES) return -1;
    // Reserving the full count up front keeps emplace_back from moving the slots, which would
    // invalidate sprite pointers already handed out.
    if (_slots.capacity() < SLOT_COUNT) _slots.reserve(SLOT_COUNT);
    // Each pass either returns or evicts one live slot, so the loop ends. Dead slots are reused
    // before new ones are added.
    for (;;) {
        if (_bytes + bytes <= BUDGET_BYTES) {
            for (size_t i = 0; i < _slots.size(); ++i) {
                if (!_slots[i].live) return static_cast<int64_t>(i);
            }
            if (_slots.size() < SLOT_COUNT) {
                _slots.emplace_back();
                return static_cast<int64_t>(_slots.size() - 1);
            }
        }
        Slot* oldest = nullptr;
        for (Slot& slot : _slots) {
            // Sprites drawn in this frame are skipped, since callers may still hold pointers to
            // them.
            if (slot.live && slot.drawn_frame < _frame && (!oldest || slot.drawn_frame < oldest->drawn_frame)) oldest = &slot;
        }
        if (!oldest) return -1;
        // The index entry must go while the slot still holds its old key; otherwise that key would
        // later find another picture.
        _index.erase(oldest->key);
        _bytes -= oldest->bytes;
        --_live;
        oldest->live = false;
        oldest->bytes = 0;
        _empty(*oldest);
    }
}

void EffectSpriteCache::_empty(Slot& slot) {
    // The handle stays with the slot; its surface shrinks to one clear pixel.
    if (!slot.sprite.texture) return;
    eng::SurfaceRef pixel = one_clear_pixel();
    if (!pixel) return;
    slot.sprite.texture.set_image(std::make_shared<const eng::Image>(eng::SurfaceConversion::to_image(pixel.get())));
    eng::TextureSurfaceCache::shared().put(slot.sprite.texture, pixel);
}

}  // namespace lm
