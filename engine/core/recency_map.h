// A map from text keys to values, bounded by a count and, when asked, by a total cost: storing past a
// bound drops the least recently used entries first, and finding an entry counts as using it. For the class-wide picture caches that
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
    // The same, then also drops the oldest entries while the values' cost(value) adds up to more than
    // max_cost (the newest always stays).
    template <class Cost>
    void store(const std::string& key, Value value, size_t bound, size_t max_cost, Cost cost) {
        store(key, std::move(value), bound);
        size_t total = 0;
        for (const auto& [k, v] : _entries) total += cost(v);
        while (total > max_cost && _order.size() > 1) {
            auto it = _entries.find(_order.front());
            total -= cost(it->second);
            _entries.erase(it);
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
