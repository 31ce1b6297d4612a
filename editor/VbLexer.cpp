// VbLexer: the Visual Basic lexer's styles as a container lexer.
#include "VbLexer.h"

#include "CodeEditor.h"
#include "Encoding.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <array>
#include <cstring>

// ---------------------------------------------------------------- keywords

void VbKeywords::Set(int set, std::string_view words) {
    // A set number outside 0 to kVbKeywordSets - 1 is ignored and leaves all the lists as they
    // were.
    if (set < 0 || set >= kVbKeywordSets) {
        return;
    }
    // The list ends at its first zero byte. Without one, find gives npos and min keeps the full
    // size.
    words = words.substr(0, std::min(words.size(), words.find('\0')));
    WordSet& target = sets_[set];
    // The old views go together with the text they point into, so a second call replaces the list
    // instead of adding to it.
    target = WordSet();
    target.storage.assign(1, std::string(words));  // the views below point into it
    const std::string_view all = target.storage.front();
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 0;
    while (i < all.size()) {
        while (i < all.size() && separator(all[i])) ++i;
        const std::size_t start = i;
        while (i < all.size() && !separator(all[i])) ++i;
        if (i == start) {
            break;
        }
        const std::string_view word = all.substr(start, i - start);
        target.exact.insert(word);
        // A word such as "^end" also matches by prefix, so "endif" takes this set's style. A lone
        // "^" leaves an empty prefix, which matches every word.
        if (word.front() == '^') {
            target.prefixes.push_back(word.substr(1));
        }
        target.any = true;
    }
}

// Sets are tried in ascending order and the first match wins, exact words before prefixes within a
// set. The comparison is case-sensitive and EndWord passes lowered words, so a list entry with an
// ASCII capital never matches. 0 means no keyword.
int VbKeywords::StyleOf(std::string_view word) const {
    static constexpr int kStyles[kVbKeywordSets] = {kVbKeyword, kVbKeyword2, kVbKeyword3, kVbKeyword4};
    for (int set = 0; set < kVbKeywordSets; ++set) {
        const WordSet& s = sets_[set];
        if (!s.any) {
            continue;
        }
        if (s.exact.count(word) != 0) {
            return kStyles[set];
        }
        for (std::string_view prefix : s.prefixes) {
            if (word.substr(0, prefix.size()) == prefix) {
                return kStyles[set];
            }
        }
    }
    return 0;
}

// ---------------------------------------------------------------- lexing

