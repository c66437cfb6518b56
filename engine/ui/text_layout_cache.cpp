/*
 * Finished layouts sit in a recency list and are found through a hash index of iterators into it.
 * get() moves a hit to the front, or makes a layout, stores it and evicts from the back. Both
 * containers hold the same keys, so an entry enters and leaves them together.
 */
#include "engine/ui/text_layout_cache.h"

#include <cstring>

#include "engine/ui/font_library.h"

namespace eng {

TextLayoutCache& TextLayoutCache::shared() {
    static TextLayoutCache cache;
    return cache;
}

// At least one, so the eviction loop in get() cannot drop the entry it has just pushed.
TextLayoutCache::TextLayoutCache(size_t capacity) : _capacity(capacity < 1 ? 1 : capacity) {}

std::string TextLayoutCache::key_of(const std::string& text, const TextStyle& style) {
    // Reals go in as their bytes: equal styles give equal keys and nothing is rounded together.
    std::string key;
    key.reserve(text.size() + style.families.size() + 48);
    auto put_real = [&key](double v) {
        char bytes[sizeof(double)];
        std::memcpy(bytes, &v, sizeof(double));
        key.append(bytes, sizeof(double));
    };
    // Five reals and three single bytes make a fixed 43-byte head, so only the font list needs a
    // terminator before the text.
    put_real(style.size_px);
    put_real(style.width);
    put_real(style.height);
    put_real(style.line_spacing);
    put_real(static_cast<double>(style.weight));
    key.push_back(static_cast<char>(style.wrap));
    key.push_back(static_cast<char>(style.align));
    key.push_back(style.ellipsis ? 1 : 0);
    key.append(style.families);
    key.push_back('\0');
    key.append(text);
    return key;
}

std::shared_ptr<const TextLayout> TextLayoutCache::get(const std::string& text, const TextStyle& style) {
    std::string key = key_of(text, style);
    auto found = _index.find(key);
    if (found != _index.end()) {
        auto it = found->second;
        if (it->layout->generation() == FontLibrary::generation()) {
            // Splicing relinks the node and keeps its iterator valid, so the index needs no
            // update.
            _order.splice(_order.begin(), _order, it);
            return it->layout;
        }
        _index.erase(found);
        _order.erase(it);
    }
    auto layout = std::make_shared<const TextLayout>(text, style);
    ++_made;
    _order.push_front(Entry{key, layout});
    _index.emplace(std::move(key), _order.begin());
    while (_order.size() > _capacity) {
        // The key is read from the entry, so the index is cleaned before the pop.
        _index.erase(_order.back().key);
        _order.pop_back();
    }
    return layout;
}

void TextLayoutCache::clear() {
    _order.clear();
    _index.clear();
    _made = 0;
}

}  // namespace eng
