// Code completion by pinyin initials.
//
// gCompletionIndex holds one line per completion word: the word's key
// (PinyinKey), "★", the word, CR LF. While the user types in the main
// editor, the word before the caret is looked up by its key and the words
// found are offered in the list 列表框_智能提示 under the caret; Enter, Space
// or a double click puts the chosen word in place of the typed one. The same
// character handler carries the previous line's indentation onto a new line.
//
// User-interface thread only (the index routines are pure).
#pragma once

#include "RtText.h"

#include <cstdint>
#include <vector>

// The command names joined by single blanks (catalogue order; an empty
// first name adds no blank), the English names likewise, and with withSdk
// the SDK function names appended to the Chinese text, each after a blank.
struct CompletionJoin {
    Text chinese;
    Text english;
};
CompletionJoin JoinCompletionNames(bool withSdk);
// The word list of a mode: the joined text split at blanks (empty pieces
// count). Chinese: command names, then SDK functions; English: English names.
TextArray CompletionWords(bool english);

// The search key of a text: each double-byte character becomes the first
// letter of its pinyin (nothing without one), other bytes stay; ASCII
// letters lower-cased.
Text PinyinKey(std::string_view text);
// The index lines of the words, in order.
Text CompletionIndexOf(const TextArray& words);
// The captions the list shows for a key: the word (with its line's CR) of
// every index line whose key has the typed key at its start or right after a
// character that is not a letter, digit or underscore, in index order.
std::vector<Text> FindCompletions(std::string_view key, std::string_view index);

// Number of editor (UTF-8) positions a GBK text takes: 1.5 per byte of 0x80
// or more of a double-byte character, 3 for the one-byte characters 0x80 ("€")
// and 0xFF, 1 per other byte, truncated.
int Utf8WidthOfGbk(std::string_view text);

void UseChineseCompletion();
void UseEnglishCompletion();

// Editor events of gMainEditor; both answer 0 (the editor handles the key too).
// ch is the typed character's GBK code, a double-byte character whole.
std::intptr_t OnEditorCharTyped(int ch);
std::intptr_t OnEditorKeyDown(int key, std::intptr_t lParam);
void AutoIndentOnEnter(std::string_view typed);
void SetLineIndentKeepSelection(int line, int indent);
// Fills the list with the words for the key of `word`; word becomes its key.
// An empty key offers nothing.
void FillCompletionList(Text& word, std::string_view index);

// Key-down in the list (a virtual-key code): true when consumed.
bool OnCompletionListKeyDown(int key);
// A row of the list chosen with the mouse.
void AcceptCompletion();
