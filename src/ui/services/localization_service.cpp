/*
 * Shows the game's Chinese texts in the chosen language. The translation index fills an exact
 * catalogue, a list of templates with captures and a table of phrases; a translation tries them in
 * that order and is kept in a cache that is dropped on a locale change. Controls are collected as
 * they enter the scene tree, and each keeps in its metadata the source text and what was last
 * shown, which tells a new text from the game apart from a translation. A periodic pass picks up
 * such new texts, and a locale change translates the tracked controls again from their sources.
 */
#include "ui/services/localization_service.h"

#include <algorithm>
#include <cctype>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/platform/os.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scene_tree.h"
#include "services/save_service.h"

namespace lm {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast is needed: std::tolower is undefined for negative values, which UTF-8 bytes become
    // where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Trims both ends; a text of white space only becomes empty.
std::string strip(std::string_view text) {
    size_t a = 0;
    size_t b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
    return std::string(text.substr(a, b - a));
}

// The high-bit test rules out bytes of multi-byte characters, whatever the C locale says about
// them.
bool is_ascii_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 && (c & 0x80) == 0; }

// The primary text of a control, and whether it has one: a label's, a button's, a rich-text label's
// markup.
bool primary_text(const eng::Control& control, std::string& text) {
    if (const auto* label = dynamic_cast<const eng::Label*>(&control)) {
        text = label->text();
        return true;
    }
    if (const auto* button = dynamic_cast<const eng::Button*>(&control)) {
        text = button->text();
        return true;
    }
    if (const auto* rich = dynamic_cast<const eng::RichTextLabel*>(&control)) {
        text = rich->text();
        return true;
    }
    return false;
}

// Tests the types in the order of primary_text, so a text is written back to the place it was read
// from. Other controls are left alone.
void set_primary_text(eng::Control& control, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(&control)) {
        label->set_text(text);
    } else if (auto* button = dynamic_cast<eng::Button*>(&control)) {
        button->set_text(text);
    } else if (auto* rich = dynamic_cast<eng::RichTextLabel*>(&control)) {
        rich->set_text(text);
    }
}

// Gives primary_text's yes or no without copying the text, so both must name the same types.
bool has_primary_text(const eng::Control& control) {
    return dynamic_cast<const eng::Label*>(&control) || dynamic_cast<const eng::Button*>(&control) ||
           dynamic_cast<const eng::RichTextLabel*>(&control);
}

}  // namespace

// The index and the locale come before the tree, so the first controls registered already get the
// right language. Without a tree the service only translates strings and tracks nothing by itself.
LocalizationService::LocalizationService(eng::SceneTree* tree, const std::string& index_path) {
    _load_index(index_path);
    if (SaveService* saves = eng::find_service<SaveService>()) {
        const std::string stored = saves->get_language_preference();
        // Only the normalized form is tested while the stored spelling is kept; resolve_locale
        // normalizes it again. An unsupported value counts as automatic, but the save is not
        // rewritten here.
        _preference = (stored == PREFERENCE_AUTO || is_supported_locale(normalize_locale(stored))) ? stored
                                                                                                   : PREFERENCE_AUTO;
    }
    _apply_locale(resolve_locale(), false);
    if (!tree) return;
    _tree = tree;
    _tree_root = eng::WeakRef<eng::Node>(tree->root());
    _node_added_connection = tree->node_added.connect(*this, [this](eng::Node* node) { _on_node_added(node); });
    _process_connection = tree->scheduler().process_callbacks().connect(*this, [this](double delta) { _process(delta); });
    // node_added tells only of nodes that enter from now on; this one walk collects those already
    // in the tree. A node met by both is registered once.
    tree->scheduler().call_deferred(*this, [this] {
        if (!_tree_root) return;
        register_tree(_tree_root.get());
        refresh_all(true);
    });
}

LocalizationService::~LocalizationService() { detach(); }

LocalizationService* LocalizationService::find() { return eng::find_service<LocalizationService>(); }

std::string LocalizationService::translate(const std::string& source) {
    LocalizationService* service = find();
    return service ? service->translate_runtime_text(source) : source;
}

// ---- Index and locale ---------------------------------------------------------------------------

