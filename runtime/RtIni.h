// The INI store: settings files in the private-profile format, on GBK bytes.
//
// A section line is "[name]", an entry line "key=value"; lines end in CR LF
// (a lone LF also ends a line when reading). Section and key names compare
// without regard to the case of ASCII letters (trail bytes of double-byte
// characters stay exact); the first matching section and the first matching
// key in it win; blanks around names and values are dropped. A missing file,
// section or key reads as the default.
//
// A write changes one entry and keeps every other line of the file byte for
// byte; it creates the file, the section or the key as needed. The new file
// is written to a temporary file that replaces the old one when complete, so
// a crash never leaves half a file.
//
// Any thread: reads and writes of one process are serialised, so two writes
// never lose each other's change.
#pragma once

#include "RtText.h"

Text RtIniRead(std::string_view file, std::string_view section, std::string_view key,
               std::string_view defaultValue = {});
// False when the file cannot be written, or when the section, key or value
// holds a line break (nothing changed then).
bool RtIniWrite(std::string_view file, std::string_view section, std::string_view key,
                std::string_view value);

// The pure text operations under the two calls, for tests.
namespace rtini {
Text Read(std::string_view content, std::string_view section, std::string_view key,
          std::string_view defaultValue);
Text Write(std::string_view content, std::string_view section, std::string_view key, std::string_view value);
}  // namespace rtini
