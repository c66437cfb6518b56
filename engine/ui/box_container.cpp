/*
 * Measures and places children along one axis, with _vertical choosing which coordinate is the
 * long one. _get_minimum_size adds up the children's minimums and the gaps, while _sort turns the
 * size actually given into one rectangle per child. Both work from _sortable_children, so the
 * measured children are also the placed ones.
 */
#include "engine/ui/box_container.h"

#include <cmath>

namespace eng {

BoxContainer::BoxContainer(bool vertical, std::string name) : Container(std::move(name)), _vertical(vertical) {}

void BoxContainer::set_alignment(Alignment alignment) {
    if (alignment == _alignment) return;
    _alignment = alignment;
    queue_sort();
}

// Sums along the axis and takes the largest across it: a row of 30x10 and 50x20 with separation 4
// needs 84x20.
Vec2f BoxContainer::_get_minimum_size() const {
    const std::vector<Control*> kids = _sortable_children();
    Vec2f out;
    const float sep = static_cast<float>(separation());
    bool first = true;
    for (Control* c : kids) {
        const Vec2f m = c->combined_minimum_size();
        if (_vertical) {
            out.y += m.y + (first ? 0.0f : sep);
            out.x = std::max(out.x, m.x);
        } else {
            out.x += m.x + (first ? 0.0f : sep);
            out.y = std::max(out.y, m.y);
        }
        first = false;
    }
    return out;
}

// Example: a row 300 wide, separation 10, minimums 50, 100 and 40, the last two expanding with
// ratios 1 and 3. Spare space is 300 - 20 - 190 = 90, so the expanders share 140 + 90 = 230. The
// first would get 57.5, below its 100, and drops out; the other then takes the remaining 130. The
// sum 50 + 10 + 100 + 10 + 130 is 300 again.
void BoxContainer::_sort() {
    const std::vector<Control*> kids = _sortable_children();
    if (kids.empty()) return;
    // Whole pixels along the axis: sizes are floored and the fractions handed out left to right.
    const int along = static_cast<int>(std::floor(_vertical ? size().y : size().x));
    const float across = _vertical ? size().x : size().y;
    const int sep = separation();
    struct Entry {
        int min = 0;
        int final = 0;
        bool stretch = false;
    };
    std::vector<Entry> entries(kids.size());
    int stretch_min = 0;
    int stretch_avail = 0;
    float ratio_total = 0.0f;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Vec2f m = kids[i]->combined_minimum_size();
        Entry& e = entries[i];
        // Rounded up, so that a fractional minimum is not cut short.
        e.min = static_cast<int>(std::ceil(_vertical ? m.y : m.x));
        e.stretch = ((_vertical ? kids[i]->v_size_flags() : kids[i]->h_size_flags()) & SIZE_EXPAND) != 0;
        e.final = e.min;
        stretch_min += e.min;
        if (e.stretch) {
            stretch_avail += e.min;
            ratio_total += kids[i]->stretch_ratio();
        }
    }
    const int count = static_cast<int>(kids.size());
    int stretch_diff = along - (count - 1) * sep - stretch_min;
    // In a container that is too small the children keep their minimums and run past the far edge.
    if (stretch_diff < 0) stretch_diff = 0;
    stretch_avail += stretch_diff;

    // Share the space by ratio; an expander whose share falls below its minimum keeps the minimum and
    // leaves the sharing, which then starts again without it.
    bool has_stretched = false;
    // Ends because each restart takes one expander out. If the ratios add up to zero, the loop is
    // skipped and alignment applies as if nothing expanded.
    while (ratio_total > 0.0f) {
        has_stretched = true;
        bool refit = true;
        float error = 0.0f;
        for (size_t i = 0; i < kids.size(); ++i) {
            Entry& e = entries[i];
            if (!e.stretch) continue;
            const float share = static_cast<float>(stretch_avail) * kids[i]->stretch_ratio() / ratio_total;
            if (share < static_cast<float>(e.min)) {
                e.stretch = false;
                ratio_total -= kids[i]->stretch_ratio();
                stretch_avail -= e.min;
                e.final = e.min;
                refit = false;
                break;
            }
            e.final = static_cast<int>(share);
            // Carries the cut-off fractions along: two equal expanders sharing 101 get 50.5 each,
            // which becomes 50 and then 51. A restart begins with a fresh error and overwrites
            // these sizes.
            error += share - static_cast<float>(e.final);
            if (error >= 1.0f) {
                e.final += 1;
                error -= 1.0f;
            }
        }
        if (refit) break;
    }

    int ofs = 0;
    // Alignment needs spare space left over, and sharing has used it up.
    if (!has_stretched) {
        if (_alignment == Alignment::CENTER) ofs = stretch_diff / 2;
        if (_alignment == Alignment::END) ofs = stretch_diff;
    }
    int last_stretch = -1;
    // Expanders that fell back to their minimum have lost the flag and are not found here.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].stretch) last_stretch = static_cast<int>(i);
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        if (i > 0) ofs += sep;
        const int from = ofs;
        int to = ofs + entries[i].final;
        // The last expander ends exactly at the far edge, whatever rounding left over.
        if (static_cast<int>(i) == last_stretch && i == kids.size() - 1 && to < along) to = along;
        const int extent = to - from;
        const Rect2f r = _vertical ? Rect2f(0.0f, static_cast<float>(from), across, static_cast<float>(extent))
                                  : Rect2f(static_cast<float>(from), 0.0f, static_cast<float>(extent), across);
        fit_child_in_rect(*kids[i], r);
        ofs = to;
    }
}

}  // namespace eng
