// Results worked out from pictures, kept per key while the pictures they came from live: the most
// recently used first, bounded by a count and, for values that tell their bytes(), by a byte budget (the
// newest entry always stays), and an entry whose picture is gone is dropped when a new one is stored. Safe to ask from several threads; a missing result is made under the lock, so two threads
// never make the same one.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

template <class Key, class Value>
class LifeBoundCache {
public:
    using Life = std::weak_ptr<const void>;

    explicit LifeBoundCache(size_t bound, size_t max_bytes = 0) : _bound(bound), _max_bytes(max_bytes) {}

    // The result under key; when there is none, make() gives it and it is kept while every life holds.
    template <class Make>
    std::shared_ptr<const Value> get(const Key& key, std::vector<Life> lives, Make&& make) {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->key == key) {
                _entries.splice(_entries.begin(), _entries, it);
                return it->value;
            }
        }
        std::shared_ptr<const Value> value = make();
        _entries.remove_if([this](const Entry& e) {
            for (const Life& life : e.lives) {
                if (life.expired()) {
                    _bytes -= e.bytes;
                    return true;
                }
            }
            return false;
        });
        _entries.push_front(Entry{key, std::move(lives), value, bytes_of(value.get())});
        _bytes += _entries.front().bytes;
        while (_entries.size() > _bound || (_max_bytes > 0 && _bytes > _max_bytes && _entries.size() > 1)) {
            _bytes -= _entries.back().bytes;
            _entries.pop_back();
        }
        return value;
    }

    size_t size() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _entries.size();
    }

    // What the kept values say they hold (0 for values that do not tell).
    size_t bytes() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _bytes;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(_mutex);
        _entries.clear();
        _bytes = 0;
    }

private:
    struct Entry {
        Key key;
        std::vector<Life> lives;
        std::shared_ptr<const Value> value;
        size_t bytes = 0;
    };

    static size_t bytes_of(const Value* v) {
        if constexpr (requires { v->bytes(); }) {
            return v ? static_cast<size_t>(v->bytes()) : 0;
        } else {
            (void)v;
            return 0;
        }
    }

    std::mutex _mutex;
    std::list<Entry> _entries;  // most recently used first
    size_t _bound;
    size_t _max_bytes;
    size_t _bytes = 0;
};

// A whole result kept in `whole` and, longer, a packed form of it in `packed`, under the same key and
// lives: a result missing from both is made, packed and answered as made; one packed only is unpacked.
template <class Key, class Whole, class Packed, class Make, class Pack, class Unpack>
std::shared_ptr<const Whole> get_through_packed(LifeBoundCache<Key, Whole>& whole, LifeBoundCache<Key, Packed>& packed,
                                                const Key& key, const std::vector<std::weak_ptr<const void>>& lives,
                                                Make&& make, Pack&& pack, Unpack&& unpack) {
    return whole.get(key, lives, [&] {
        std::shared_ptr<const Whole> made;
        const std::shared_ptr<const Packed> kept = packed.get(key, lives, [&] {
            made = make();
            return pack(*made);
        });
        return made ? made : unpack(*kept);
    });
}

}  // namespace eng
