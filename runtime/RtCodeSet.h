// Conversion between code sets through iconv, for the runtime's own needs
// (file names, the GBK literals of our sources, the packer's tables). The
// system's text conversions with their exact rules are in the foundation.
// Thread-safe: every call opens its own converter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Converts in from the code set "from" to "to" (iconv names, e.g. "CP936",
// "UTF-8"). strict = false writes "?" for each character that cannot be
// converted and goes on; strict = true gives nullopt then. nullopt also when
// iconv does not know a code set.
std::optional<std::string> RtConvertCodeSet(const char* to, const char* from, std::string_view in,
                                            bool strict);
