// The translator from Chinese-keyword code to PHP.
//
// TranslateToPhp converts the editor's UTF-8 text to GBK and runs a fixed
// sequence of passes over it: quoted literals are set aside, command names are
// replaced by the English names their libraries give them (a name directly
// between two equal quotes stays), statement lines get their ";", SDK
// references become include lines (their folders are collected), and
// full-width punctuation outside quoted literals becomes ASCII. A quoted
// literal ends at the next quote of its kind on its line; a backslash inside
// takes the next character with it, as in PHP. The result is GBK; the output
// encoding only chooses the entry file of one-argument SDK references.
//
// Thread rules: any thread may translate at any time, several at once (the
// build on the user-interface thread, the PHP preview on its worker). A
// translation only reads the catalogue (Catalogue.h), which does not change
// after start-up, and the library files. It keeps two things between calls,
// both per catalogue and shared by all threads as immutable objects swapped
// under a lock: the name matcher, and the English names resolved so far, each
// with the identity of the library reading it came from, so that a later
// translation reuses an answer only while its library file is unchanged.
#pragma once

#include "RtText.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class NameMatcher;
class CatalogueSnapshot;

enum class OutputEncoding { Gbk, Utf8 };

// SDK folders referenced by one translation, in the order of the references,
// repeats kept: program folder + "/zav/SDK/" + SDK name.
using SdkExportList = TextArray;

struct PhpTranslation {
    Text php;  // GBK
    SdkExportList sdkFolders;
};

// Never fails; an empty source gives an empty text and an empty list.
PhpTranslation TranslateToPhp(std::string_view sourceUtf8, OutputEncoding encoding);

// The text split at CR LF with piece j (1-based) replaced by line, joined
// again with CR LF between the pieces and none after the last; the text
// unchanged when j is not a piece number.
Text SetLine(std::string_view text, int j, std::string_view line);

// The passes one by one, for tests and benchmarks. All take and give GBK.
namespace translator {

// Byte ranges [first, second) of the non-empty contents of quoted literals:
// a double or single quote, characters up to the next quote of its kind on
// the same line (a backslash escapes the next character), that quote.
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
Spans FindLiteralContents(std::string_view text);

// Replaces the command names outside the literal contents; englishNameFor
// gives the English name of a name as written ("" removes it).
class NameSource {
  public:
    virtual ~NameSource() = default;
    virtual Text EnglishNameFor(std::string_view name) = 0;
};
Text ReplaceNames(std::string_view text, const Spans& literals, const NameMatcher& matcher,
                  NameSource& names);
// The same with the English names of the catalogue's libraries, as
// TranslateGbk runs it: each library used is checked once per call, and
// answers of earlier calls are reused while their library is unchanged.
Text ReplaceCatalogueNames(std::string_view text, const Spans& literals,
                           const std::shared_ptr<const NameMatcher>& matcher);

// The statement-end pass: each line (a piece between CR LF pairs) whose code
// does not end in "{", "}", ";", ">" or "_" gets a ";" after its code, unless
// the next line with code (blank lines and lines of comments skipped) begins
// with "{", or the statement goes on: the line's code ends inside an open
// "(" or "[", after a comma or a binary operator, or the next line with code
// begins with "->", "?->", ".", "&&", "||", "?" or ":". Comment marks and
// brackets inside quoted literals count for nothing; a full-width quote
// opens a literal as the double quote the punctuation pass makes of it.
Text AddStatementEnds(std::string_view text);

// The SDK pass; appends to folders.
Text ExpandSdkReferences(std::string_view text, OutputEncoding encoding, std::string_view programFolder,
                         SdkExportList& folders);

// The full-width punctuation pass; the contents of literals in ASCII quotes
// stay. A full-width quote opens a literal as the double quote it becomes, so
// a single quote inside it opens none; it ends at a double quote or a
// full-width quote of its own kind, and the full-width quotes of the other
// kind inside it stay (“他说：‘好’” keeps its ‘’).
Text NormalisePunctuation(std::string_view text);

// The matcher for the catalogue as it stands (built when the catalogue changed).
std::shared_ptr<const NameMatcher> CurrentMatcher();

// Every pass after the conversion to GBK, with the names of the catalogue.
PhpTranslation TranslateGbk(std::string_view gbk, OutputEncoding encoding);

}  // namespace translator
