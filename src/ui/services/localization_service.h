// Shows the game's Chinese texts in the player's language without the screens doing anything: picks
// the locale (the player's preference, then the storefront's language, then the system locale, then
// Simplified Chinese), translates composed texts through the placeholder templates and known phrases
// of the translation index, and watches every text control of the scene tree, translating new and
// changed texts every 0.2 s and all of them at once when the language changes. Registered as
// "LocalizationService"; the settings modal switches the language through set_preference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/service_registry.h"
#include "engine/core/signal.h"
#include "engine/core/weak_ref.h"
#include "ui/services/runtime_text_template.h"
#include "ui/services/translation_catalog.h"

namespace eng {
class Control;
class Node;
class SceneTree;
}  // namespace eng

namespace lm {

class LocalizationService : public eng::Service, public eng::Object {
public:
    static constexpr const char* SERVICE_NAME = "LocalizationService";
    static constexpr const char* INDEX_PATH = "localization/runtime_index.txt";
    static constexpr const char* PREFERENCE_AUTO = "auto";
    static inline const std::array<std::string, 3> SUPPORTED_LOCALES = {"zh_CN", "zh_TW", "en"};
    static constexpr int64_t MIN_COMPOUND_SOURCE_LENGTH = 2;
    static constexpr size_t MAX_TRANSLATION_CACHE_ENTRIES = 2048;
    static constexpr double TEXT_REFRESH_INTERVAL = 0.2;
    // Captures holding Chinese are translated in turn, at most this deep.
    static constexpr int MAX_CAPTURE_DEPTH = 8;
    // Longer texts are translated every time rather than kept in the cache.
    static constexpr size_t MAX_CACHED_SOURCE_BYTES = 4096;
    // The index file is not read beyond this size.
    static constexpr uint64_t MAX_INDEX_BYTES = 8ull << 20;
    // A translated cell longer than this many characters is cut (with a warning): no shown text needs
    // more, and a runaway cell would stall every frame that lays it out.
    static constexpr size_t MAX_TRANSLATION_CHARS = 400;

    // Metadata a tracked control carries.
    static constexpr const char* META_SOURCE = "_l10n_source";
    static constexpr const char* META_DISPLAY = "_l10n_display";
    static constexpr const char* META_TOOLTIP_SOURCE = "_l10n_tooltip_source";
    static constexpr const char* META_TOOLTIP_DISPLAY = "_l10n_tooltip_display";

    // Reads the index (a path inside the resource root, or absolute) and the saved preference, and
    // applies the locale without announcing it. With a tree it then tracks the tree's text controls:
    // nodes added are registered at the end of their frame, and at the end of the first frame the
    // whole tree is walked and refreshed.
    explicit LocalizationService(eng::SceneTree* tree = nullptr, const std::string& index_path = INDEX_PATH);
    ~LocalizationService() override;

    // The global instance, or nullptr.
    static LocalizationService* find();
    // Through the global instance; the source itself when there is none. For texts that are not
    // shown by a tracked control (drawn text, list entries).
    static std::string translate(const std::string& source);

    // ---- Translation --------------------------------------------------------------------------
    std::string translate_runtime_text(const std::string& source);
    std::string get_preference() const { return _preference; }
    // "auto" or a locale code ("zh-HK" is stored as "zh_TW"); an unsupported code stores "auto". The
    // current preference again does nothing.
    void set_preference(const std::string& value);
    std::string get_locale() const { return _catalog.locale(); }
    // After a newly chosen preference is applied and every tracked text re-rendered; not at start.
    eng::Signal<const std::string&> locale_changed;

    static std::string normalize_locale(std::string_view code);
    // "english", "tchinese", "schinese" (any case); "" for any other storefront code.
    static std::string locale_from_storefront(std::string_view code);
    static bool is_supported_locale(const std::string& locale);
    // Where the storefront's language comes from when the player chose "auto" (none: skipped). The
    // locale is resolved again at once, and applied without the announcement when it changes.
    void set_storefront_language_query(std::function<std::string()> query);
    std::string resolve_locale() const;

    const TranslationCatalog& catalog() const { return _catalog; }
    size_t template_count() const { return _templates.size(); }
    size_t phrase_count() const { return _phrase_count; }
    size_t cache_size() const { return _cache.size(); }

    // ---- Tracked controls ---------------------------------------------------------------------
    // Lists a text control once (labels, buttons, rich-text labels; any control with a tooltip) and
    // refreshes it; anything else is skipped.
    void register_node(eng::Node* node);
    // Registers the node and everything below it.
    void register_tree(eng::Node* root);
    // Refreshes every tracked control, dropping the freed ones.
    void refresh_all(bool force);
    size_t tracked_count() const { return _tracked.size(); }
    // The visible texts of the watched tree a player reads untranslated: ones the current locale would
    // still change, and in English any that hold Chinese. Each is logged as a warning.
    std::vector<std::string> untranslated_texts();
    // Stops watching the tree (the exit step).
    void detach();

private:
    void _load_index(const std::string& index_path);
    static void _cut_long_translations(std::vector<eng::Csv::Record>& records, const std::string& path);
    void _apply_locale(const std::string& locale, bool announce);
    std::string _translate(const std::string& source, int depth);
    std::string _translate_phrases(const std::string& text) const;
    void _store(const std::string& source, const std::string& result);
    void _refresh_control(eng::Control& control, bool force);
    void _on_node_added(eng::Node* node);
    void _flush_pending();
    void _process(double delta);

    TranslationCatalog _catalog;
    std::vector<RuntimeTextTemplate> _templates;
    std::unordered_map<char32_t, std::vector<std::string>> _phrases;  // by first character, longest first
    size_t _phrase_count = 0;
    std::unordered_map<std::string, std::string> _cache;
    std::string _preference = PREFERENCE_AUTO;
    std::function<std::string()> _storefront_query;

    eng::SceneTree* _tree = nullptr;
    eng::WeakRef<eng::Node> _tree_root;  // alive while the tree is
    uint64_t _node_added_connection = 0;
    uint64_t _process_connection = 0;
    std::vector<eng::WeakRef<eng::Control>> _tracked;
    std::unordered_set<eng::ObjectId> _tracked_ids;
    std::vector<eng::WeakRef<eng::Node>> _pending;
    bool _flush_queued = false;
    double _since_refresh = 0.0;
};

}  // namespace lm
