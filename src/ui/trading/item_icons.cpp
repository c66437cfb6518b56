/*
 * Loads the item pictures once into a map shared by the whole program and makes icon controls from
 * them. Each icon asks picture for its texture and falls back to a drawn icon when there is none,
 * so callers get a control for whatever id they pass.
 */
#include "ui/trading/item_icons.h"

#include <map>

#include "engine/core/log.h"
#include "engine/ui/texture.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "ui/visual/icon_svg.h"
#include "ui/visual/paper_style.h"
#include "ui/visual/ui_art.h"

namespace lm {

namespace {

// Being a local static, the map is created on first use and then kept. The functions here take no
// lock around it.
std::map<std::string, eng::Texture>& loaded() {
    static std::map<std::string, eng::Texture> pictures;
    return pictures;
}

}  // namespace

void ItemIcons::preload() {
    auto& pictures = loaded();
    // A filled map is the sign that loading is done. Failed pictures are stored too, so they are
    // not tried or warned about again.
    if (!pictures.empty()) return;
    for (const std::string& id : PICTURE_IDS) {
        const std::string path = UiArt::item_picture_path(id);
        eng::Texture texture = eng::Texture::load(path);
        if (texture.is_null()) eng::Log::warning(eng::Log::format("[ItemIcons] Picture missing: %s", path.c_str()));
        pictures.emplace(id, std::move(texture));
    }
}

// Calls preload itself, so the lookup works even if nobody loaded the pictures beforehand. The
// returned pointer leads into the map and is not the caller's to free.
const eng::Texture* ItemIcons::picture(const std::string& item_id) {
    preload();
    auto it = loaded().find(item_id);
    if (it == loaded().end() || it->second.is_null()) return nullptr;
    return &it->second;
}

std::unique_ptr<eng::Control> ItemIcons::make(const std::string& item_id, int icon_size) {
    const eng::Vec2f square(static_cast<float>(icon_size), static_cast<float>(icon_size));
    if (const eng::Texture* texture = picture(item_id)) {
        auto icon = std::make_unique<eng::TextureRect>("ItemIcon");
        icon->set_texture(*texture);
        // Lets icon_size decide the size of the control, whatever the picture's own dimensions
        // are.
        icon->set_expand_mode(eng::TextureRect::ExpandMode::IGNORE_SIZE);
        icon->set_stretch_mode(eng::TextureRect::StretchMode::KEEP_ASPECT_CENTERED);
        icon->set_custom_minimum_size(square);
        icon->set_mouse_filter(eng::MouseFilter::IGNORE);
        return icon;
    }
    // The drawn icon gets the same name, square and mouse filter as a picture, so the layout
    // around it does not depend on which of the two was made.
    auto icon = IconSvg::make(IconSvg::kind_for_item(item_id), icon_size);
    icon->set_name("ItemIcon");
    icon->set_custom_minimum_size(square);
    icon->set_mouse_filter(eng::MouseFilter::IGNORE);
    return icon;
}

std::unique_ptr<eng::Control> ItemIcons::make_framed(const std::string& item_id, int icon_size) {
    auto frame = std::make_unique<eng::PanelContainer>("ItemIconFrame");
    eng::StyleBox box = PaperStyle::paper_box(PaperStyle::Tone::PAPER, 2, 8);
    box.bg_color = PaperStyle::CREAM;
    // The margins come on top of icon_size, which measures the picture and not the frame around
    // it.
    box.set_content_margins(6, 6, 6, 6);
    frame->add_theme_stylebox_override("panel", eng::make_style_box(box));
    frame->set_mouse_filter(eng::MouseFilter::IGNORE);
    frame->add(make(item_id, icon_size));
    return frame;
}

}  // namespace lm
