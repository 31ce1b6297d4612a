// The catalogue lookups done the plain way, for tests: scan the command tree,
// read and decrypt the library file at every call. The fast lookups of
// translation/Lookups.h must give the same results for every input.
#pragma once

#include "LibraryKeys.h"
#include "RtCrypt.h"
#include "RtFiles.h"
#include "RtText.h"
#include "RtTree.h"
#include "TextUtil.h"

#include "Catalogue.h"

#include <string_view>

namespace reference {

// The library of the first command item whose text equals the name, ASCII
// letters folded; "" when none.
inline Text LookupLibraryPath(const RtTreeBox& tree, std::string_view name) {
    const Text lowered = RtToLower(name);
    const int count = RtTreeItemCount(tree);
    for (int item = 0; item < count; ++item) {
        if (RtToLower(RtTreeItemText(tree, item)) != lowered)
            continue;
        const int v = RtTreeItemValue(tree, item);
        if (v >= 1 && v <= static_cast<int>(gLibraryPaths.size()))
            return gLibraryPaths[v - 1];
    }
    return {};
}

inline Text LookupLibraryPath(std::string_view name) {
    const RtTreeBox* tree = CommandTree();
    return tree == nullptr ? Text() : LookupLibraryPath(*tree, name);
}

// The English name after the first "<name>" of the decrypted file, up to CR LF.
inline Text EnglishNameOf(std::string_view name, std::string_view libraryPath) {
    const Bytes plain = RtCryptDecrypt(RtReadFile(libraryPath), LibraryKey(), 1);
    const Text text = RtToText(plain);
    const Text tag = "<" + Text(name) + ">";
    Text e = TextBetween(text, tag, "\r\n", 0, true);
    e = RtReplaceText(e, "&lt;", "<");
    e = RtReplaceText(e, "&gt;", ">");
    e = RtReplaceText(e, "&quot;", "\"");
    e = RtReplaceText(e, "&apos;", "'");
    e = RtReplaceText(e, "&amp;", "&");
    return e;
}

}  // namespace reference
