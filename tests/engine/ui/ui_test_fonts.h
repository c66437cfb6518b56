// Pixel tests render text through a private fontconfig file that names only the Debian Noto CJK and
// DejaVu folders, so glyphs come out the same on every machine. A global test environment installs it
// before any test touches Pango.
#pragma once

#include <string>

namespace ui_testing {

// The folders the private configuration scans.
constexpr const char* NOTO_DIR = "/usr/share/fonts/opentype/noto";
constexpr const char* DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu";

// Path of the generated configuration file (set as FONTCONFIG_FILE).
std::string private_font_config();

}  // namespace ui_testing
