// VbLexer: the editors' colouring. It gives a document the styles of the
// component's Visual Basic lexer (SCLEX_VB) and, unlike that lexer, also
// matches keywords that begin with a byte of 0x80 or more, so that Chinese
// command names get the keyword style.
//
// The component's lexer compares a word's first byte as a signed char against
// an unsigned one, so no keyword that starts with a non-ASCII byte ever
// matches. Everything else is kept as that lexer does it, quirks included:
// every non-ASCII character is a word character (full-width punctuation
// too), a quote ' starts a comment, "rem" comments out the rest of its line
// (and, when a pass lexes on from there, the next line), a word is compared
// by its first 99 bytes with its ASCII letters lowered, and a keyword
// beginning with '^' matches every word it begins.
//
// Documents are UTF-8 (code page 65001) or single-byte: a byte of 0x80 or
// more is always part of a word, so keywords compare byte for byte with only
// the ASCII letters of the word lowered. GBK keywords lowered with RtToLower
// and converted to UTF-8 therefore match whatever case the word's ASCII
// letters have; a GBK trail byte is never folded because UTF-8 has none.
//
// VbStyleRange is the lexer as a plain routine. VbLexer hooks it to one
// editor window: container lexing, one SCN_STYLENEEDED handler that styles
// exactly the range the component asks for (from the start of the first
// unstyled line to the position asked), as the component does for its own
// lexers. Fold levels are not set: the environment's update handler owns them.
//
// Threads: VbLexer lives and runs on the user-interface thread. VbKeywords
// and VbStyleRange keep no global state; a VbKeywords object may be read by
// several threads while none changes it.
#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CodeEditor;
class QsciScintillaBase;

// Styles of the Visual Basic lexer (SCE_B_*).
enum VbStyle : std::uint8_t {
    kVbDefault = 0,
    kVbComment = 1,
    kVbNumber = 2,
    kVbKeyword = 3,
    kVbString = 4,
    kVbPreprocessor = 5,
    kVbOperator = 6,
    kVbIdentifier = 7,
    kVbDate = 8,
    kVbStringEol = 9,
    kVbKeyword2 = 10,
    kVbKeyword3 = 11,
    kVbKeyword4 = 12,
    // A '#' that may still be a file number ("#1"); left in place only where a
    // pass ends inside one.
    kVbFileNumber = 100,
};

constexpr int kVbKeywordSets = 4;

// The four keyword sets; set n gives kVbKeyword, kVbKeyword2, ... Words are
// compared byte for byte (callers lower their ASCII letters).
class VbKeywords {
  public:
    VbKeywords() = default;
    VbKeywords(const VbKeywords&) = delete;  // the word views point into its own storage
    VbKeywords& operator=(const VbKeywords&) = delete;
    VbKeywords(VbKeywords&&) = default;
    VbKeywords& operator=(VbKeywords&&) = default;

    // Replaces set `set` (0 to 3; others are ignored) by the words of `words`:
    // pieces between blanks, tabs, CR and LF, up to the first zero byte.
    void Set(int set, std::string_view words);
    // The style of a word of the text, lowered: a keyword style, or 0.
    int StyleOf(std::string_view word) const;

  private:
    struct WordSet {
        std::vector<std::string> storage;
        std::unordered_set<std::string_view> exact;
        std::vector<std::string_view> prefixes;  // words given as "^prefix", without the '^'
        bool any = false;
    };
    std::array<WordSet, kVbKeywordSets> sets_;
};

// Styles one pass of the lexer over `length` bytes of a document from a line
// start. `text` holds the document from that line start on: all of it to the
// document's end, or at least length + 2 bytes (the lexer looks that far
// ahead). `endsDocument` says whether text ends where the document does.
// `initStyle` is the style of the byte before the line start (0 at the start
// of the document). Writes one style per byte to styles[0 .. length - 1].
void VbStyleRange(const VbKeywords& keywords, std::string_view text, bool endsDocument, std::size_t length,
                  int initStyle, std::uint8_t* styles);

class VbLexer : public QObject {
    Q_OBJECT

  public:
    // Colours the editor with a VbLexer from now on, and answers it: switches
    // the component to container lexing (call it after CodeEditor::SetLexer)
    // and restyles the whole document lazily. An editor that has one keeps
    // it. The lexer belongs to the editor window and goes with it; nullptr
    // before CodeEditor::Create.
    static VbLexer* Attach(CodeEditor& editor);

    // Keyword set `set` (0 to 3) as CodeEditor::SetKeyWords takes it: a GBK
    // text, converted to UTF-8 while the editor is in UTF-8 mode. Restyles the
    // whole document lazily.
    void SetKeyWords(int set, std::string_view words);

    const VbKeywords& Keywords() const { return keywords_; }

  private:
    explicit VbLexer(QsciScintillaBase* editor);
    void OnStyleNeeded(int position);
    void RestyleAll();

    QPointer<QsciScintillaBase> editor_;
    VbKeywords keywords_;
    std::vector<std::uint8_t> styles_;
};
