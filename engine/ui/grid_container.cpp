/*
 * Lays children out row by row in columns whose widths and rows whose heights are shared by their
 * cells. measure() gathers the minimum and the expand flag of each track, the minimum size sums
 * them, and _sort() passes them through resolve() to get final extents before placing the
 * children. Both paths use the same measure(), so the size asked for and the placement agree on
 * the grid's shape.
 */
#include "engine/ui/grid_container.h"

#include <cmath>
#include <map>

namespace eng {

namespace {

struct Tracks {
    std::vector<int> col_min;
    std::vector<int> row_min;
    std::vector<bool> col_expand;
    std::vector<bool> row_expand;
};

// Columns are capped at the number of children, so unused columns take neither space nor
// separation. Rows round up: 5 children in 3 columns give (5 + 2) / 3 = 2 rows.
Tracks measure(const std::vector<Control*>& kids, int columns) {
    Tracks t;
    const int cols = std::min<int>(columns, static_cast<int>(kids.size()));
    const int rows = cols > 0 ? (static_cast<int>(kids.size()) + cols - 1) / cols : 0;
    t.col_min.assign(static_cast<size_t>(cols), 0);
    t.col_expand.assign(static_cast<size_t>(cols), false);
    t.row_min.assign(static_cast<size_t>(rows), 0);
    t.row_expand.assign(static_cast<size_t>(rows), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        const size_t col = i % static_cast<size_t>(cols);
        const size_t row = i / static_cast<size_t>(cols);
        const Vec2f m = kids[i]->combined_minimum_size();
        // Rounded up to whole pixels, so a minimum of 10.2 reserves 11 and the child is not cut
        // short.
        t.col_min[col] = std::max(t.col_min[col], static_cast<int>(std::ceil(m.x)));
        t.row_min[row] = std::max(t.row_min[row], static_cast<int>(std::ceil(m.y)));
        // One expanding child is enough to make its whole column expand.
        if (kids[i]->h_size_flags() & SIZE_EXPAND) t.col_expand[col] = true;
        if (kids[i]->v_size_flags() & SIZE_EXPAND) t.row_expand[row] = true;
    }
    return t;
}

// Final extents of one axis: expanding tracks share what the others leave, equally, and a track whose
// share would fall below its minimum stops expanding (the widest first), as in a box.
std::vector<int> resolve(const std::vector<int>& mins, std::vector<bool> expand, int total, int sep) {
    const int n = static_cast<int>(mins.size());
    std::vector<int> out = mins;
    int remaining = total - sep * std::max(0, n - 1);
    for (int i = 0; i < n; ++i) {
        if (!expand[static_cast<size_t>(i)]) remaining -= mins[static_cast<size_t>(i)];
    }
    // Each pass either returns or takes one track out of the expanders, so the loop ends. With
    // minimums 50 and 10, both expanding, and 80 to share, the share of 40 is too small for the
    // first; it stays at 50 and the second gets the remaining 30.
    while (true) {
        int count = 0;
        int widest = -1;
        for (int i = 0; i < n; ++i) {
            if (!expand[static_cast<size_t>(i)]) continue;
            ++count;
            if (widest < 0 || mins[static_cast<size_t>(i)] > mins[static_cast<size_t>(widest)]) widest = i;
        }
        // Reached when no track expands or none could keep its minimum. The minimums are returned
        // as they are, even if they add up to more than total.
        if (count == 0) return out;
        bool fits = true;
        for (int i = 0; i < n; ++i) {
            if (expand[static_cast<size_t>(i)] && remaining / count < mins[static_cast<size_t>(i)]) fits = false;
        }
        if (fits) {
            const int share = remaining / count;
            // For 100 pixels and 3 expanders the share is 33 with 1 left over, giving 34, 33 and
            // 33.
            int extra = remaining - share * count;  // whole pixels left over go to the first expanders
            for (int i = 0; i < n; ++i) {
                if (!expand[static_cast<size_t>(i)]) continue;
                out[static_cast<size_t>(i)] = share + (extra > 0 ? 1 : 0);
                if (extra > 0) --extra;
            }
            return out;
        }
        expand[static_cast<size_t>(widest)] = false;
        remaining -= mins[static_cast<size_t>(widest)];
    }
}

}  // namespace

GridContainer::GridContainer(std::string name) : Container(std::move(name)) {}

void GridContainer::set_columns(int columns) {
    // At least one column is needed, since measure() divides by the column count.
    if (columns < 1) columns = 1;
    if (columns == _columns) return;
    _columns = columns;
    update_minimum_size();
    queue_sort();
}

Vec2f GridContainer::_get_minimum_size() const {
    const std::vector<Control*> kids = _sortable_children();
    if (kids.empty()) return Vec2f();
    const Tracks t = measure(kids, _columns);
    const int hsep = get_theme_constant("h_separation");
    const int vsep = get_theme_constant("v_separation");
    int w = 0;
    for (int v : t.col_min) w += v;
    int h = 0;
    for (int v : t.row_min) h += v;
    // Separations lie between tracks only: 3 columns with a separation of 4 add 8.
    w += hsep * std::max<int>(0, static_cast<int>(t.col_min.size()) - 1);
    h += vsep * std::max<int>(0, static_cast<int>(t.row_min.size()) - 1);
    return Vec2f(static_cast<float>(w), static_cast<float>(h));
}

void GridContainer::_sort() {
    const std::vector<Control*> kids = _sortable_children();
    if (kids.empty()) return;
    const Tracks t = measure(kids, _columns);
    const int hsep = get_theme_constant("h_separation");
    const int vsep = get_theme_constant("v_separation");
    // The size is rounded down, so whole-pixel tracks that fit do not reach past the container's
    // edge.
    const std::vector<int> widths =
        resolve(t.col_min, t.col_expand, static_cast<int>(std::floor(size().x)), hsep);
    const std::vector<int> heights =
        resolve(t.row_min, t.row_expand, static_cast<int>(std::floor(size().y)), vsep);
    // Taken from the resolved widths rather than _columns, because measure() may have capped the
    // count and the child index has to follow the same grid.
    const size_t cols = widths.size();
    int y = 0;
    for (size_t row = 0; row < heights.size(); ++row) {
        int x = 0;
        for (size_t col = 0; col < cols; ++col) {
            const size_t i = row * cols + col;
            // The last row may be short: with 5 children in 3 columns, index 5 ends it after two
            // cells.
            if (i >= kids.size()) break;
            fit_child_in_rect(*kids[i], Rect2f(static_cast<float>(x), static_cast<float>(y),
                                              static_cast<float>(widths[col]), static_cast<float>(heights[row])));
            x += widths[col] + hsep;
        }
        y += heights[row] + vsep;
    }
}

}  // namespace eng
