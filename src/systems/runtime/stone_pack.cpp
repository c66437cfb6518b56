#include "systems/runtime/stone_pack.h"

#include <iterator>

namespace lm {

int64_t StonePack::chunk_for_stone(int64_t stone_id) const {
    auto it = stone_to_chunk.upper_bound(stone_id);
    if (it == stone_to_chunk.begin()) return -1;
    --it;
    return stone_id < it->second.end ? it->second.chunk_index : -1;
}

const StoneLiteRecord* StonePack::lite_for_stone(int64_t stone_id) const {
    auto it = lite_by_stone_id.find(stone_id);
    if (it == lite_by_stone_id.end() || it->second >= market_lite.size()) return nullptr;
    return &market_lite[it->second];
}

const StonePack::RecordIndexEntry* StonePack::record_entry_for_stone(int64_t stone_id) const {
    auto it = record_index_by_stone_id.find(stone_id);
    if (it == record_index_by_stone_id.end() || it->second >= record_index.size()) return nullptr;
    return &record_index[it->second];
}

void StonePack::build_stone_to_chunk() {
    // Later chunks win, so walk the table backwards and give each chunk only the ids that no later
    // chunk has claimed. Every chunk adds at most one span per gap it fills, and every gap filled
    // disappears, so the map stays linear in the number of chunks.
    stone_to_chunk.clear();
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
        int64_t start = chunk->first_id;
        const int64_t end = chunk->first_id + chunk->count;
        if (chunk->count <= 0) continue;
        // Begin at the span that might cover `start`.
        auto it = stone_to_chunk.upper_bound(start);
        if (it != stone_to_chunk.begin()) {
            auto prev = std::prev(it);
            if (prev->second.end > start) start = prev->second.end;
        }
        while (start < end) {
            it = stone_to_chunk.lower_bound(start);
            const int64_t gap_end = (it == stone_to_chunk.end() || it->first > end) ? end : it->first;
            if (gap_end > start) stone_to_chunk.emplace(start, ChunkSpan{gap_end, chunk->index});
            if (it == stone_to_chunk.end() || it->first >= end) break;
            start = it->second.end;
        }
    }
}

void StonePack::build_lite_by_stone_id() {
    lite_by_stone_id.clear();
    for (size_t i = 0; i < market_lite.size(); ++i) lite_by_stone_id[market_lite[i].stone_id] = i;
}

void StonePack::build_record_index_by_stone_id() {
    record_index_by_stone_id.clear();
    for (size_t i = 0; i < record_index.size(); ++i) record_index_by_stone_id[record_index[i].stone_id] = i;
}

}  // namespace lm
