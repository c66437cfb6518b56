// The object type behind eng::Json: members stay in the order they were added (a parsed document keeps
// its file's order) and are found by name through a hash index, so building, reading or looking up an
// object of n members costs time linear in n whatever the number of keys. Small objects are searched
// in place and carry no index. Plugged into nlohmann::basic_json as its object container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

namespace json_object_map_detail {

// Seeded once per process, so no file can be written to aim at collisions of the index.
uint64_t hash_seed();

// Mixes each byte by xor and multiply, starting from the process seed, so the result differs
// between runs and must not be stored. The closing shifts and multiply bring high bits down, which
// matters because the index picks a slot from the low bits alone.
inline uint64_t hash_key(std::string_view key) {
    uint64_t h = hash_seed();
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

}  // namespace json_object_map_detail

// Keeps the members in a privately inherited vector and, for larger objects, a table of their
// positions in _slots. The table is either empty or covers every member, and names are unique
// because each way of adding looks the key up first. Code that appends must then call
// _indexed_append(), and code that moves members must call _rebuild_index(), or lookups go wrong.
// Adding may reallocate the vector, which invalidates iterators and references to members.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap : private std::vector<std::pair<const Key, T>, Allocator> {
    using Container = std::vector<std::pair<const Key, T>, Allocator>;

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = typename Container::value_type;
    using allocator_type = typename Container::allocator_type;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = typename Container::reference;
    using const_reference = typename Container::const_reference;
    using pointer = typename Container::pointer;
    using const_pointer = typename Container::const_pointer;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using reverse_iterator = typename Container::reverse_iterator;
    using const_reverse_iterator = typename Container::const_reverse_iterator;
    using key_compare = std::equal_to<>;

    // Objects up to this size are searched in place.
    static constexpr size_type INDEX_MIN_SIZE = 12;