namespace {

// Character classes of the bytes below 0x80; bytes above are word bytes.
enum : std::uint8_t {
    kDigit = 1,
    kWordStart = 2,      // letters and '_'
    kWordChar = 4,       // word starts, digits and '.'
    kNumberChar = 8,     // digits, 'e', 'E', '.', '-', '+'
    kHexLetter = 16,     // a to f in either case
    kOperatorChar = 32,  // what the lexer styles as an operator, '\\' included
    kSpace = 64,         // blank, TAB to CR
    kTypeChar = 128,     // the suffix that gives a Basic name its type
};

// Builds the class table at compile time. A byte may be in several classes: 'e' is word start,
// word, number and hex letter, 2 + 4 + 8 + 16 = 30, while '&' is both operator and type suffix.
// The order of tests in VbStyleRange settles such overlaps.
constexpr std::array<std::uint8_t, 128> MakeClasses() {
    std::array<std::uint8_t, 128> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit | kWordChar | kNumberChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kWordStart | kWordChar;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kWordStart | kWordChar;
    for (int c = 'a'; c <= 'f'; ++c) t[c] |= kHexLetter;
    for (int c = 'A'; c <= 'F'; ++c) t[c] |= kHexLetter;
    t['_'] |= kWordStart | kWordChar;
    t['.'] |= kWordChar | kNumberChar;
    for (char c : {'e', 'E', '-', '+'}) t[static_cast<unsigned char>(c)] |= kNumberChar;
    for (char c : std::string_view("%^&*()-+=|{}[]:;<>,/?!.~\\"))
        t[static_cast<unsigned char>(c)] |= kOperatorChar;
    for (int c = 0x09; c <= 0x0d; ++c) t[c] |= kSpace;
    t[' '] |= kSpace;
    for (char c : {'%', '&', '@', '!', '#', '$'}) t[static_cast<unsigned char>(c)] |= kTypeChar;
    return t;
}
constexpr std::array<std::uint8_t, 128> kClasses = MakeClasses();

bool Is(int c, std::uint8_t cls) {
    // The range test comes first because the table has only 128 entries; higher bytes belong to no
    // class here.
    return c >= 0 && c < 0x80 && (kClasses[c] & cls) != 0;
}
bool IsDigit(int c) {
    return Is(c, kDigit);
}
int LowerAscii(int c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
bool IsSpace(int c) {
    return Is(c, kSpace);
}
bool IsWordChar(int c) {
    // Counting high bytes as word bytes keeps a UTF-8 name in one segment.
    return c >= 0x80 || Is(c, kWordChar);
}
bool IsWordStart(int c) {
    return c >= 0x80 || Is(c, kWordStart);
}
bool IsNumberChar(int c) {
    return Is(c, kNumberChar);
}
bool IsHexLetter(int c) {
    return Is(c, kHexLetter);
}
bool IsTypeChar(int c) {
    return Is(c, kTypeChar);
}
bool IsOperator(int c) {
    return Is(c, kOperatorChar);
}

// One pass over the bytes, with the component's styling rules: a current
// byte and the one after it, a segment that is coloured when the state
// changes, and one extra step at the document's end on a virtual zero byte.
class Pass {
  public:
    // The styles buffer must hold length bytes. The text may run past length, and those extra
    // bytes are only looked at. If the text stops short of the document's end, docLength_ is set
    // out of reach, so no position counts as the end.
    Pass(std::string_view text, bool endsDocument, std::size_t length, int initState, std::uint8_t* styles)
        : text_(reinterpret_cast<const unsigned char*>(text.data())),
          size_(static_cast<std::int64_t>(text.size())),
          docLength_(endsDocument ? size_ : INT64_MAX),
          endPos_(static_cast<std::int64_t>(length)),
          styles_(styles) {
        state = initState;
        if (endsDocument && endPos_ == size_) {
            ++endPos_;  // the virtual byte at the end ends what is open
        }
        ch = At(0);
        chNext = At(1);
        atLineEnd = LineEndAt(0);
    }

    bool More() const { return pos_ < endPos_; }
    // At the end of the range the position stays put and a blank at a line end is reported, so the
    // extra steps that state handlers take cannot run past the styles buffer.
    void Forward() {
        if (pos_ < endPos_) {
            ++pos_;
            ch = chNext;
            chNext = At(pos_ + 1);
            atLineEnd = LineEndAt(pos_);
        } else {
            ch = ' ';
            chNext = ' ';
            atLineEnd = true;
        }
    }
    // Closes the segment before the current byte in the old state's style. Assigning state
    // directly instead restyles the whole open segment, which the lexer uses when it learns late
    // what a token is. Past the virtual byte, 2 is subtracted to skip it: with 5 bytes and
    // position 6, the last byte coloured is 4.
    void SetState(int next) {
        ColourTo(pos_ - (pos_ > docLength_ ? 2 : 1), state);
        state = next;
    }
    void ForwardSetState(int next) {
        Forward();
        SetState(next);
    }
    void Complete() { ColourTo(pos_ - (pos_ > docLength_ ? 2 : 1), state); }

    // The current segment lowered, at most 99 bytes, up to a zero byte.
    std::size_t SegmentLowered(char* s) const {
        // Writes no terminator, so the caller must use the returned count. Longer words are judged
        // by their first 99 bytes.
        std::size_t n = 0;
        for (std::int64_t p = segStart_; p < pos_ && n < 99; ++p) {
            const int c = At(p);
            if (c == 0) {
                break;
            }
            s[n++] = static_cast<char>(LowerAscii(c));
        }
        return n;
    }

    int ch = 0;
    int chNext = 0;
    bool atLineEnd = false;
    int state = 0;

  private:
    // Bytes are read unsigned, as the class tests need values from 0 to 255; beyond the text the
    // result is 0.
    int At(std::int64_t p) const { return p < size_ ? text_[p] : 0; }
    bool LineEndAt(std::int64_t p) const {
        if (p >= docLength_) {
            return true;
        }
        const int c = At(p);
        // In a CR LF pair only the LF is the line end, so a line is not ended twice.
        return c == '\n' || (c == '\r' && At(p + 1) != '\n');
    }
    void ColourTo(std::int64_t last, int style) {
        // An empty segment writes nothing, so SetState may be called twice at one position.
        if (last < segStart_) {
            return;
        }
        std::memset(styles_ + segStart_, static_cast<unsigned char>(style), last - segStart_ + 1);
        segStart_ = last + 1;
    }

    const unsigned char* text_;
    std::int64_t size_;
    std::int64_t docLength_;
    std::int64_t endPos_;
    std::uint8_t* styles_;
    std::int64_t pos_ = 0;
    std::int64_t segStart_ = 0;
};

// The word that ends here, with the type suffix and closing bracket that a
// Basic name may carry: a keyword, a comment ("rem") or a plain identifier.
void EndWord(Pass& sc, const VbKeywords& keywords) {
    bool typed = false;
    // Stepping over the suffix first gives it the word's colour. For "Left$" the segment is
    // "left$" with n = 5, and dropping one byte looks up "left".
    if (IsTypeChar(sc.ch)) {
        sc.Forward();
        typed = true;
    }
    if (sc.ch == ']') {
        sc.Forward();
    }
    char s[100];
    std::size_t n = sc.SegmentLowered(s);
    if (typed && n > 0) {
        --n;
    }
    const std::string_view word(s, n);
    if (word == "rem") {
        // The segment stays open, so "rem" itself is coloured as part of the comment.
        sc.state = kVbComment;
        return;
    }
    if (const int style = keywords.StyleOf(word)) {
        sc.state = style;
    }
    // Closes the word in the keyword or identifier style. The caller's loop then examines the
    // current byte as a possible start of the next token.
    sc.SetState(kVbDefault);
}

}  // namespace

void VbStyleRange(const VbKeywords& keywords, std::string_view text, bool endsDocument, std::size_t length,
                  int initStyle, std::uint8_t* styles) {
    if (length == 0) {
        return;
    }
    length = std::min(length, text.size());
    // Counts the non-blank bytes on the current line. It starts at 0, so the text must begin at
    // the start of a line.
    int visibleChars = 0;
    int fileNumberDigits = 0;
    // Comments, preprocessor lines and unclosed strings end with their line.
    if (initStyle == kVbStringEol || initStyle == kVbComment || initStyle == kVbPreprocessor) {
        initStyle = kVbDefault;
    }
    Pass sc(text, endsDocument, length, initStyle, styles);
    for (; sc.More(); sc.Forward()) {
        switch (sc.state) {
            case kVbOperator:
                // Each operator is a segment of one byte.
                sc.SetState(kVbDefault);
                break;
            case kVbIdentifier:
                // A dot is a word byte, so "obj.Name" is looked up whole as "obj.name".
                if (!IsWordChar(sc.ch)) {
                    EndWord(sc, keywords);
                }
                break;
            case kVbNumber:
                // Signs count as number bytes wherever they stand, so 1e-5 and 1-2 are each one
                // segment.
                if (!IsNumberChar(sc.ch) && !IsHexLetter(sc.ch)) {
                    sc.SetState(kVbDefault);
                }
                break;
            case kVbString:
                if (sc.ch == '"') {
                    if (sc.chNext == '"') {
                        sc.Forward();  // a doubled quote stays in the string
                    } else {
                        if (LowerAscii(sc.chNext) == 'c') {
                            sc.Forward();  // "x"c, a character literal
                        }
                        sc.ForwardSetState(kVbDefault);
                    }
                } else if (sc.atLineEnd) {
                    // The step below moves past the line end, so the reset at the bottom of the
                    // loop would miss it, and a '#' opening the next line would not be taken for a
                    // preprocessor line.
                    visibleChars = 0;
                    // Restyles the string from its opening quote; the line end byte is included.
                    sc.state = kVbStringEol;
                    sc.ForwardSetState(kVbDefault);
                }
                break;
            case kVbComment:
            case kVbPreprocessor:
                if (sc.atLineEnd) {
                    visibleChars = 0;
                    sc.ForwardSetState(kVbDefault);
                }
                break;
            case kVbFileNumber:
                if (IsDigit(sc.ch)) {
                    // Up to three digits may be a file number: "#123," becomes a number, while the
                    // fourth digit of "#1234" makes it a date.
                    if (++fileNumberDigits > 3) {
                        sc.state = kVbDate;
                    }
                } else if (sc.ch == '\r' || sc.ch == '\n' || sc.ch == ',') {
                    sc.state = kVbNumber;  // "#1" of Close #1, Put #1, ...
                    sc.SetState(kVbDefault);
                } else if (sc.ch == '#') {
                    sc.state = kVbDate;
                    sc.ForwardSetState(kVbDefault);
                } else {
                    sc.state = kVbDate;
                }
                if (sc.state != kVbFileNumber) {
                    fileNumberDigits = 0;
                }
                break;
            case kVbDate:
                if (sc.atLineEnd) {
                    visibleChars = 0;
                    sc.state = kVbStringEol;
                    sc.ForwardSetState(kVbDefault);
                } else if (sc.ch == '#') {
                    sc.ForwardSetState(kVbDefault);
                }
                break;
            default:
                break;
        }

        // Deliberately not part of the switch: a handler that has just returned to the default
        // state leaves a byte that may itself open a token, as the '+' in "a+b" does.
        if (sc.state == kVbDefault) {
            if (sc.ch == '\'') {
                sc.SetState(kVbComment);
            } else if (sc.ch == '"') {
                sc.SetState(kVbString);
            } else if (sc.ch == '#') {
                // Alone at the start of a line: a preprocessor line; else a
                // file number or a date literal.
                sc.SetState(visibleChars == 0 ? kVbPreprocessor : kVbFileNumber);
            } else if (sc.ch == '&' && (LowerAscii(sc.chNext) == 'h' || LowerAscii(sc.chNext) == 'o')) {
                sc.SetState(kVbNumber);  // &H1F, &O17
                // Steps onto the 'H' or 'O', and the loop then steps past it. Neither is a number
                // byte, so testing it would end the number at once.
                sc.Forward();
            } else if (IsDigit(sc.ch) || (sc.ch == '.' && IsDigit(sc.chNext))) {
                // A dot before a digit, as in ".5", must be caught here because '.' is also an
                // operator.
                sc.SetState(kVbNumber);
            } else if (IsWordStart(sc.ch) || sc.ch == '[') {
                sc.SetState(kVbIdentifier);
            } else if (IsOperator(sc.ch)) {
                sc.SetState(kVbOperator);
            }
        }

        if (sc.atLineEnd) {
            visibleChars = 0;
        }
        if (!IsSpace(sc.ch)) {
            ++visibleChars;
        }
    }
    // A range may end right behind a word. The byte read ahead shows whether the word is complete;
    // if it goes on, the part in this range keeps the identifier style.
    if (sc.state == kVbIdentifier && !IsWordChar(sc.ch)) {
        EndWord(sc, keywords);
    }
    sc.Complete();
}

// ---------------------------------------------------------------- the hook

VbLexer::VbLexer(QsciScintillaBase* editor) : QObject(editor), editor_(editor) {
    // The editor window is the parent, so Qt deletes the lexer along with it.
    connect(editor, &QsciScintillaBase::SCN_STYLENEEDED, this, &VbLexer::OnStyleNeeded);
}

VbLexer* VbLexer::Attach(CodeEditor& editor) {
    QsciScintillaBase* window = editor.GetEditorHandle();
    if (window == nullptr) {
        return nullptr;
    }
    // A lexer already attached is reused with its keywords; a second one would answer every style
    // request again.
    VbLexer* lexer = window->findChild<VbLexer*>(QString(), Qt::FindDirectChildrenOnly);
    if (lexer == nullptr) {
        lexer = new VbLexer(window);
    }
    // With the container lexer, the component asks for styles through SCN_STYLENEEDED instead of
    // lexing by itself.
    window->SendScintilla(QsciScintillaBase::SCI_SETLEXER,
                          static_cast<unsigned long>(QsciScintillaBase::SCLEX_CONTAINER));
    lexer->RestyleAll();
    return lexer;
}

void VbLexer::SetKeyWords(int set, std::string_view words) {
    if (editor_.isNull()) {
        return;
    }
    // Words are compared byte by byte with the document, so they must be in its encoding; 65001 is
    // the UTF-8 code page. The converted bytes may go out of scope because Set keeps its own copy.
    const bool utf8 = editor_->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE) == 65001;
    if (utf8) {
        const Bytes converted = AnsiToUtf8(words);
        keywords_.Set(set,
                      std::string_view(reinterpret_cast<const char*>(converted.data()), converted.size()));
    } else {
        keywords_.Set(set, words);
    }
    RestyleAll();
}

