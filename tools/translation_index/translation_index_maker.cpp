/*
 * Gathers Chinese texts from JSON and C++ files into entries, merges them into a CSV index, and
 * tries the texts of stone packs against such an index. The per-file collectors turn one file's
 * content into entries; collect runs the JSON and C++ ones over the tree and keeps the first entry
 * of each source, and that list is what merge expects. merge works on strings alone, so reading
 * the old index and storing the new one is left to the caller. check_stone_packs is a separate
 * path that reads an index from disk, so it judges the saved file and not a merge result still in
 * memory.
 */
#include "translation_index_maker.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/csv.h"
#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "engine/core/utf8.h"
#include "systems/runtime/stone_pack_codec.h"
#include "ui/services/localization_service.h"
#include "source_literal_scanner.h"

namespace lm_tools {

namespace {

using eng::FileSystem;

// Files under dir (relative to root) with one of the extensions, sorted by path.
void list_files(const std::string& root, const std::string& dir, const std::vector<std::string>& extensions,
                bool recursive, std::vector<std::string>& out) {
    for (const std::string& name : FileSystem::list_dir(FileSystem::join(root, dir))) {
        // Paths are built relative to root and joined with it only for the file system call, so
        // the recursion can pass them on and the entries can carry them as "where".
        const std::string relative = dir + "/" + name;
        const std::string full = FileSystem::join(root, relative);
        if (FileSystem::is_directory(full)) {
            if (recursive) list_files(root, relative, extensions, recursive, out);
            continue;
        }
        const std::string ext = FileSystem::extension(name);
        // The extensions are compared whole and with their dot, as in ".h". Matches are appended,
        // so what out already holds stays.
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) out.push_back(relative);
    }
}

void walk_json(const eng::Json& value, const std::string& where, std::vector<TranslationIndexMaker::Entry>& out) {
    // Only string values are taken: object keys, numbers and booleans yield nothing. {"name": "玉",
    // "tags": [1, "石"]} gives two entries, both with the same where.
    if (value.is_object()) {
        for (const auto& item : value.items()) walk_json(item.value(), where, out);
    } else if (value.is_array()) {
        for (const auto& item : value) walk_json(item, where, out);
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (eng::Utf8::contains_han(text)) out.push_back({text, where});
    }
}

}  // namespace

std::vector<TranslationIndexMaker::Entry> TranslationIndexMaker::collect_cpp(const std::string& text,
                                                                             const std::string& where) {
    std::vector<Entry> out;
    for (const auto& literal : SourceLiteralScanner::scan(text)) {
        // The template form is the key of the index, so two literals that differ only in a length
        // modifier, such as "%lld" and "%d", end up as one source in collect.
        if (literal.shown) out.push_back({SourceLiteralScanner::as_template(literal.text), where});
    }
    return out;
}

std::vector<TranslationIndexMaker::Entry> TranslationIndexMaker::collect_json(const std::string& text,
                                                                              const std::string& where) {
    std::vector<Entry> out;
    const eng::Json root = eng::JsonReader::parse(text);
    // Text that does not parse gives an empty list, the same result as a file without Chinese.
    if (!root.is_discarded()) walk_json(root, where, out);
    return out;
}

std::optional<std::vector<TranslationIndexMaker::Entry>> TranslationIndexMaker::collect_stone_pack(
    std::vector<uint8_t> bytes, const std::string& where) {
    std::optional<lm::StonePack> pack = lm::StonePackCodec::parse_pack(std::move(bytes));
    // Nothing at all is different from an empty list: check_stone_packs reports the first as
    // unreadable, while the second is a direct pack with no Chinese in its market records.
    if (!pack || !pack->is_direct()) return std::nullopt;
    std::vector<Entry> out;
    for (const lm::StoneLiteRecord& stone : pack->market_lite) {
        for (const std::string* text : {&stone.display_name, &stone.market_badge_text, &stone.market_badge_note}) {
            if (eng::Utf8::contains_han(*text)) out.push_back({*text, where});
        }
    }
    return out;
}

