/*
 * Builds immutable font data behind a shared pointer, so copies of a font share one set of lists
 * and one id.
 */
#include "engine/ui/font.h"

#include <atomic>

namespace eng {

namespace {
// Starts at 1 because 0 is the id of the default chain. Two make() calls with equal arguments
// still get different ids and compare unequal.
std::atomic<int64_t> g_next_font_id{1};
// The getters return references, so the default font needs a list that outlives the call.
const std::vector<std::string> EMPTY_LIST;
}  // namespace

Font Font::make(std::vector<std::string> files, std::vector<std::string> families, int weight) {
    auto data = std::make_shared<Data>();
    data->id = g_next_font_id.fetch_add(1);
    data->files = std::move(files);
    data->families = std::move(families);
    data->weight = weight;
    Font f;
    f._data = std::move(data);
    return f;
}

const std::vector<std::string>& Font::files() const { return _data ? _data->files : EMPTY_LIST; }
const std::vector<std::string>& Font::families() const { return _data ? _data->families : EMPTY_LIST; }

}  // namespace eng
