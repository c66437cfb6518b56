/*
 * Holds translations as a map from locale to a map from source text to translated text, and
 * answers lookups for the active locale. load_index finds the language columns by their headers
 * and feeds each cell through add, which drops empty ones. Locale codes are standardised only for
 * those headers; add, set_locale and size use the code as given, so callers must pass the same
 * underscore form.
 */
#include "ui/services/translation_catalog.h"

#include <cctype>


namespace lm {

namespace {

// The excluded words would pass the letter tests, so they are named one by one. Digits are
// refused, so "es_419" is not read as a language.
bool is_locale_header(const std::string& header) {
    if (header.size() < 2 || header.size() > 16) return false;
    for (char c : header) {
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return std::islower(static_cast<unsigned char>(header[0])) && std::islower(static_cast<unsigned char>(header[1])) &&
           header != "where" && header != "source" && header != "note";
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

size_t TranslationCatalog::load_index(const std::vector<eng::Csv::Record>& records) {
    // Cleared before the check, so an empty index leaves no translations behind.
    _tables.clear();
    if (records.empty()) return 0;
    const eng::Csv::Record& header = records.front();
    std::vector<std::pair<size_t, std::string>> columns;
    // The original column number is kept, as skipped columns may lie between:
    // "source,en,where,zh_TW" gives 1 for en and 3 for zh_TW.
    for (size_t i = 1; i < header.size(); ++i) {
        if (is_locale_header(header[i])) columns.emplace_back(i, standardize_locale(header[i]));
    }
    for (size_t r = 1; r < records.size(); ++r) {
        const eng::Csv::Record& record = records[r];
        if (record.empty() || record[0].empty()) continue;
        for (const auto& [column, locale] : columns) {
            // A record may be shorter than the header; its missing cells count as untranslated.
            if (column < record.size()) add(locale, record[0], record[column]);
        }
    }
    return columns.size();
}

void TranslationCatalog::add(const std::string& locale, const std::string& source, const std::string& text) {
    if (source.empty() || text.empty()) return;
    // A repeated source overwrites: the last non-empty text wins.
    _tables[locale][source] = text;
}

const std::string& TranslationCatalog::lookup(const std::string& source) const {
    // The result refers either to the argument or to a table entry, so it must not outlive the
    // argument or a reload.
    const auto table = _tables.find(_locale);
    if (table == _tables.end()) return source;
    const auto hit = table->second.find(source);
    return hit == table->second.end() ? source : hit->second;
}

size_t TranslationCatalog::size(const std::string& locale) const {
    const auto table = _tables.find(locale);
    return table == _tables.end() ? 0 : table->second.size();
}

std::string TranslationCatalog::standardize_locale(std::string_view code) {
    const size_t cut = code.find_first_of(".@");
    if (cut != std::string_view::npos) code = code.substr(0, cut);
    std::vector<std::string> parts;
    std::string part;
    for (char c : code) {
        // Empty parts are dropped, so "en--us" splits like "en-us".
        if (c == '-' || c == '_') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else if (!std::isspace(static_cast<unsigned char>(c))) {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return {};
    std::string out = lower(parts[0]);
    std::string script;
    std::string country;
    std::vector<std::string> rest;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        // A script is accepted only before a country, and only once.
        if (p.size() == 4 && script.empty() && country.empty()) {
            script = lower(p);
            script[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(script[0])));
        } else if ((p.size() == 2 || p.size() == 3) && country.empty()) {
            country = p;
            for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            // Leftover parts keep their case and go to the end: "sl-nedis-it" becomes
            // "sl_IT_nedis".
            rest.push_back(p);
        }
    }
    if (!script.empty()) out += "_" + script;
    if (!country.empty()) out += "_" + country;
    for (const std::string& p : rest) out += "_" + p;
    return out;
}

}  // namespace lm
