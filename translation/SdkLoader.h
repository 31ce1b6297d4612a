// The SDK loader: the function lists ("SDK函数.txt") of the SDK folders under
// the program's "zav/SDK/" read into gSdkFunctionNames and gSdkDescriptions and
// into an SDK branch of the command tree, and the two text routines it uses.
//
// LoadSdk runs once at start-up, right after LoadLibraries, on the
// user-interface thread; it takes the window and the tree from its caller (the
// window may be null). The lists are read only afterwards. ListSubFolders and
// AllTextsBetween keep no state and may run on any thread.
#pragma once

#include "RtText.h"

#include <string_view>

class QWidget;
class RtTreeBox;

// The SDK root item's text (GBK): "ZAV组件模块".
const Text& SdkRootName();
// The function list file of an SDK folder (GBK): "SDK函数.txt".
const Text& SdkFunctionListName();

// Empties gSdkFunctionNames and gSdkDescriptions and fills them, and adds the
// SDK root (value -100, added even without SDKs), one item per SDK (image 1,
// value 0) and one per function (image 2, value -100 - its position in its
// SDK's list). SDKs come in name order; a folder whose name begins with "."
// or that has no function list is passed over. The tree is not cleared.
void LoadSdk(QWidget* window, RtTreeBox& tree);
// The same from another SDK base folder (tests).
void LoadSdkFrom(std::string_view sdkFolder, QWidget* window, RtTreeBox& tree);

// Appends to names the sub-folders of folder whose names do not begin with
// ".", sorted by name, each the name alone or, with withFullPath, folder +
// name. Appends "/" to the caller's folder text when it does not end in one.
// Returns the number of elements of names.
int ListSubFolders(Text& folder, TextArray& names, bool withFullPath);

// Replaces pieces by every text between a start mark and the next end mark,
// in order, trimmed at both ends, empty ones dropped; returns their number.
// After a kept piece the search for the next start mark begins at its end
// mark, after an empty one right after its start mark, so a start mark that
// occurs again before the end mark belongs to the piece. Options: compare
// the marks exactly (default: ASCII letters without case); keep only pieces
// shorter than maxLength (0: no limit); join prefix and suffix to each kept
// piece; keep the marks on the piece; begin the search at start (1-based).
// An empty mark finds nothing.
int AllTextsBetween(std::string_view text, std::string_view startMark, std::string_view endMark,
                    TextArray& pieces, bool caseSensitive = false, int maxLength = 0,
                    std::string_view prefix = {}, std::string_view suffix = {}, bool keepMarks = false,
                    int start = 1);