    JsonObjectMap() = default;
    explicit JsonObjectMap(const Allocator& alloc) : Container(alloc) {}
    template <class It>
    JsonObjectMap(It first, It last, const Allocator& alloc = Allocator()) : Container(alloc) {
        // Goes through insert() so that a repeated name keeps its first value and the index is
        // built along the way.
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Container(alloc) {
        insert(init.begin(), init.end());
    }

    // ---- Reading -----------------------------------------------------------------------------------
    using Container::begin;
    using Container::cbegin;
    using Container::cend;
    using Container::crbegin;
    using Container::crend;
    using Container::empty;
    using Container::end;
    using Container::max_size;
    using Container::rbegin;
    using Container::rend;
    using Container::size;
    using Container::capacity;
    using Container::reserve;

    // Accepts whatever converts to a string_view, so looking up a literal needs no temporary Key.
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    iterator find(const K& key) {
        const size_type at = _position_of(key);
        return at == NPOS ? end() : begin() + static_cast<difference_type>(at);
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const_iterator find(const K& key) const {
        const size_type at = _position_of(key);
        return at == NPOS ? end() : begin() + static_cast<difference_type>(at);
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    size_type count(const K& key) const {
        return _position_of(key) == NPOS ? 0 : 1;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    T& at(const K& key) {
        const size_type at = _position_of(key);
        if (at == NPOS) throw std::out_of_range("key not found");
        return Container::operator[](at).second;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const T& at(const K& key) const {
        const size_type at = _position_of(key);
        if (at == NPOS) throw std::out_of_range("key not found");
        return Container::operator[](at).second;
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    const T& operator[](const K& key) const {
        // A const object cannot gain a member, so a missing name throws std::out_of_range here,
        // unlike the non-const form, which adds it.
        return at(key);
    }

    // ---- Adding ------------------------------------------------------------------------------------
    // An existing member is kept as it is (answered with false).
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        // The lookup must come before the key is forwarded below, since forwarding may move its
        // text away. On a duplicate neither key nor value has been moved from.
        const size_type at = _position_of(key);
        if (at != NPOS) return {begin() + static_cast<difference_type>(at), false};
        Container::emplace_back(std::forward<K>(key), std::move(value));
        _indexed_append();
        return {std::prev(end()), true};
    }
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    T& operator[](K&& key) {
        const size_type at = _position_of(key);
        if (at != NPOS) return Container::operator[](at).second;
        // A missing name is added with a value-initialised T, so merely reading through this
        // operator can grow the object.
        Container::emplace_back(std::forward<K>(key), T{});
        _indexed_append();
        return Container::back().second;
    }
    // The key is const inside the pair and is therefore copied; only the value is moved.
    std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        const size_type at = _position_of(value.first);
        if (at != NPOS) return {begin() + static_cast<difference_type>(at), false};
        Container::push_back(value);
        _indexed_append();
        return {std::prev(end()), true};
    }
    template <class InputIt,
              std::enable_if_t<std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                                     std::input_iterator_tag>,
                               int> = 0>
    void insert(InputIt first, InputIt last) {
        // Among repeated names in the range the earliest wins, as does a member already present.
        for (; first != last; ++first) insert(*first);
    }

    // ---- Removing ----------------------------------------------------------------------------------
    template <class K, std::enable_if_t<std::is_convertible_v<const K&, std::string_view>, int> = 0>
    size_type erase(const K& key) {
        const size_type at = _position_of(key);
        if (at == NPOS) return 0;
        erase(begin() + static_cast<difference_type>(at));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    // Closes the gap and then drops the surplus tail, keeping the order of the rest. Erasing
    // positions 1 and 2 of a, b, c, d, e gives removed = 2 and offset = 1: d is rebuilt at
    // position 1, e at position 2, and two pop_back calls leave a, d, e.
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const difference_type removed = std::distance(first, last);
        const difference_type offset = std::distance(begin(), first);
        // Keys are const, so the members after the gap are rebuilt in place one step forward.
        for (iterator it = first; std::next(it, removed) != end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        for (difference_type i = 0; i < removed; ++i) Container::pop_back();
        // Later members have moved, so their stored positions are stale. This makes each erase
        // from a large object linear in its size, even at the end.
        _rebuild_index();
        return begin() + offset;
    }
    void clear() noexcept {
        Container::clear();
        // Slots left behind would point at members that no longer exist.
        _slots.clear();
    }

    // Comparison follows the member order, so the same members added in a different order are
    // unequal. The index takes no part.
    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) { return a._members() == b._members(); }
    friend bool operator<(const JsonObjectMap& a, const JsonObjectMap& b) { return a._members() < b._members(); }
    friend auto operator<=>(const JsonObjectMap& a, const JsonObjectMap& b) { return a._members() <=> b._members(); }

private:
    static constexpr size_type NPOS = static_cast<size_type>(-1);

    // Gives the friend operators the base vector, so they use its comparisons rather than calling
    // themselves.
    const Container& _members() const { return *this; }

    // The single lookup behind finding, adding and erasing; answers NPOS for an absent name. An
    // empty table means scanning the members in order.
    size_type _position_of(std::string_view key) const {
        if (_slots.empty()) {
            for (size_type i = 0; i < size(); ++i)
                if (std::string_view(Container::operator[](i).first) == key) return i;
            return NPOS;
        }
        // The table size is a power of two, so this mask does the work of a remainder.
        const size_t mask = _slots.size() - 1;
        // Starts at the slot for the hash and steps on, wrapping at the end. The loop has no other
        // bound: it stops because growth keeps at least half the slots free.
        for (size_t i = json_object_map_detail::hash_key(key) & mask;; i = (i + 1) & mask) {
            const size_type slot = _slots[i];
            // A free slot proves absence, because erasing rebuilds the table and never leaves a
            // hole in a run of occupied slots.
            if (slot == 0) return NPOS;
            if (std::string_view(Container::operator[](slot - 1).first) == key) return slot - 1;
        }
    }

    // The member just appended joins the index (made once the object is large enough).
    void _indexed_append() {
        if (_slots.empty()) {
            // The 13th member triggers the first build, which places the new member along with the
            // others.
            if (size() > INDEX_MIN_SIZE) _rebuild_index();
            return;
        }
        // Grows before the table is more than half full: 64 slots serve 32 members, and the 33rd
        // causes a rebuild with 256.
        if (size() * 2 > _slots.size()) {
            _rebuild_index();
            return;
        }
        _place(size() - 1);
    }

    void _rebuild_index() {
        _slots.clear();
        // An object that has shrunk to 12 members or fewer goes back to scanning.
        if (size() <= INDEX_MIN_SIZE) return;
        // Doubles until there are at least four slots a member, so 13 members need 52 and get 64.
        size_t capacity = 32;
        while (capacity < size() * 4) capacity *= 2;
        _slots.assign(capacity, 0);
        for (size_type i = 0; i < size(); ++i) _place(i);
    }

    // Puts one member in the first free slot from its hash onward. It does not look for duplicates
    // and needs a free slot to exist, so callers size the table first.
    void _place(size_type position) {
        const size_t mask = _slots.size() - 1;
        size_t i = json_object_map_detail::hash_key(Container::operator[](position).first) & mask;
        while (_slots[i] != 0) i = (i + 1) & mask;
        // Stored one higher than the position, so that the member at position 0 is not taken for a
        // free slot.
        _slots[i] = static_cast<uint32_t>(position + 1);
    }

    // Member positions + 1 by hash, 0 for a free slot; empty while the object is small.
    std::vector<uint32_t> _slots;
};

}  // namespace eng