void LocalizationService::_load_index(const std::string& index_path) {
    // A path with a leading slash is used as it stands, any other is taken from the resource root.
    const std::string path = (!index_path.empty() && index_path.front() == '/') ? index_path
                                                                                : eng::FileSystem::resource_path(index_path);
    const std::string unusable = "[LocalizationService] Translation index " + path + " cannot be used: ";
    // Each early return leaves the templates and phrases empty, so a failed index costs the
    // translations but not the start of the game.
    if (!eng::FileSystem::exists(path)) {
        eng::Log::warning("[LocalizationService] No translation index at " + path);
        return;
    }
    if (eng::FileSystem::is_directory(path)) {
        eng::Log::warning(unusable + "it is a folder");
        return;
    }
    // Checked before reading, so an oversized file is not brought into memory.
    if (eng::FileSystem::file_length(path) > static_cast<int64_t>(MAX_INDEX_BYTES)) {
        eng::Log::warning(unusable + "it is larger than " + std::to_string(MAX_INDEX_BYTES) + " bytes");
        return;
    }
    const auto text = eng::FileSystem::read_file(path, MAX_INDEX_BYTES);
    if (!text) {
        eng::Log::warning(unusable + "it cannot be read");
        return;
    }
    if (text->empty()) {
        eng::Log::warning(unusable + "it is empty");
        return;
    }
    if (text->find('\0') != std::string::npos) {
        eng::Log::warning(unusable + "it holds NUL bytes");
        return;
    }
    if (!eng::Utf8::is_valid(*text)) {
        eng::Log::warning(unusable + "it is not valid UTF-8");
        return;
    }
    std::vector<std::string> problems;
    std::vector<eng::Csv::Record> records = eng::Csv::parse(*text, &problems);
    // Parse problems are logged but do not stop the load; the records that came out are still
    // used.
    for (const std::string& p : problems) eng::Log::warning("[LocalizationService] " + path + ": " + p);
    // Must run before load_index, which takes its texts from these records.
    _cut_long_translations(records, path);
    if (_catalog.load_index(records) == 0) {
        eng::Log::warning(unusable + "its first row names no language column");
        return;
    }
    size_t translations = 0;
    for (const std::string& locale : SUPPORTED_LOCALES) translations += _catalog.size(locale);
    if (translations == 0) {
        eng::Log::warning(unusable + "it holds no translations");
        return;
    }

    // Row 0 is the header and column 0 the source text. Of sources that appear twice, the first
    // row counts for templates and phrases.
    std::unordered_set<std::string> seen;
    for (size_t r = 1; r < records.size(); ++r) {
        if (records[r].empty()) continue;
        const std::string& source = records[r][0];
        if (!eng::Utf8::contains_han(source) || !seen.insert(source).second) continue;
        if (auto t = RuntimeTextTemplate::parse(source)) {
            _templates.push_back(std::move(*t));
        } else if (static_cast<int64_t>(eng::Utf8::code_point_count(source)) >= MIN_COMPOUND_SOURCE_LENGTH) {
            size_t pos = 0;
            const char32_t first = eng::Utf8::next_code_point(source, pos);
            _phrases[first].push_back(source);
            ++_phrase_count;
        }
    }
    // The first matching template wins, so this order decides between several that fit; equal ones
    // keep the order of the file.
    std::stable_sort(_templates.begin(), _templates.end(), RuntimeTextTemplate::comes_before);
    for (auto& [first, group] : _phrases) {
        // Longest first, because the scan takes the first phrase that fits: a four-character
        // phrase must be tried before a phrase made of its first two characters.
        std::stable_sort(group.begin(), group.end(),
                         [](const std::string& a, const std::string& b) { return eng::Utf8::code_point_count(a) > eng::Utf8::code_point_count(b); });
    }
}

void LocalizationService::_cut_long_translations(std::vector<eng::Csv::Record>& records, const std::string& path) {
    size_t cut = 0;
    size_t first_row = 0;
    // The header row and the source column are left whole: a shortened source would no longer
    // match the text the game shows.
    for (size_t r = 1; r < records.size(); ++r) {
        for (size_t c = 1; c < records[r].size(); ++c) {
            std::string& cell = records[r][c];
            // A text never has more characters than bytes, so the byte size settles the short
            // cells without counting.
            if (cell.size() <= MAX_TRANSLATION_CHARS || eng::Utf8::code_point_count(cell) <= MAX_TRANSLATION_CHARS) continue;
            // Steps over whole characters to find the byte position, so the cut cannot fall inside
            // a multi-byte one.
            size_t pos = 0;
            for (size_t n = 0; n < MAX_TRANSLATION_CHARS; ++n) eng::Utf8::next_code_point(cell, pos);
            cell.resize(pos);
            // Rows are counted from 1 with the header as row 1, so index 1 is reported as row 2.
            if (cut++ == 0) first_row = r + 1;
        }
    }
    if (cut == 0) return;
    eng::Log::warning("[LocalizationService] " + path + ": " + std::to_string(cut) + " translation" +
                      (cut == 1 ? "" : "s") + " longer than " + std::to_string(MAX_TRANSLATION_CHARS) +
                      " characters cut to that length (the first in row " + std::to_string(first_row) + ")");
}

