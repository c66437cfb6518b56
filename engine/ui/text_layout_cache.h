// Shares laid-out text between everything that shows the same text in the same style, so screens that
// rebuild their widgets reuse layouts instead of shaping the text again. Bounded, least recently used.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/text_layout.h"

namespace eng {

class TextLayoutCache {
public:
    static constexpr size_t DEFAULT_CAPACITY = 2048;

    // The process-wide cache.
    static TextLayoutCache& shared();

    explicit TextLayoutCache(size_t capacity = DEFAULT_CAPACITY);

    // A layout of the text in the style: from the cache when one was made under the current fonts,
    // else new (and stored). Holders keep their layout alive after it leaves the cache.
    std::shared_ptr<const TextLayout> get(const std::string& text, const TextStyle& style);

    size_t size() const { return _order.size(); }
    void clear();
    // Layouts made since the last clear (a test of the cache's hit rate).
    size_t made_count() const { return _made; }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const TextLayout> layout;
    };
    static std::string key_of(const std::string& text, const TextStyle& style);

    size_t _capacity;
    size_t _made = 0;
    std::list<Entry> _order;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> _index;
};

}  // namespace eng
