#include "engine/ui/font_library.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <cstring>

#include <map>
#include <thread>

#include "engine/core/file_system.h"
#include "engine/core/log.h"

// Pango starts two threads for every font pattern it has not seen (fontconfig's match and sort of the
// installed fonts), and the first text in that pattern waits for the match thread: at start-up that is a
// hundred threads, and on a busy machine every wait lasts as long as a new thread waits for a CPU. Their
// work takes a fraction of a millisecond, so here it runs on the thread that asks; every other thread
// glib starts is started as before.
extern "C" GThread* g_thread_new(const gchar* name, GThreadFunc func, gpointer data) {
    using Start = GThread* (*)(const gchar*, GThreadFunc, gpointer);
    static const Start start_thread = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "g_thread_new"));
    if (name && (std::strcmp(name, "[pango] FcFontSetMatch") == 0 || std::strcmp(name, "[pango] FcFontSetSort") == 0)) {
        func(data);
        return g_thread_ref(g_thread_self());
    }
    return start_thread(name, func, data);
}

namespace eng {

namespace {

struct State {
    PangoContext* context = nullptr;
    uint64_t generation = 1;
    std::map<std::string, std::string> families_by_path;  // "" remembers a missing or bad file
    std::map<int64_t, std::string> chains_by_font;
    std::thread warm_up;
    bool warm_up_started = false;
    ~State() {
        if (warm_up.joinable()) warm_up.join();
    }
};

State& state() {
    static State s;
    return s;
}

// The state, once a warm-up running on its worker is done with it.
State& ready_state() {
    State& s = state();
    if (s.warm_up.joinable()) s.warm_up.join();
    return s;
}

void drop_context() {
    State& s = ready_state();
    if (s.context) {
        g_object_unref(s.context);
        s.context = nullptr;
        ++s.generation;
    }
}

PangoContext* make_context() {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* ctx = pango_font_map_create_context(map);
    g_object_unref(map);  // the context keeps it
    pango_context_set_language(ctx, pango_language_from_string("zh-cn"));
    // No hinting and unhinted metrics: text measures the same at every scale and position,
    // which keeps layout stable and pixel tests repeatable.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    return ctx;
}

// A first line in the fallback families at the default size: the font map's own set-up, the font
// files opened and one pattern matched.
void warm_up_fonts(PangoContext* ctx) {
    PangoFontDescription* desc = pango_font_description_from_string(FontLibrary::family_list(std::vector<std::string>{}).c_str());
    pango_font_description_set_absolute_size(desc, 18 * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, "Ag\xe4\xb8\xad", -1);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    pango_font_description_free(desc);
}

}  // namespace

void FontLibrary::start_warm_up() {
    State& s = state();
    if (s.warm_up_started || s.context) return;
    s.warm_up_started = true;
    s.warm_up = std::thread([&s] {
        FcInit();
        s.context = make_context();
        warm_up_fonts(s.context);
    });
}

std::string FontLibrary::register_font_file(const std::string& given) {
    State& s = ready_state();
    // Game fonts are named relative to the resource root ("assets/fonts/...").
    const std::string path = !given.empty() && given[0] != '/' ? FileSystem::resource_path(given) : given;
    auto found = s.families_by_path.find(path);
    if (found != s.families_by_path.end()) return found->second;
    std::string family;
    if (FileSystem::exists(path) && !FileSystem::is_directory(path)) {
        int count = 0;
        FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
        if (pattern) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch && name) {
                family = reinterpret_cast<const char*>(name);
            }
            FcPatternDestroy(pattern);
        }
        if (!family.empty() && !FcConfigAppFontAddFile(FcConfigGetCurrent(),
                                                       reinterpret_cast<const FcChar8*>(path.c_str()))) {
            family.clear();
        }
        if (family.empty()) {
            Log::warning(Log::format("[FontLibrary] Not a usable font file: %s", path.c_str()));
        } else {
            // The font map caches what fontconfig knew when it was made.
            drop_context();
        }
    }
    s.families_by_path[path] = family;
    return family;
}

std::string FontLibrary::family_list(const std::vector<std::string>& families) {
    std::vector<std::string> chain;
    auto add = [&chain](const std::string& f) {
        if (f.empty() || f.find(',') != std::string::npos) return;
        for (const std::string& have : chain) {
            if (have == f) return;
        }
        chain.push_back(f);
    };
    for (const std::string& f : families) add(f);
    add(CJK_FAMILY);
    add(LATIN_FAMILY);
    std::string out;
    for (const std::string& f : chain) {
        if (!out.empty()) out += ',';
        out += f;
    }
    return out;
}

std::string FontLibrary::family_list(const Font& font) {
    State& s = state();
    auto found = s.chains_by_font.find(font.id());
    if (found != s.chains_by_font.end()) return found->second;
    std::vector<std::string> families;
    for (const std::string& path : font.files()) families.push_back(register_font_file(path));
    for (const std::string& f : font.families()) families.push_back(f);
    std::string chain = family_list(families);
    s.chains_by_font.emplace(font.id(), chain);
    return chain;
}

PangoContext* FontLibrary::context() {
    State& s = ready_state();
    if (!s.context) s.context = make_context();
    return s.context;
}

uint64_t FontLibrary::generation() { return state().generation; }

}  // namespace eng
