// Brings localization/runtime_index.txt in step with the game's Chinese texts (see TranslationIndexMaker).
// Usage: translation_index_maker --update ROOT   rewrites the index, keeping every written cell
//        translation_index_maker --check ROOT    exit 1 when the index lacks a text or a translation
// Results go to stdout, one line per text: "added", "dropped", "untranslated"; a stone pack text the
// index cannot show in English is an "untranslated" line too, and a stone pack that cannot be read an
// "unreadable" one. Either fails both modes: no row can be added for them.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "translation_index_maker.h"

namespace {

void list(const char* what, const std::vector<std::string>& sources) {
    for (const std::string& s : sources) std::printf("%s\t%s\n", what, s.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using lm_tools::TranslationIndexMaker;
    if (argc != 3 || (std::string(argv[1]) != "--update" && std::string(argv[1]) != "--check")) {
        std::fprintf(stderr, "usage: translation_index_maker --update|--check ROOT\n");
        return 2;
    }
    const bool update = std::string(argv[1]) == "--update";
    const std::string root = argv[2];
    const std::string path = eng::FileSystem::join(root, TranslationIndexMaker::INDEX_PATH);
    if (!eng::FileSystem::is_directory(eng::FileSystem::join(root, "src"))) {
        std::fprintf(stderr, "translation_index_maker: %s has no src folder\n", root.c_str());
        return 2;
    }
    const std::string existing = eng::FileSystem::read_file(path).value_or("");
    const auto result = TranslationIndexMaker::merge(TranslationIndexMaker::collect(root), existing);
    const auto packs = TranslationIndexMaker::check_stone_packs(root, path);
    list("unreadable", packs.unreadable);
    list("untranslated", packs.untranslated);
    if (!packs.unreadable.empty() || !packs.untranslated.empty()) {
        std::fprintf(stderr,
                     "translation_index_maker: %zu stone packs unreadable, %zu stone pack texts without an English "
                     "form; add rows for their phrases\n",
                     packs.unreadable.size(), packs.untranslated.size());
        return 1;
    }
    list("added", result.added);
    list("dropped", result.dropped);
    list("untranslated", result.untranslated);
    if (update) {
        if (result.text != existing && !eng::FileSystem::atomic_write(path, result.text)) {
            std::fprintf(stderr, "translation_index_maker: could not write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "translation_index_maker: %s: %zu added, %zu dropped, %zu untranslated\n", path.c_str(),
                     result.added.size(), result.dropped.size(), result.untranslated.size());
        return 0;
    }
    if (result.text != existing) {
        std::fprintf(stderr,
                     "translation_index_maker: %s is out of step with the sources; run `make l10n` and write the "
                     "empty cells\n",
                     path.c_str());
        return 1;
    }
    if (!result.untranslated.empty()) {
        std::fprintf(stderr, "translation_index_maker: %zu texts have no translation yet\n", result.untranslated.size());
        return 1;
    }
    return 0;
}
