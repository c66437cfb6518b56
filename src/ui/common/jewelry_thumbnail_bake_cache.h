// The class-wide cache of baked jewelry bodies that the jewelry thumbnails share: up to 24 render
// targets, least recently stored or found dropped first, kept under one node named
// "JewelryThumbnailBakeCache" directly under the scene tree's root so a bake outlives the screen and the
// view that made it. Screens rebuild their thumbnails after every change; a found bake costs a map look-up
// instead of drawing the stone again. A view holds the texture it shows, so evicting or releasing a bake
// never leaves a view drawing a freed picture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/weak_ref.h"
#include "engine/ui/node.h"
#include "engine/ui/render_target.h"
#include "engine/ui/texture.h"

namespace eng {
class SceneTree;
}

namespace lm {

class JewelryData;

class JewelryThumbnailBakeCache : public eng::Node {
public:
    static constexpr const char* NODE_NAME = "JewelryThumbnailBakeCache";
    static constexpr int64_t BAKE_CACHE_VERSION = 1;
    // Baked bodies of at most 256 x 256 (256 KB, 6 MB for all 24).
    static constexpr size_t MAX_BAKED_BODY_CACHE_ENTRIES = 24;

    JewelryThumbnailBakeCache();
    const char* class_name() const override { return "JewelryThumbnailBakeCache"; }

    // The bake key of an item: where it came from and where the mould sat (reals × 100000, rounded halves
    // away from zero) with a content hash of its stone dictionary and layer snapshots. Empty for no item;
    // independent of the view's size.
    static std::string key_for(const JewelryData* jewelry);

    // The cached render target's texture for the key (moving the key to the most recent end), or a null
    // texture; an entry whose target is gone is dropped.
    static eng::Texture find(const std::string& key);
    // Counts one more bake started for the key.
    static void count_bake(const std::string& key);
    // Hands a rendered target to the cache: moves it under the cache root (made under the tree's root on
    // first need), makes its key the most recent and trims to the bound, freeing the evicted targets at
    // the end of the frame. False, with nothing moved, for an empty key, no tree or a target without a
    // texture.
    static bool store(const std::string& key, eng::RenderTarget* target, eng::SceneTree* tree);
    // Detaches and frees the root with every cached target at once and forgets everything, the bake
    // counts included.
    static void release();

    // The root while it exists; the number of entries; the bakes started for a key (0 for none).
    static JewelryThumbnailBakeCache* root();
    static size_t size();
    static int64_t bake_count(const std::string& key);
    // Keys from least to most recently used.
    static std::vector<std::string> keys();

protected:
    void _exit_tree() override;

private:
    struct State {
        std::map<std::string, eng::WeakRef<eng::RenderTarget>> entries;
        std::vector<std::string> order;  // least to most recently used
        std::map<std::string, int64_t> bake_counts;
        eng::WeakRef<JewelryThumbnailBakeCache> root;
    };
    static State& _state();
    static void _touch(const std::string& key);
    static void _trim();
};

}  // namespace lm
