#pragma once
// The UI font is DejaVu Sans Bold (or plain DejaVu Sans) from Debian's fonts-dejavu-core, found
// at run time: the usual place first, then anywhere under the fonts folder.
#include <string>

namespace engine {

inline constexpr const char* kFontsFolder = "/usr/share/fonts";
inline constexpr const char* kFontMissingMessage =
    "no DejaVu Sans font under /usr/share/fonts: text is not drawn (install the package fonts-dejavu-core)";

/// The path of the font file, or empty when there is none under `fontsFolder`.
std::string findUiFont(const std::string& fontsFolder = kFontsFolder);

}  // namespace engine
