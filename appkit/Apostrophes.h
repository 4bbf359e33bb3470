#pragma once

// Names and titles the kit shows use the typographic apostrophe.

#include <string>
#include <string_view>

namespace reverb::ui
{

// The UTF-8 text with every ASCII apostrophe (0x27) replaced by U+2019.
std::string curlyApostrophes (std::string_view text);

} // namespace reverb::ui
