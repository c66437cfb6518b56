// A map from text keys to values, bounded by a count: storing past the bound drops the least recently
// used entries first, and finding an entry counts as using it. For the class-wide picture caches that
// screens ask again at every rebuild.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace eng {

template <class Value>
class RecencyMap {
public:
    // The value under key, now the most recently used; nullptr when there is none.
    Value* find(const std::string& key) {
        auto it = _entries.find(key);
        if (it == _entries.end()) return nullptr;
        _touch(key);
        return &it->second;
    }
    // Stores the value under key as the most recently used, then drops the oldest entries past bound.
    void store(const std::string& key, Value value, size_t bound) {
        _entries[key] = std::move(value);
        _touch(key);
        while (_order.size() > bound) {
            _entries.erase(_order.front());
            _order.erase(_order.begin());
        }
    }
    void clear() {
        _entries.clear();
        _order.clear();
    }
    size_t size() const { return _entries.size(); }

private:
    void _touch(const std::string& key) {
        _order.erase(std::remove(_order.begin(), _order.end(), key), _order.end());
        _order.push_back(key);
    }

    std::map<std::string, Value> _entries;
    std::vector<std::string> _order;  // least to most recently used
};

}  // namespace eng
