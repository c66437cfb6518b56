// The translation facility under the run-time translation: one table per locale keyed by the Chinese
// source text, the active locale that screens read, the lookup, and locale code standardisation. The
// tables come from the translation index, whose header names the locale of each column after the
// source ("source,en,zh_TW,where"); an empty cell means no translation.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/csv.h"

namespace lm {

class TranslationCatalog {
public:
    // The locale the sources are written in; it has no table.
    static constexpr const char* SOURCE_LOCALE = "zh_CN";

    // Replaces every table with the index's columns (the first record is the header; column 0 the
    // source). Columns whose header is not a locale code ("where") are not read. Answers how many
    // language columns the header names.
    size_t load_index(const std::vector<eng::Csv::Record>& records);
    void add(const std::string& locale, const std::string& source, const std::string& text);
    void clear() { _tables.clear(); }

    const std::string& locale() const { return _locale; }
    void set_locale(const std::string& locale) { _locale = locale; }

    // The translation of source in the active locale, or source itself.
    const std::string& lookup(const std::string& source) const;
    // Number of translations held for a locale.
    size_t size(const std::string& locale) const;

    // A code in underscore form: language in lower case, a four-letter script in title case, a country
    // in upper case ("zh-hant-tw" -> "zh_Hant_TW", "en-us" -> "en_US"); an encoding or modifier suffix
    // (".UTF-8", "@euro") is dropped.
    static std::string standardize_locale(std::string_view code);

private:
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> _tables;
    std::string _locale = SOURCE_LOCALE;
};

}  // namespace lm