std::string LocalizationService::normalize_locale(std::string_view code) {
    const std::string standard = TranslationCatalog::standardize_locale(code);
    const std::string l = lower(standard);
    if (l.rfind("en", 0) == 0) return "en";
    // Traditional Chinese has to be tested before the plain "zh" prefix below, which would
    // otherwise turn zh_TW into zh_CN.
    if (l.rfind("zh_tw", 0) == 0 || l.rfind("zh_hk", 0) == 0 || l.rfind("zh_mo", 0) == 0 ||
        l.find("hant") != std::string::npos) {
        return "zh_TW";
    }
    if (l.rfind("zh", 0) == 0) return "zh_CN";
    // Other languages come back merely standardized; callers ask is_supported_locale before using
    // them.
    return standard;
}

// Ignores case and outer spaces, so " English " gives "en". Any other name gives an empty string,
// which resolve_locale takes as no answer and goes on to the system locale.
std::string LocalizationService::locale_from_storefront(std::string_view code) {
    const std::string l = lower(strip(code));
    if (l == "english") return "en";
    if (l == "tchinese") return "zh_TW";
    if (l == "schinese") return "zh_CN";
    return {};
}

bool LocalizationService::is_supported_locale(const std::string& locale) {
    return std::find(SUPPORTED_LOCALES.begin(), SUPPORTED_LOCALES.end(), locale) != SUPPORTED_LOCALES.end();
}

std::string LocalizationService::resolve_locale() const {
    // Needs no support test: the constructor and set_preference let only supported languages or
    // the automatic value through.
    if (_preference != PREFERENCE_AUTO) return normalize_locale(_preference);
    if (_storefront_query) {
        const std::string storefront = locale_from_storefront(_storefront_query());
        if (!storefront.empty()) return storefront;
    }
    const std::string system = normalize_locale(eng::OS::locale());
    if (is_supported_locale(system)) return system;
    return TranslationCatalog::SOURCE_LOCALE;
}

// Matters only under the automatic preference, since an explicit one is resolved first. A change
// refreshes the tracked controls but does not emit locale_changed.
void LocalizationService::set_storefront_language_query(std::function<std::string()> query) {
    _storefront_query = std::move(query);
    const std::string locale = resolve_locale();
    if (locale != _catalog.locale()) _apply_locale(locale, false);
}

// The order counts: the cached results belong to the old language and must go before the refresh
// asks for new ones, and the signal comes last, so listeners find the tracked controls already
// translated.
void LocalizationService::_apply_locale(const std::string& locale, bool announce) {
    _catalog.set_locale(locale);
    _cache.clear();
    refresh_all(true);
    if (announce) locale_changed.emit(locale);
}

void LocalizationService::set_preference(const std::string& value) {
    std::string next = strip(value);
    if (next != PREFERENCE_AUTO) {
        // Normalized before the comparison and the save, so what is written is a supported code or
        // the automatic value.
        next = normalize_locale(next);
        if (!is_supported_locale(next)) next = PREFERENCE_AUTO;
    }
    if (next == _preference) return;
    _preference = next;
    if (SaveService* saves = eng::find_service<SaveService>()) saves->set_language_preference(next);
    // The signal goes out even if the resolved locale stays the same, as when automatic already
    // gave "en" and the player now picks it.
    _apply_locale(resolve_locale(), true);
}

// ---- Translation ----------------------------------------------------------------------------------

std::string LocalizationService::translate_runtime_text(const std::string& source) { return _translate(source, 0); }

// The depth counts how far the call is nested in template captures; outside callers start at 0.
std::string LocalizationService::_translate(const std::string& source, int depth) {
    if (source.empty()) return source;
    if (const auto hit = _cache.find(source); hit != _cache.end()) return hit->second;

    // The catalogue gives the source itself back when it has no translation, so a differing text
    // means an exact hit.
    const std::string& exact = _catalog.lookup(source);
    if (exact != source) {
        std::string result = exact;
        _store(source, result);
        return result;
    }
    for (const RuntimeTextTemplate& t : _templates) {
        const auto captures = t.match(source);
        if (!captures) continue;
        std::vector<std::string> filled;
        filled.reserve(captures->size());
        for (std::string_view capture : *captures) {
            std::string text(capture);
            // A captured Chinese name is translated in its own right, while a captured number goes
            // in as it is. The depth limit ends the recursion for captures that match templates
            // again and again.
            if (depth < MAX_CAPTURE_DEPTH && eng::Utf8::contains_han(text)) text = _translate(text, depth + 1);
            filled.push_back(std::move(text));
        }
        // If the template has no translation in this locale, lookup returns its source pattern,
        // and the translated captures are filled into that.
        std::string result = t.fill(_catalog.lookup(t.source()), filled);
        _store(source, result);
        return result;
    }
    // Stored even when nothing was replaced, so a Chinese text without a match is not searched for
    // again at every look.
    std::string phrased = _translate_phrases(source);
    _store(source, phrased);
    return phrased;
}

