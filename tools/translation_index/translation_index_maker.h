// Keeps localization/runtime_index.txt in step with the game's texts: collects every Chinese text the
// player sees (the string values of config/*.json and the shown literals of src/), merges them with the
// index on disk so that hand-written cells stay, adds new sources with empty cells, drops rows no
// source names any more (rows whose "where" is "manual" stay: composed shapes no single literal
// shows), and lists the rows still waiting for a translation. The stone names and market badges of the
// shipped stone packs (data/stone_packs/) are composed from the index's phrases rather than given rows:
// they are checked by translating each through the game's own translation into English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lm_tools {

class TranslationIndexMaker {
public:
    static constexpr const char* INDEX_PATH = "localization/runtime_index.txt";
    static constexpr const char* MANUAL = "manual";
    static constexpr const char* STONE_PACK_DIR = "data/stone_packs";
    // Columns of the index; the game reads the source and the locale columns.
    static inline const std::vector<std::string> HEADER = {"source", "en", "zh_TW", "where"};

    struct Entry {
        std::string source;
        std::string where;  // the first file that shows it, relative to the root
    };

    // Every shown text under root, each once, in path order (config/ before src/), in source order
    // inside a file. Printf formats are written as templates ("%lld" as "%d").
    static std::vector<Entry> collect(const std::string& root);
    static std::vector<Entry> collect_cpp(const std::string& text, const std::string& where);
    static std::vector<Entry> collect_json(const std::string& text, const std::string& where);
    // The Chinese names, badges and badge notes of a direct stone pack's market records, in record
    // order; nothing for a file that is no direct pack.
    static std::optional<std::vector<Entry>> collect_stone_pack(std::vector<uint8_t> bytes, const std::string& where);

    struct Result {
        std::string text;                       // the new index
        std::vector<std::string> added;         // sources that had no row
        std::vector<std::string> dropped;       // rows no source names
        std::vector<std::string> untranslated;  // rows with an empty en or zh_TW cell
    };
    static Result merge(const std::vector<Entry>& entries, const std::string& existing_index);

    struct PackCheck {
        std::vector<std::string> unreadable;  // packs that are no direct stone pack
        std::vector<std::string> untranslated;  // pack texts whose English still holds Chinese
    };
    // Every stone pack text under root, translated into English with the index file at index_path.
    static PackCheck check_stone_packs(const std::string& root, const std::string& index_path);
};

}  // namespace lm_tools
