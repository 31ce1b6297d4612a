/*
 * Turns SDK folders on disk into tree items and two parallel global lists, names and descriptions.
 * LoadSdkFrom gets the folders from ListSubFolders, then runs AllTextsBetween twice over each list
 * file and pairs the results by position. Tree and lists are filled in the same loop, so their
 * order agrees.
 */
#include "SdkLoader.h"

#include "Catalogue.h"
#include "GbkLiteral.h"
#include "RtFiles.h"
#include "RtTree.h"

const Text& SdkRootName() {
    return GBK("ZAV组件模块");
}
const Text& SdkFunctionListName() {
    return GBK("SDK函数.txt");
}

void LoadSdk(QWidget* window, RtTreeBox& tree) {
    LoadSdkFrom(RtGetProgramFolder() + "/zav/SDK/", window, tree);
}

void LoadSdkFrom(std::string_view sdkFolder, QWidget* /*window*/, RtTreeBox& tree) {
    gSdkFunctionNames.clear();
    gSdkDescriptions.clear();
    Text base(sdkFolder);
    TextArray folders;
    ListSubFolders(base, folders, false);
    // The SDK root carries no image of its own: the model's default applies.
    const int root = RtTreeAddItem(tree, kRtTreeTopLevel, SdkRootName(), kItemValueSdkRoot);
    TextArray names;
    TextArray descriptions;
    for (const Text& folder : folders) {
        // Needs the "/" that ListSubFolders has put at the end of base when it was missing.
        const Text listPath = base + folder + "/" + SdkFunctionListName();
        if (!RtFileExists(listPath))
            continue;
        const Text content = RtToText(RtReadFile(listPath));
        AllTextsBetween(content, GBK("【函数名】"), GBK("【函数结束】"), names);
        AllTextsBetween(content, GBK("【函数说明】"), GBK("【说明结束】"), descriptions);
        const int folderItem =
            RtTreeAddItem(tree, root, folder, kImageCategory, kImageCategory, kItemValueSdkFolder);
        for (size_t j = 0; j < names.size(); ++j) {
            // The position restarts at 1 in each folder while the global lists run on: after a
            // first SDK of 3 functions, the second SDK's first function has position 1 but list
            // index 3.
            RtTreeAddItem(tree, folderItem, names[j], kImageCommand, kImageCommand,
                          SdkFunctionItemValue(static_cast<int>(j) + 1));
            gSdkFunctionNames.push_back(names[j]);
            // A missing description is stored as empty text, so that both lists keep the same
            // length and one index serves both.
            gSdkDescriptions.push_back(j < descriptions.size() ? descriptions[j] : Text());
        }
    }
}

int ListSubFolders(Text& folder, TextArray& names, bool withFullPath) {
    // The empty test must come first, as back() needs a character; an empty folder becomes "/".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const TextArray found = RtListFolder(folder, "*", kRtFileAttrFolder);  // in name order
    for (const Text& name : found) {
        if (name.empty() || name[0] == '.')
            continue;
        names.push_back(withFullPath ? folder + name : name);
        ProcessPendingMessages();
    }
    return static_cast<int>(names.size());
}

int AllTextsBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                    TextArray& pieces, bool caseSensitive, int maxLength, std::string_view prefix,
                    std::string_view suffix, bool keepMarks, int start) {
    pieces.clear();
    if (startMark.empty() || endMark.empty())
        return 0;
    const bool ignoreCase = !caseSensitive;
    const int startLength = RtTextLength(startMark);
    int pos = start < 1 ? 1 : start;
    for (;;) {
        const int s = RtFindText(text, startMark, pos, ignoreCase);
        if (s == -1)
            break;
        const int p = s + startLength;
        const int e = RtFindText(text, endMark, p, ignoreCase);
        // A start mark without an end mark after it stops the whole search; the pieces found so
        // far stay.
        if (e == -1)
            break;
        const Text piece = RtTrim(RtMidText(text, p, e - p));
        if (piece.empty()) {
            pos = p;
        } else {
            // The limit is exclusive and measures the trimmed piece before prefix, marks and
            // suffix are joined: with 5, at most length 4 is kept.
            if (maxLength <= 0 || RtTextLength(piece) < maxLength) {
                Text kept(prefix);
                if (keepMarks)
                    kept += startMark;
                kept += piece;
                if (keepMarks)
                    kept += endMark;
                kept += suffix;
                pieces.push_back(std::move(kept));
            }
            // Resuming at the end mark, not behind it, lets one mark close a piece and open the
            // next: with "|" as both marks, "|a|b|" gives "a" and "b".
            pos = e;
        }
        ProcessPendingMessages();
    }
    return static_cast<int>(pieces.size());
}
