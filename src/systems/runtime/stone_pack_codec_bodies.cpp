// Stored bodies: Zstandard framing with a raw fallback, bounds and size checks, CRC-32.
#include <zstd.h>

#include <algorithm>
#include <fstream>

#include "engine/core/file_system.h"
#include "engine/core/hash.h"
#include "engine/core/numbers.h"
#include "systems/runtime/stone_pack_codec.h"

namespace lm {

// ---- Stored bodies ---------------------------------------------------------------------------------

uint32_t StonePackCodec::_crc32(const std::vector<uint8_t>& bytes) { return eng::Hash::crc32(bytes); }

std::vector<uint8_t> StonePackCodec::_store_body(const std::vector<uint8_t>& raw) {
    if (raw.empty()) return raw;
    std::vector<uint8_t> stored(ZSTD_compressBound(raw.size()));
    const size_t n = ZSTD_compress(stored.data(), stored.size(), raw.data(), raw.size(), ZSTD_CLEVEL_DEFAULT);
    if (ZSTD_isError(n) || n == 0) return raw;
    stored.resize(n);
    return stored;
}

const char* StonePackCodec::body_failure_text(BodyFailure failure) {
    switch (failure) {
        case BodyFailure::NONE: return "ok";
        case BodyFailure::NO_ENTRY: return "no such entry";
        case BodyFailure::BAD_ENTRY: return "entry has a negative offset or an empty body";
        case BodyFailure::TOO_LARGE: return "body is larger than a reader accepts";
        case BodyFailure::OUT_OF_RANGE: return "body runs past the end of the file";
        case BodyFailure::NO_FILE: return "pack file cannot be read";
        case BodyFailure::DECOMPRESS: return "body does not decompress";
        case BodyFailure::SIZE: return "body decompresses to the wrong size";
        case BodyFailure::CRC: return "checksum mismatch";
    }
    return "unknown";
}

namespace {

// Reads count bytes at offset from a file, or nothing when the file is missing or too short.
std::optional<std::vector<uint8_t>> read_file_range(const std::string& path, int64_t offset, int64_t count) {
    if (path.empty()) return std::nullopt;
    const int64_t length = eng::FileSystem::file_length(path);
    if (length < 0 || offset > length || count > length - offset) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(offset);
    std::vector<uint8_t> out(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(out.data()), count);
    if (in.gcount() != count) return std::nullopt;
    return out;
}

}  // namespace

StonePackCodec::BodyFetch StonePackCodec::_fetch_body(const StonePack& pack, int64_t offset, int64_t stored_size,
                                                      int64_t raw_size, uint32_t crc) {
    BodyFetch out;
    if (offset < 0 || stored_size <= 0 || raw_size < 0) {
        out.failure = BodyFailure::BAD_ENTRY;
        return out;
    }
    // Both sizes come from the file: refuse what no body of ours can be before allocating anything.
    if (raw_size > MAX_RAW_BODY_BYTES ||
        stored_size > static_cast<int64_t>(ZSTD_compressBound(static_cast<size_t>(MAX_RAW_BODY_BYTES)))) {
        out.failure = BodyFailure::TOO_LARGE;
        return out;
    }

    std::vector<uint8_t> from_file;
    const uint8_t* stored = nullptr;
    if (pack.bytes.empty()) {
        if (pack.path.empty() || !eng::FileSystem::exists(pack.path)) {
            out.failure = BodyFailure::NO_FILE;
            return out;
        }
        std::optional<std::vector<uint8_t>> read = read_file_range(pack.path, offset, stored_size);
        if (!read) {
            out.failure = BodyFailure::OUT_OF_RANGE;
            return out;
        }
        from_file = std::move(*read);
        stored = from_file.data();
    } else {
        const auto size = static_cast<int64_t>(pack.bytes.size());
        if (offset > size || stored_size > size - offset) {
            out.failure = BodyFailure::OUT_OF_RANGE;
            return out;
        }
        stored = pack.bytes.data() + offset;
    }

    // One standard frame, exactly as long as the stored body. Its header states the decompressed
    // size, and a mismatch is refused before the buffer exists; a frame without a stated size is
    // decompressed into the (capped) raw size and must fill it exactly.
    std::vector<uint8_t> raw;
    bool decoded = false;
    bool wrong_size = false;
    const size_t n_stored = static_cast<size_t>(stored_size);
    const size_t frame_bytes = ZSTD_findFrameCompressedSize(stored, n_stored);
    const unsigned long long stated =
        (!ZSTD_isError(frame_bytes) && frame_bytes == n_stored) ? ZSTD_getFrameContentSize(stored, n_stored)
                                                                : ZSTD_CONTENTSIZE_ERROR;
    if (stated != ZSTD_CONTENTSIZE_ERROR) {
        if (stated != ZSTD_CONTENTSIZE_UNKNOWN && stated != static_cast<unsigned long long>(raw_size)) {
            wrong_size = true;
        } else {
            raw.resize(static_cast<size_t>(raw_size) + 1);  // one spare byte shows an overlong frame
            const size_t n = ZSTD_decompress(raw.data(), raw.size(), stored, n_stored);
            if (!ZSTD_isError(n) && n == static_cast<size_t>(raw_size)) {
                raw.resize(n);
                decoded = true;
            } else if (!ZSTD_isError(n)) {
                wrong_size = true;
            }
        }
    }
    if (!decoded) {
        // A body that compressed to nothing useful was stored as it is.
        if (stored_size != raw_size) {
            out.failure = wrong_size ? BodyFailure::SIZE : BodyFailure::DECOMPRESS;
            return out;
        }
        raw.assign(stored, stored + stored_size);
    }
    if (_crc32(raw) != crc) {
        out.failure = BodyFailure::CRC;
        return out;
    }
    out.raw = std::move(raw);
    return out;
}

StonePackCodec::BodyFetch StonePackCodec::_fetch_chunk_body(const StonePack& pack, int64_t chunk_index) {
    if (chunk_index < 0 || chunk_index >= static_cast<int64_t>(pack.chunks.size()))
        return BodyFetch{{}, BodyFailure::NO_ENTRY};
    const StonePack::ChunkEntry& c = pack.chunks[chunk_index];
    // A chunk holds `count` records, and none of them can need more than one stone's worth.
    if (c.raw_size > std::max<int64_t>(1, c.count) * MAX_RAW_STONE_BYTES) return BodyFetch{{}, BodyFailure::TOO_LARGE};
    return _fetch_body(pack, c.offset, c.compressed_size, c.raw_size, c.crc32);
}

StonePackCodec::BodyFetch StonePackCodec::_fetch_record_entry_body(const StonePack& pack,
                                                                   const StonePack::RecordIndexEntry& entry) {
    if (entry.raw_size > MAX_RAW_STONE_BYTES) return BodyFetch{{}, BodyFailure::TOO_LARGE};
    return _fetch_body(pack, entry.offset, entry.compressed_size, entry.raw_size, entry.crc32);
}

StonePackCodec::BodyFetch StonePackCodec::_fetch_direct_record_body(const StonePack& pack, int64_t stone_id) {
    const StonePack::RecordIndexEntry* e = pack.record_entry_for_stone(stone_id);
    if (!e) return BodyFetch{{}, BodyFailure::NO_ENTRY};
    return _fetch_record_entry_body(pack, *e);
}

int64_t StonePackCodec::claimed_raw_bytes(const StonePack& pack) {
    int64_t total = 0;
    for (const StonePack::ChunkEntry& c : pack.chunks) total = eng::sat_add(total, std::max<int64_t>(0, c.raw_size));
    for (const StonePack::RecordIndexEntry& e : pack.record_index) {
        total = eng::sat_add(total, std::max<int64_t>(0, e.raw_size));
    }
    return total;
}

}  // namespace lm
