// The environment's project file (*.zav): the editor's whole text as GBK,
// enciphered whole with the data cipher (algorithm 1) under the project key.
// No header, no signature. An empty text is an empty file and back.
//
// Pure functions; any thread.
#pragma once

#include "RtText.h"

#include <optional>
#include <string_view>

// The file content of a GBK text ("" gives no bytes); empty bytes for a
// non-empty text when the cipher fails.
Bytes EncodeProjectFile(std::string_view gbkText);
// The GBK text of file content, cut at its first zero byte; "" for no bytes;
// nullopt when the bytes are no project file under the project key.
std::optional<Text> DecodeProjectFile(const Bytes& content);
