// Walks the runs of a row's pixels that a per-pixel flag marks, for shading steps that only the marked
// pixels need.
#pragma once

#include <cstdint>
#include <vector>

namespace lm {

// Calls read(first, last) for each run of pixels first .. last - 1 of 0 .. width - 1 where needed[i].
template <class Read>
void for_runs(const std::vector<uint8_t>& needed, int width, Read&& read) {
    for (int first = 0; first < width;) {
        if (!needed[first]) {
            ++first;
            continue;
        }
        int last = first;
        while (last < width && needed[last]) ++last;
        read(first, last);
        first = last;
    }
}

}  // namespace lm