TranslationIndexMaker::PackCheck TranslationIndexMaker::check_stone_packs(const std::string& root,
                                                                        const std::string& index_path) {
    PackCheck check;
    std::vector<std::string> packs;
    list_files(root, STONE_PACK_DIR, {".lmpack"}, false, packs);
    if (packs.empty()) return check;
    // The service reads a relative path inside the resource root; the index is the caller's file.
    lm::LocalizationService l10n(nullptr, std::filesystem::absolute(index_path).string());
    l10n.set_preference("en");
    std::set<std::string> seen;
    for (const std::string& file : packs) {
        std::optional<std::vector<uint8_t>> bytes = FileSystem::read_bytes(FileSystem::join(root, file));
        std::optional<std::vector<Entry>> texts;
        if (bytes) texts = collect_stone_pack(std::move(*bytes), file);
        // A file that could not be read and one that is no direct pack both leave texts unset, and
        // the check goes on with the next pack.
        if (!texts) {
            check.unreadable.push_back(file);
            continue;
        }
        for (const Entry& e : *texts) {
            // A phrase shared by several stones or packs is translated and reported once.
            if (!seen.insert(e.source).second) continue;
            if (eng::Utf8::contains_han(l10n.translate_runtime_text(e.source))) check.untranslated.push_back(e.source);
        }
    }
    return check;
}

std::vector<TranslationIndexMaker::Entry> TranslationIndexMaker::collect(const std::string& root) {
    std::vector<std::string> files;
    list_files(root, "config", {".json"}, false, files);
    std::vector<std::string> sources;
    list_files(root, "src", {".h", ".cpp"}, true, sources);
    // The recursive listing mixes directories and files, so the sources are sorted as whole paths:
    // "src/a.h" comes before "src/a/b.h" because '.' sorts before '/'. The order decides which
    // file becomes the "where" of a repeated text.
    std::sort(sources.begin(), sources.end());
    files.insert(files.end(), sources.begin(), sources.end());

    std::vector<Entry> out;
    std::set<std::string> seen;
    for (const std::string& file : files) {
        const auto text = FileSystem::read_file(FileSystem::join(root, file));
        if (!text) continue;
        const std::vector<Entry> found =
            FileSystem::extension(file) == ".json" ? collect_json(*text, file) : collect_cpp(*text, file);
        for (const Entry& e : found) {
            if (seen.insert(e.source).second) out.push_back(e);
        }
    }
    return out;
}

TranslationIndexMaker::Result TranslationIndexMaker::merge(const std::vector<Entry>& entries,
                                                           const std::string& existing_index) {
    struct Row {
        std::string en, zh_tw, where;
    };
    // The map finds a row by its source, and order remembers the file's sequence, which the map's
    // sorting loses.
    std::map<std::string, Row> rows;
    std::vector<std::string> order;  // existing sources in file order
    const std::vector<eng::Csv::Record> records = eng::Csv::parse(existing_index);
    for (size_t i = 1; i < records.size(); ++i) {
        const eng::Csv::Record& r = records[i];
        // Record 0 is the header and is skipped unread. Of rows with the same source the first
        // wins, and the size checks below leave missing cells of a short row empty.
        if (r.empty() || r[0].empty() || rows.count(r[0])) continue;
        Row row;
        if (r.size() > 1) row.en = r[1];
        if (r.size() > 2) row.zh_tw = r[2];
        if (r.size() > 3) row.where = r[3];
        rows.emplace(r[0], row);
        order.push_back(r[0]);
    }

    Result result;
    std::string text = eng::Csv::format_record(HEADER) + "\n";
    std::set<std::string> written;
    auto write = [&](const std::string& source, const Row& row) {
        text += eng::Csv::format_record({source, row.en, row.zh_tw, row.where}) + "\n";
        written.insert(source);
        if (row.en.empty() || row.zh_tw.empty()) result.untranslated.push_back(source);
    };
    for (const Entry& e : entries) {
        Row row;
        if (auto it = rows.find(e.source); it != rows.end()) {
            row = it->second;
        } else {
            result.added.push_back(e.source);
        }
        // The file found now replaces the old "where", also for a row marked manual. Such a row
        // then counts as an ordinary one and is dropped in a later merge if its literal goes away.
        row.where = e.where;
        // New sources pass through here with empty cells, so they are listed both as added and as
        // untranslated.
        write(e.source, row);
    }
    for (const std::string& source : order) {
        if (written.count(source)) continue;
        const Row& row = rows.at(source);
        // Manual rows follow the collected ones, in their old sequence. A dropped row's
        // translations do not reach the new text; only its source is reported.
        if (row.where == MANUAL) {
            write(source, row);
        } else {
            result.dropped.push_back(source);
        }
    }
    result.text = std::move(text);
    return result;
}

}  // namespace lm_tools
