// A small picture of one stone for cards and shelves, drawn as the stone view would draw it but without
// input, camera or effects: the shell and, when asked, the jade seen through the windows the player has
// opened. Market previews show the closed stone, owned-stone cards the revealed one, which follows the
// stone's scratching through EventBus.stone_changed.
//
// Screens rebuild every card after each change, so the pictures are shared class-wide: the composed shell
// by (variant, tint, mask signature or "closed", size), the composed jade field by the stone's identity and
// content, and the mask textures by signature. A rebuild of cards already seen draws nothing anew. A view
// holds the pictures it shows, so trimming or releasing the caches never leaves it drawing a freed one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/rect2f.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "engine/ui/control.h"
#include "engine/ui/texture.h"
#include "render/jade_shaders.h"

namespace eng {
class Node2D;
class RenderTarget;
class TextureRect;
}  // namespace eng

namespace lm {

class StoneData;
class StoneRenderCache;

class StoneThumbnailView : public eng::Control {
public:
    static constexpr const char* FIELD_CLIP_SHADER_PATH = JadeShaders::FIELD_CLIP_SHADER_ID;
    static constexpr const char* STONE_CHANGED_SIGNAL = "stone_changed";
    static constexpr int FIELD_WIDTH = 512;
    static constexpr int FIELD_HEIGHT = 384;
    static constexpr int MASK_WIDTH = 256;
    static constexpr int MASK_HEIGHT = 192;
    static constexpr double CONTENT_INSET_PX = 4.0;
    // Class-wide picture caches, least recently used first out, by count and bytes: a card's picture is
    // 77 KB at 160 x 120 and 768 KB at the largest, 512 x 384; a mask texture is 48 KB (2.3 MB in all).
    static constexpr size_t MAX_SHELL_PICTURES = 64;
    static constexpr size_t MAX_SHELL_PICTURE_BYTES = 16u << 20;
    static constexpr size_t MAX_FIELD_PICTURES = 32;
    static constexpr size_t MAX_FIELD_PICTURE_BYTES = 8u << 20;
    static constexpr size_t MAX_MASK_TEXTURES = 48;
    // Views whose pictures are shaded anew in one frame; the others wait for the next frames, so a screen
    // of new stones fills in card by card instead of stalling its first frame.
    static constexpr int MAX_BAKES_PER_FRAME = 1;

    StoneThumbnailView();
    ~StoneThumbnailView() override;
    const char* class_name() const override { return "StoneThumbnailView"; }

    // The stone shown (none shows nothing) and whether its opened windows show the jade.
    void set_stone(std::shared_ptr<StoneData> stone, bool reveal_jade = false);
    const std::shared_ptr<StoneData>& stone() const { return _stone; }
    bool show_revealed_jade() const { return _show_revealed_jade; }
    // EventBus.stone_changed: rebinds the mask when the changed stone is the very object shown.
    void on_stone_changed(StoneData* changed);

    // Geometry: the 4:3 rectangle inside a control of this size, 4 pixels in on every side, centred.
    static eng::Rect2f content_rect_for(eng::Vec2f size);
    // "identity|opened pixels|scratch points|revealed value × 100": the stone state a mask texture shows.
    static std::string mask_signature(const StoneData& stone);
    // The 256x192 one-channel closed mask every closed thumbnail binds.
    static const eng::Texture& empty_mask();
    // Drops every class-wide picture (restart, return to the lobby).
    static void clear_runtime_caches();

    // What the view shows, for screens and tests.
    eng::TextureRect* field_rect() const { return _field_rect; }
    eng::TextureRect* shell_rect() const { return _shell_rect; }
    eng::RenderTarget* field_target() const;
    const StoneRenderCache* render_cache() const { return _render_cache.get(); }
    const std::string& bound_mask_signature() const { return _bound_mask_signature; }
    const eng::Texture& bound_mask_texture() const { return _bound_mask_texture; }
    // The mask bound to the shell material now (the empty mask while closed).
    const eng::Texture& shown_mask_texture() const { return _shown_mask; }
    bool follows_stone_changes() const { return _stone_changed_connection != 0; }

    // Test hooks: class-wide cache sizes and how many jade fields this process rendered.
    static size_t shell_picture_cache_size_for_tests();
    static size_t field_picture_cache_size_for_tests();
    static size_t mask_texture_cache_size_for_tests();
    static int64_t field_renders_for_tests();
    static int64_t shell_compositions_for_tests();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _resized() override;
    void _process(double delta) override;

private:
    void _make_parts();
    void _apply_stone();
    void _layout();
    // The logic mask for the shown stone (the class-wide empty mask while closed); fills the bound fields.
    eng::Texture _logic_mask_texture();
    void _bind_mask(const eng::Texture& mask);
    // Shows the cached pictures for the current stone, mask and size, composing what is missing.
    void _update_pictures();
    // Whether this frame may still shade new pictures (counts one bake when it may).
    bool _take_bake();
    std::string _shell_key(int width, int height) const;
    std::string _field_key(int width, int height) const;
    eng::Texture _shell_picture(int width, int height);
    eng::Texture _field_picture(int width, int height);

    std::shared_ptr<StoneData> _stone;
    bool _show_revealed_jade = false;
    eng::WeakRef<eng::RenderTarget> _field_target;
    eng::WeakRef<eng::Node2D> _content;
    eng::TextureRect* _field_rect = nullptr;
    eng::TextureRect* _shell_rect = nullptr;
    bool _field_clip_loaded = false;
    std::unique_ptr<StoneRenderCache> _render_cache;
    std::string _bound_mask_signature;
    eng::Texture _bound_mask_texture;
    eng::Texture _shown_mask;
    // The pictures on screen now, held so no cache release frees them under the view.
    eng::Texture _shell_shown;
    eng::Texture _field_shown;
    eng::ConnectionId _stone_changed_connection = 0;
    // Pictures left for a later frame by the bake budget.
    bool _pictures_waiting = false;
};

}  // namespace lm