// Scans from left to right and replaces each known phrase where it begins; what fits no phrase is
// copied character by character.
std::string LocalizationService::_translate_phrases(const std::string& text) const {
    if (!eng::Utf8::contains_han(text)) return text;
    const bool english = _catalog.locale() == "en";
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    bool changed = false;
    bool previous_was_phrase = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = pos;
        const char32_t cp = eng::Utf8::next_code_point(text, next);
        const std::string* phrase = nullptr;
        if (const auto group = _phrases.find(cp); group != _phrases.end()) {
            for (const std::string& candidate : group->second) {
                // Near the end of the text compare sees a shorter piece, which cannot equal the
                // candidate, so no length test is needed.
                if (text.compare(pos, candidate.size(), candidate) == 0) {
                    phrase = &candidate;
                    break;
                }
            }
        }
        if (!phrase) {
            out.append(text, pos, next - pos);
            pos = next;
            previous_was_phrase = false;
            continue;
        }
        const std::string& translation = _catalog.lookup(*phrase);
        if (translation != *phrase) changed = true;
        // Chinese puts no space between words, so two phrases in a row, translated as "Jade" and
        // "Stall", would run together; this gives "Jade Stall". After copied text, such as a
        // digit, no space is added.
        if (english && previous_was_phrase && !out.empty() && !translation.empty() && is_ascii_alnum(out.back()) &&
            is_ascii_alnum(translation.front())) {
            out.push_back(' ');
        }
        out += translation;
        pos += phrase->size();
        previous_was_phrase = true;
    }
    // If none of the phrases found has a translation, the text goes back exactly as it came.
    return changed ? out : text;
}

void LocalizationService::_store(const std::string& source, const std::string& result) {
    if (source.size() > MAX_CACHED_SOURCE_BYTES) return;
    // An unchanged text without Chinese, such as a counter showing "1250", is not kept, so figures
    // that change all the time do not fill the cache.
    if (result == source && !eng::Utf8::contains_han(source)) return;
    // A full cache is emptied as a whole and fills again with what is on screen now.
    if (_cache.size() >= MAX_TRANSLATION_CACHE_ENTRIES) _cache.clear();
    _cache[source] = result;
}

// ---- Tracked controls -------------------------------------------------------------------------

void LocalizationService::register_node(eng::Node* node) {
    auto* control = dynamic_cast<eng::Control*>(node);
    if (!control || control->is_queued_for_deletion()) return;
    // A label, button or rich-text label is tracked even while its text is empty, since the game
    // may set one later; other controls need a tooltip at this moment.
    if (!has_primary_text(*control) && control->tooltip_text().empty()) return;
    // The id set keeps a control from being tracked twice when the tree walk and node_added both
    // bring it.
    if (!_tracked_ids.insert(control->object_id()).second) return;
    _tracked.emplace_back(control);
    _refresh_control(*control, false);
}

std::vector<std::string> LocalizationService::untranslated_texts() {
    std::vector<std::string> found;
    const eng::Node* root = _tree_root.get();
    if (!root) return found;
    const bool english = get_locale() == "en";
    std::vector<const eng::Node*> stack{root};
    while (!stack.empty()) {
        const eng::Node* node = stack.back();
        stack.pop_back();
        const auto* control = dynamic_cast<const eng::Control*>(node);
        // Skips the children too, as the loop goes on before they are put on the stack.
        if (control && !control->is_visible_in_tree()) continue;
        std::string text;
        if (control && primary_text(*control, text) && !strip(text).empty()) {
            // Two signs of a missed text: Chinese characters while the language is English, or a
            // shown text that a translation would still change. A text shown twice is reported
            // twice.
            if ((english && eng::Utf8::contains_han(text)) || translate_runtime_text(text) != text) {
                eng::Log::warning("untranslated text on screen: " + text);
                found.push_back(text);
            }
        }
        for (const eng::Node* kid : node->children()) stack.push_back(kid);
    }
    return found;
}