// Everything counts as unstyled again; the component asks for what it shows.
void VbLexer::RestyleAll() {
    // Moves the end of the styled text back to 0. The editor must still exist: SetKeyWords checks
    // this before calling, and Attach has just used the window.
    editor_->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    editor_->viewport()->update();
}

// Styles from the start of the first unstyled line to the position asked.
void VbLexer::OnStyleNeeded(int position) {
    QsciScintillaBase* e = editor_.data();
    if (e == nullptr) {
        return;
    }
    using B = QsciScintillaBase;
    auto send = [e](unsigned message, long wParam = 0, long lParam = 0) {
        return e->SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    };
    const long docLength = send(B::SCI_GETLENGTH);
    // Going back to the line start lets the pass begin with a correct count of visible characters
    // and whole tokens.
    const long start =
        send(B::SCI_POSITIONFROMLINE, send(B::SCI_LINEFROMPOSITION, send(B::SCI_GETENDSTYLED)));
    const long end = std::clamp<long>(position, start, docLength);
    if (end <= start) {
        return;
    }
    // The byte before start closes the previous line, so its style is the state carried over; at
    // the document's start it is 0.
    const int initStyle = start > 0 ? static_cast<int>(send(B::SCI_GETSTYLEAT, start - 1) & 0xFF) : 0;
    // Two bytes beyond the range are fetched because the pass, on reaching end, reads that byte
    // and the one after it, for instance to tell CR from CR LF.
    const long fetched = std::min(docLength, end + 2) - start;
    // This points into the component's own buffer and must be used before the document changes.
    const char* text = reinterpret_cast<const char*>(send(B::SCI_GETRANGEPOINTER, start, fetched));
    if (text == nullptr) {
        return;
    }
    const auto length = static_cast<std::size_t>(end - start);
    styles_.resize(length);
    VbStyleRange(keywords_, std::string_view(text, static_cast<std::size_t>(fetched)),
                 start + fetched == docLength, length, initStyle, styles_.data());
    // Styling restarts at the line start, which may lie before the old end of styling.
    // SCI_SETSTYLINGEX then advances that end by length, and the next request resumes from there.
    send(B::SCI_STARTSTYLING, start);
    e->SendScintilla(B::SCI_SETSTYLINGEX, static_cast<unsigned long>(length),
                     reinterpret_cast<const char*>(styles_.data()));
}
