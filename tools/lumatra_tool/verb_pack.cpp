// `pack SUBCOMMAND ...`: stone pack jobs. `pack info FILE` prints the header, the sections and the
// counts of a pack as JSON after checking every stored body (bounds, decompression, size, CRC-32), every
// record and every table reference; a damaged file exits 1 with a one-line reason on stderr.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/log.h"
#include "systems/runtime/stone_pack_codec.h"
#include "tool_verbs.h"
#include "verb_pack_build.h"

namespace {

using eng::Json;
using lm::ByteReader;
using lm::StonePack;
using lm::StonePackCodec;

// Why a pack is refused, or nothing when it is sound.
using Reason = std::optional<std::string>;

// Takes a long long so that callers can pass an int64_t without a cast, whichever type that is on
// the platform. `fmt` must hold exactly one %lld and no other conversion.
std::string fmt_ll(const char* fmt, long long a) { return eng::Log::format(fmt, a); }

// The refusal of a header in words, with the numbers that made it.
std::string header_reason(const StonePackCodec::Header& h, int64_t file_size) {
    using F = StonePackCodec::HeaderFailure;
    // The cases here build a sentence from the header's own numbers. A case that breaks out, or a
    // failure not listed, ends at the codec's general text below the switch.
    switch (h.failure) {
        case F::SHORT:
            // SHORT can also arrive with a file of at least HEADER_SIZE bytes. The sentence below
            // would then be false, so that case goes on to the general text.
            if (file_size < StonePackCodec::HEADER_SIZE) {
                return fmt_ll("file of %lld bytes is shorter than a pack header", file_size);
            }
            break;
        // The expected version depends on the layout, so `h.direct` picks which of the two
        // constants is printed.
        case F::VERSION:
            return eng::Log::format("%s pack with format version %lld (expected %lld)", h.magic.c_str(),
                                    static_cast<long long>(h.version),
                                    static_cast<long long>(h.direct ? StonePackCodec::VERSION_DIRECT
                                                                    : StonePackCodec::VERSION));
        // The expected tag here and the expected mode in the next case are written into the texts,
        // so they have to be kept in step with the codec by hand.
        case F::SCHEMA: return fmt_ll("schema tag %lld is not 637932041", h.schema);
        case F::MODE: return fmt_ll("compression mode %lld is not 2", h.mode);
        case F::SECTION_IN_HEADER: return fmt_ll("first section starts inside the header (offset %lld)", h.offsets[0]);
        // The last offset is the start of the payload in both layouts, hence back() rather than a
        // fixed index.
        case F::PAST_END:
            return eng::Log::format("payload offset %lld lies past the end of the file (%lld bytes)",
                                    static_cast<long long>(h.offsets.back()), static_cast<long long>(file_size));
        default: break;
    }
    return StonePackCodec::header_failure_text(h.failure);
}

// Which table made the parse refuse the pack.
std::string refused_section(const std::vector<uint8_t>& bytes, const StonePackCodec::Header& h) {
    // Runs parallel to `empty` below: the same position means the same table. The direct layout
    // has five tables before its payload, the chunked one four.
    const std::vector<std::string> names =
        h.direct ? std::vector<std::string>{"bucket section", "context section", "template section", "lite section",
                                            "record index"}
                 : std::vector<std::string>{"bucket section", "context section", "template section", "chunk table"};
    // The tables that point at stored bodies are read with the payload start as an extra argument,
    // so it is taken from the header once here.
    const int64_t payload = h.offsets.back();
    // parse_pack gives no reason when it refuses, so the tables are read again one by one and an
    // empty result marks the culprit. A chunked pack has no fifth table: its offsets[4] is already
    // the payload, so that place is a fixed false instead of a read.
    const std::vector<bool> empty = {
        StonePackCodec::_read_buckets(bytes, h.offsets[0]).empty(),
        StonePackCodec::_read_contexts(bytes, h.offsets[1]).empty(),
        StonePackCodec::_read_templates(bytes, h.offsets[2]).empty(),
        h.direct ? StonePackCodec::_read_direct_lite_records(bytes, h.offsets[3]).empty()
                 : StonePackCodec::_read_chunks(bytes, h.offsets[3], payload).empty(),
        h.direct ? StonePackCodec::_read_direct_record_index(bytes, h.offsets[4], payload).empty() : false,
    };
    // Bounded by `names`, so the filler at the fifth place is not looked at for a chunked pack.
    // With several bad tables the first in file order is reported.
    for (size_t i = 0; i < names.size(); ++i)
        if (empty[i]) return names[i] + " is empty or runs past the end of the file";
    // The tables read; what is left is the work their bodies would cost.
    StonePack tables;
    // The sum needs just the table that describes the stored bodies, so the rest of this temporary
    // pack stays empty.
    if (h.direct) {
        tables.record_index = StonePackCodec::_read_direct_record_index(bytes, h.offsets[4], payload);
    } else {
        tables.chunks = StonePackCodec::_read_chunks(bytes, h.offsets[3], payload);
    }
    const int64_t claimed = StonePackCodec::claimed_raw_bytes(tables);
    // A claim equal to the limit is not reported here; one byte more is.
    if (claimed > StonePackCodec::MAX_TOTAL_RAW_BYTES) {
        return eng::Log::format("its bodies claim %lld raw bytes in all, larger than a reader accepts (%lld)",
                                static_cast<long long>(claimed), static_cast<long long>(StonePackCodec::MAX_TOTAL_RAW_BYTES));
    }
    // Reached when the tables read and the claimed size is within the limit, so nothing more exact
    // can be said.
    return "pack refused";
}

// References between the tables that the stored bodies do not cover.
Reason check_references(const StonePack& pack, const std::set<int64_t>& stone_ids) {
    // `stone_ids` is gathered while the bodies are decoded, so check_chunks or check_records must
    // have finished first. With an unfilled set, the first stone named by a bucket would be
    // refused.
    for (size_t b = 0; b < pack.buckets.size(); ++b)
        for (int64_t id : pack.buckets[b].stone_ids)
            if (!stone_ids.count(id)) {
                return eng::Log::format("bucket %zu names stone %lld, which the pack does not hold", b,
                                        static_cast<long long>(id));
            }
    // Template ids are positions in the template table, counted from 0: with 5 templates, id 4
    // passes and id 5 is refused.
    for (const auto& [key, refs] : pack.contexts)
        for (const StonePack::TemplateRef& ref : refs)
            if (ref.template_id >= static_cast<int64_t>(pack.templates.size())) {
                return eng::Log::format("context %s names template %lld of %zu", key.c_str(),
                                        static_cast<long long>(ref.template_id), pack.templates.size());
            }
    // The same rule one level down: a slot's weights name buckets by position, so an id equal to
    // the number of buckets is already out of range.
    for (size_t t = 0; t < pack.templates.size(); ++t)
        for (size_t s = 0; s < pack.templates[t].slots.size(); ++s)
            for (const StonePack::BucketWeight& bw : pack.templates[t].slots[s].bucket_weights)
                if (bw.bucket_id >= static_cast<int64_t>(pack.buckets.size())) {
                    return eng::Log::format("template %zu slot %zu names bucket %lld of %zu", t, s,
                                            static_cast<long long>(bw.bucket_id), pack.buckets.size());
                }
    return std::nullopt;
}

// Running totals of whichever body check fits the layout. After a refusal they cover just the part
// checked so far, and inspect returns without using them.
struct BodyTally {
    int64_t checked = 0;
    int64_t stones = 0;
    int64_t raw_bytes = 0;
    // A set, while `stones` counts records: a stone stored twice adds 2 there but one id here.
    std::set<int64_t> stone_ids;
};

// Decodes the chunks one after another and stops at the first fault. A chunk's body must agree
// with its table entry on the number of records and on their ids, and must end exactly after the
// last record.
Reason check_chunks(const StonePack& pack, BodyTally& tally) {
    for (const StonePack::ChunkEntry& c : pack.chunks) {
        // The range is inclusive: first id 100 with a count of 50 prints as 100..149.
        const std::string where = eng::Log::format("chunk %lld (stones %lld..%lld)", static_cast<long long>(c.index),
                                                   static_cast<long long>(c.first_id),
                                                   static_cast<long long>(c.first_id + c.count - 1));
        // Fetched by the entry's own index, not by its place in this loop.
        const auto body = StonePackCodec::_fetch_chunk_body(pack, c.index);
        ++tally.checked;
        if (!body.ok()) return where + ": " + StonePackCodec::body_failure_text(body.failure);
        ByteReader reader(body.raw);
        // The body opens with its own 16-bit record count. It is compared with the table entry
        // before the loop below relies on it.
        const int64_t count = reader.read_u16();
        if (count != c.count) {
            return where + eng::Log::format(": holds %lld records, its table entry says %lld",
                                            static_cast<long long>(count), static_cast<long long>(c.count));
        }
        for (int64_t k = 0; k < count; ++k) {
            const lm::StoneMetricRecord m = StonePackCodec::_read_stone_metric_record(reader);
            // Tested after every record and before its id is used, since the fields of a record
            // that failed to parse mean nothing.
            if (reader.failed) return where + fmt_ll(": record %lld does not parse", k);
            // Ids within a chunk run without gaps: in a chunk starting at 100, record 3 must be
            // stone 103. A swapped or skipped record is caught here even though the body itself
            // unpacked well.
            if (m.stone_id != c.first_id + k) return where + fmt_ll(": record %lld carries another stone id", k);
            tally.stone_ids.insert(m.stone_id);
        }
        // Bytes left at the end mean that the count and the contents disagree, even if the records
        // before them parsed.
        if (reader.remaining() != 0) return where + ": bytes left over after its records";
        tally.stones += count;
        tally.raw_bytes += c.raw_size;
    }
    return std::nullopt;
}

// The direct layout's counterpart of check_chunks, with one body per stone. Index entry, lite
// record and decoded record must name the same stone.
Reason check_records(const StonePack& pack, BodyTally& tally) {
    for (const StonePack::RecordIndexEntry& e : pack.record_index) {
        const std::string where = fmt_ll("record of stone %lld", e.stone_id);
        // The range tests come first because the last operand indexes market_lite with this value;
        // reordering them could read outside the vector.
        if (e.lite_index < 0 || e.lite_index >= static_cast<int64_t>(pack.market_lite.size()) ||
            pack.market_lite[e.lite_index].stone_id != e.stone_id)
            return where + ": its lite index names another stone";
        const auto body = StonePackCodec::_fetch_record_entry_body(pack, e);
        ++tally.checked;
        if (!body.ok()) return where + ": " + StonePackCodec::body_failure_text(body.failure);
        ByteReader reader(body.raw);
        const lm::StoneRecord record = StonePackCodec::_read_stone_record(reader);
        if (reader.failed) return where + ": does not parse";
        if (record.stone_id != e.stone_id) return where + ": carries another stone id";
        // The market shows the lite record and a purchase decodes the record: they must be one stone.
        const lm::StoneLiteRecord& lite = pack.market_lite[e.lite_index];
        // The returned text names what differs and is placed after "another" in the message; an
        // empty one means that the two records agree.
        if (const std::string differs = StonePackCodec::lite_record_disagreement(lite, record); !differs.empty()) {
            return where + eng::Log::format(": its lite record gives another %s (lite record %lld)", differs.c_str(),
                                            static_cast<long long>(e.lite_index));
        }
        if (reader.remaining() != 0) return where + ": bytes left over after the record";
        tally.stone_ids.insert(record.stone_id);
        ++tally.stones;
        tally.raw_bytes += e.raw_size;
    }
    return std::nullopt;
}

// The whole check; fills `out` for a sound pack.
Reason inspect(const std::string& path, Json& out) {
    // A directory is answered with the same words as a missing path.
    if (!eng::FileSystem::exists(path) || eng::FileSystem::is_directory(path)) return std::string("no such file");
    const auto file = eng::FileSystem::read_bytes(path);
    if (!file) return std::string("cannot read the file");
    const std::vector<uint8_t>& bytes = *file;
    const auto size = static_cast<int64_t>(bytes.size());

    // The header has to pass before anything else, because the later steps, refused_section
    // included, index its offsets directly.
    const StonePackCodec::Header h = StonePackCodec::read_header(bytes, size);
    if (!h.ok()) return header_reason(h, size);
    const std::optional<StonePack> parsed = StonePackCodec::parse_pack(bytes);
    if (!parsed) return refused_section(bytes, h);
    const StonePack& pack = *parsed;

    BodyTally tally;
    // One body check runs, chosen by layout, and both fill the same tally, so the code below needs
    // no second case for the stone and byte totals.
    if (Reason r = h.direct ? check_records(pack, tally) : check_chunks(pack, tally)) return r;
    if (Reason r = check_references(pack, tally.stone_ids)) return r;

    // `names`, `counts` and the header's offsets are read with one index below, so a section added
    // to one must be added to the others at the same place.
    const std::vector<std::string> names =
        h.direct ? std::vector<std::string>{"buckets", "contexts", "templates", "lite", "record_index", "payload"}
                 : std::vector<std::string>{"buckets", "contexts", "templates", "chunk_table", "payload"};
    // The payload has no table of its own; its entry count is the number of bodies checked.
    const std::vector<int64_t> counts =
        h.direct ? std::vector<int64_t>{static_cast<int64_t>(pack.buckets.size()),
                                        static_cast<int64_t>(pack.contexts.size()),
                                        static_cast<int64_t>(pack.templates.size()),
                                        static_cast<int64_t>(pack.market_lite.size()),
                                        static_cast<int64_t>(pack.record_index.size()), tally.checked}
                 : std::vector<int64_t>{static_cast<int64_t>(pack.buckets.size()),
                                        static_cast<int64_t>(pack.contexts.size()),
                                        static_cast<int64_t>(pack.templates.size()),
                                        static_cast<int64_t>(pack.chunks.size()), tally.checked};
    Json sections = Json::array();
    for (size_t i = 0; i < names.size(); ++i) {
        // A section ends where the next one starts, and the last one at the end of the file. With
        // offsets 900 and 1000 in a file of 5000 bytes, the sections take 100 and 4000 bytes.
        const int64_t end = i + 1 < h.offsets.size() ? h.offsets[i + 1] : size;
        sections.push_back({{"name", names[i]}, {"offset", h.offsets[i]}, {"bytes", end - h.offsets[i]},
                            {"entries", counts[i]}});
    }

    // These totals count references, not distinct things: a stone listed in two buckets adds 2.
    int64_t bucket_stone_ids = 0, slots = 0, template_refs = 0;
    for (const auto& b : pack.buckets) bucket_stone_ids += static_cast<int64_t>(b.stone_ids.size());
    for (const auto& t : pack.templates) slots += static_cast<int64_t>(t.slots.size());
    for (const auto& [key, refs] : pack.contexts) template_refs += static_cast<int64_t>(refs.size());

    // Assigned after the last check, so a refused pack leaves the caller's `out` untouched.
    out = Json::object();
    out["file"] = path;
    out["file_size"] = size;
    out["layout"] = h.direct ? "direct" : "chunked";
    out["header"] = {{"magic", h.magic},
                     {"format_version", h.version},
                     {"schema_hash", h.schema},
                     {"compression_mode", h.mode},
                     {"header_size", h.size}};
    out["sections"] = sections;
    Json c = Json::object();
    c["buckets"] = static_cast<int64_t>(pack.buckets.size());
    c["bucket_stone_ids"] = bucket_stone_ids;
    c["contexts"] = static_cast<int64_t>(pack.contexts.size());
    c["context_template_refs"] = template_refs;
    c["templates"] = static_cast<int64_t>(pack.templates.size());
    c["template_slots"] = slots;
    if (h.direct) {
        c["lite_records"] = static_cast<int64_t>(pack.market_lite.size());
        c["records"] = static_cast<int64_t>(pack.record_index.size());
    } else {
        c["chunks"] = static_cast<int64_t>(pack.chunks.size());
    }
    c["stones"] = tally.stones;
    c["raw_bytes"] = tally.raw_bytes;
    out["counts"] = c;
    // A constant, because the first body that fails its check has already made inspect return a
    // reason.
    out["crc"] = {{"checked", tally.checked}, {"all_match", true}};
    return std::nullopt;
}

int run_info(const std::vector<std::string>& args) {
    // An argument starting with "--" is taken for an option, not a file; a file with such a name
    // can be given as ./--name.
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "usage: lumatra-tool pack info FILE\n");
        return tool::EXIT_BAD_ARGS;
    }
    Json out;
    if (Reason reason = inspect(args[0], out)) {
        std::fprintf(stderr, "lumatra-tool pack info: %s: %s\n", args[0].c_str(), reason->c_str());
        return tool::EXIT_FAILED;
    }
    // The path is copied into the JSON and need not be valid UTF-8. The default error handler
    // would throw on such bytes; `replace` writes a substitute character instead.
    std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
    return tool::EXIT_OK;
}

// Subcommands of `pack`, by name.
const std::map<std::string, std::function<int(const std::vector<std::string>&)>>& subcommands() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // iterators taken from it in run_pack stay valid.
    static const std::map<std::string, std::function<int(const std::vector<std::string>&)>> table = {
        {"info", run_info},
        {"build", tool::run_pack_build},
    };
    return table;
}

int run_pack(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "lumatra-tool pack: missing subcommand (info, build)\n");
        return tool::EXIT_BAD_ARGS;
    }
    auto it = subcommands().find(args[0]);
    if (it == subcommands().end()) {
        std::fprintf(stderr, "lumatra-tool pack: unknown subcommand %s\n", args[0].c_str());
        return tool::EXIT_BAD_ARGS;
    }
    // The subcommand's name is dropped, so run_info finds the file at args[0]. The subcommand's
    // exit code is passed on unchanged.
    return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
}

// Constructing this object during static initialization is what hands run_pack over; nothing else
// here refers to that function.
const tool::ToolVerbRegistration registration({
    "pack",
    "pack info FILE | pack build --out FILE",
    "check a stone pack (info) or build one from generated markets (build); JSON on stdout",
    run_pack,
});

}  // namespace
