// The pictures of the shop items: one packaged picture per built-in item, loaded together when the item
// shop is made (so a rebuild loads nothing), and the icon control the shop cards, the owned-items strip
// and the item detail show: the picture fitted into a square, or the drawn item icon for an id without
// one (the endless-mode items, items only a configuration adds, a picture that failed to load).
#pragma once

#include <array>
#include <memory>
#include <string>

namespace eng {
class Control;
class Texture;
}  // namespace eng

namespace lm {

class ItemIcons {
public:
    ItemIcons() = delete;

    static inline const std::array<std::string, 8> PICTURE_IDS = {
        "bargain", "collector_card", "loupe", "master_craft", "old_customer", "rent_coupon", "resin",
        "supplier_contract"};

    // Loads every picture once; a missing one is remembered as missing.
    static void preload();
    // The loaded picture of the id, nullptr when it has none.
    static const eng::Texture* picture(const std::string& item_id);
    // The icon in an icon_size square, centred with its aspect kept, letting the pointer through.
    static std::unique_ptr<eng::Control> make(const std::string& item_id, int icon_size);
    // The icon in a framed cream box (cards and the detail's head).
    static std::unique_ptr<eng::Control> make_framed(const std::string& item_id, int icon_size);
};

}  // namespace lm
