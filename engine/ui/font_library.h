// Process-wide text machinery: fontconfig set-up, the game's font files, the fallback family chain and
// the one Pango context every text layout is made from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/font.h"

typedef struct _PangoContext PangoContext;

namespace eng {

class FontLibrary {
public:
    // Built-in fallbacks after the game's own font files, in this order.
    static constexpr const char* CJK_FAMILY = "Noto Sans CJK SC";
    static constexpr const char* LATIN_FAMILY = "DejaVu Sans";

    // Registers a font file (absolute, or relative to the resource root) with fontconfig on first use and answers its family name; "" when the
    // file is absent or not a font. A path is tried once per process: a missing file stays missing.
    static std::string register_font_file(const std::string& path);

    // Pango family list: the given families in order, then the CJK and Latin fallbacks (blanks and
    // repeats dropped). Text a family lacks is drawn from the first later family that has it.
    static std::string family_list(const std::vector<std::string>& families);

    // The chain of a font: the families of its files that load, then its family names, then the
    // fallbacks. Remembered per font identity.
    static std::string family_list(const Font& font);

    // The shared context (font map, language, font options). Remade when font files are registered.
    static PangoContext* context();
    // Loads fontconfig's configuration and opens the fallback fonts on a worker, so the first text of
    // the process does not wait for them. Everything here that touches fontconfig or Pango waits for
    // the worker first; starting twice does nothing.
    static void start_warm_up();
    // Grows whenever the context is remade; layouts from an older generation are stale.
    static uint64_t generation();
};

}  // namespace eng