void LocalizationService::register_tree(eng::Node* root) {
    if (!root) return;
    // Weak references, so a node freed during the walk is passed over. Children are pushed in
    // reverse and therefore visited in tree order, each after its parent.
    std::vector<eng::WeakRef<eng::Node>> stack{eng::WeakRef<eng::Node>(root)};
    while (!stack.empty()) {
        eng::Node* node = stack.back().get();
        stack.pop_back();
        if (!node) continue;
        register_node(node);
        const std::vector<eng::Node*> kids = node->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(*it);
    }
}

// Drops freed controls while it goes, moving the living ones forward in place: of A, a freed one
// and C, C moves to index 1 and the list shrinks to two. The ids are erased along with them, so
// list and set stay in step.
void LocalizationService::refresh_all(bool force) {
    size_t kept = 0;
    for (size_t i = 0; i < _tracked.size(); ++i) {
        eng::Control* control = _tracked[i].get();
        if (!control) {
            _tracked_ids.erase(_tracked[i].id());
            continue;
        }
        _tracked[kept++] = _tracked[i];
        _refresh_control(*control, force);
    }
    _tracked.resize(kept);
}

void LocalizationService::_refresh_control(eng::Control& control, bool force) {
    // One remembered pair per text: the Chinese source and what the service last showed.
    auto refresh = [&](const std::string& current, const char* source_key, const char* display_key, auto&& apply) {
        const bool remembered = control.has_meta(source_key);
        // An empty text never seen before leaves no metadata. One that was remembered goes on, so
        // that clearing a label also clears its stored source.
        if (current.empty() && !remembered) return;
        const std::string display = control.meta_or<std::string>(display_key, std::string());
        // The usual way out of the periodic pass. If "Open" was shown for a Chinese source and is
        // still there, nothing is done; once the game sets another text it differs from the
        // remembered display and becomes the new source below.
        if (!force && remembered && current == display) return;
        std::string source;
        if (remembered && current == display) {
            // Forced: the text is still ours, so translate again from the remembered source.
            source = control.meta_or<std::string>(source_key, std::string());
        } else {
            // The game set a new text since the last look (also when forced: a text changed just before a
            // language switch is not thrown back to its stale source).
            source = current;
            control.set_meta(source_key, source);
        }
        const std::string result = translate_runtime_text(source);
        if (result != current) apply(result);
        control.set_meta(display_key, result);
    };
    std::string text;
    if (primary_text(control, text)) {
        refresh(text, META_SOURCE, META_DISPLAY, [&](const std::string& t) { set_primary_text(control, t); });
    }
    // The tooltip has its own pair of keys, so a control with both text and tooltip does not mix
    // up the two sources.
    refresh(control.tooltip_text(), META_TOOLTIP_SOURCE, META_TOOLTIP_DISPLAY,
            [&](const std::string& t) { control.set_tooltip_text(t); });
}

// Registration waits for a deferred call, so a control that gets its text right after being added
// is read with that text. The flag makes a burst of added nodes share one call.
void LocalizationService::_on_node_added(eng::Node* node) {
    _pending.emplace_back(node);
    if (_flush_queued || !_tree) return;
    _flush_queued = true;
    _tree->scheduler().call_deferred(*this, [this] { _flush_pending(); });
}

void LocalizationService::_flush_pending() {
    // Cleared first, and the list is swapped out, so nodes added while this batch is registered
    // start a new batch with its own call.
    _flush_queued = false;
    std::vector<eng::WeakRef<eng::Node>> pending;
    pending.swap(_pending);
    for (const auto& ref : pending) {
        if (eng::Node* node = ref.get()) register_node(node);
    }
}

void LocalizationService::_process(double delta) {
    // Adds up frame times until the interval is reached. The remainder is dropped, so passes lie
    // at least one interval apart.
    _since_refresh += delta;
    if (_since_refresh < TEXT_REFRESH_INTERVAL) return;
    _since_refresh = 0.0;
    refresh_all(false);
}

// May be called more than once: the first call clears the tree pointer and later ones find nothing
// to disconnect. If the root is already gone, the tree is not touched. The catalogue and cache
// stay, so strings can still be translated afterwards.
void LocalizationService::detach() {
    if (_tree && _tree_root) {
        _tree->node_added.disconnect(_node_added_connection);
        _tree->scheduler().process_callbacks().disconnect(_process_connection);
    }
    _tree = nullptr;
    _tree_root.reset();
    _pending.clear();
}

}  // namespace lm
