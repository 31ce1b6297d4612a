// CodeEditor: text, selection and search methods, the text getters and the
// other irregular methods of the member list.
#include "CodeEditor.h"

#include "EditorUiThread.h"
#include "Encoding.h"

#include <Qsci/qsciscintillabase.h>

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <new>
#include <string>

namespace {

// The pointer's bits as a long, the form in which Num takes an address; this needs a long as wide
// as a pointer. The memory must stay alive until the message has been answered.
long AddressOf(const void* p) {
    return static_cast<long>(reinterpret_cast<std::intptr_t>(p));
}

// Bytes without a zero are taken whole; otherwise the first zero ends the text even if more
// follows. The bytes are not converted.
Text UpToZero(const Bytes& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return Text(bytes.begin(), end);
}

// A copy of the bytes, zero-padded to at least `size` bytes and followed by a
// zero byte, so the component never reads past what it was given.
Bytes Padded(const Bytes& bytes, long size) {
    // size is a minimum, so longer input is never cut: 3 bytes with size 5 become 5 bytes plus the
    // final zero, and 8 bytes with size 5 become 9. A size of 0 or less only adds the final zero.
    Bytes copy = bytes;
    if (size > 0 && copy.size() < static_cast<std::size_t>(size)) {
        copy.resize(static_cast<std::size_t>(size), 0);
    }
    copy.push_back(0);
    return copy;
}

}  // namespace

// ---------------------------------------------------------------- helpers

Bytes CodeEditor::FetchBytes(unsigned message, std::uintptr_t a) {
    const long n = Num(message, static_cast<long>(a), 0);
    if (n <= 0) {
        return {};
    }
    try {
        // The spare byte leaves room for a terminating zero that the answered length does not
        // count. Cutting back to n then leaves just what was announced; where the length does
        // count the zero, FetchText drops it.
        Bytes buffer(static_cast<std::size_t>(n) + 1, 0);
        Ptr(message, static_cast<long>(a), buffer.data());
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    } catch (const std::bad_alloc&) {
        // A length too large to allocate becomes an empty answer, so callers cannot tell it from
        // an empty text.
        return {};
    }
}

Text CodeEditor::FetchText(unsigned message, std::uintptr_t a) {
    return UpToZero(FetchBytes(message, a));
}

Bytes CodeEditor::EditorBytes(std::string_view text, int* contentLength) {
    Bytes bytes;
    // Without an argument SetUtf8Mode only asks for the mode. The text setters convert by the mode
    // at the time of the call, so the mode has to be chosen before text is sent.
    if (SetUtf8Mode()) {
        // contentLength leaves out the terminators: a two-byte GBK character that takes three
        // bytes in UTF-8 gives a buffer of 5 and a length of 3. The size test keeps the unsigned
        // subtraction from wrapping round on a shorter result.
        bytes = AnsiToUtf8(text);  // ends in two zero bytes
        *contentLength = static_cast<int>(bytes.size() >= 2 ? bytes.size() - 2 : 0);
    } else {
        bytes.assign(text.begin(), text.end());
        *contentLength = static_cast<int>(bytes.size());
        bytes.push_back(0);
    }
    return bytes;
}

// ---------------------------------------------------------------- modes

bool CodeEditor::SetUtf8Mode(std::optional<bool> flag) {
    // 65001 is the UTF-8 code page and 0 the single-byte mode. A call that sets the mode answers
    // false whichever mode was set, so the result means something only for a query. Setting the
    // mode does not convert text already in the document.
    return RunOnUiThread([&]() -> bool {
        if (!flag) {
            return Num(2137) == 65001;
        }
        Num(2037, *flag ? 65001 : 0);
        return false;
    });
}

bool CodeEditor::SetReadOnly(std::optional<bool> flag) {
    return RunOnUiThread([&]() -> bool {
        // Works as SetUtf8Mode does: no flag asks for the state, a flag sets it and answers false.
        if (!flag) {
            return Num(2140) != 0;
        }
        Num(2171, *flag ? 1 : 0);
        return false;
    });
}

// ---------------------------------------------------------------- lexer

Text CodeEditor::GetLexerLanguage() {
    return RunOnUiThread([&]() { return FetchText(4012, 0); });
}

void CodeEditor::SetProperty(std::string_view key, std::string_view value) {
    RunOnUiThread([&]() {
        if (data.editorWindow) {
            // A string_view need not end in a zero byte, which the component relies on, so both
            // texts are copied first.
            const std::string k(key), v(value);
            data.editorWindow->SendScintilla(4004, k.c_str(), v.c_str());
        }
    });
}

Text CodeEditor::GetProperty(std::string_view key) {
    return RunOnUiThread([&]() {
        const std::string k(key);
        // FetchBytes sends the key's address twice, once for the length and once for the value, so
        // this copy has to live until FetchText returns.
        return FetchText(4008, reinterpret_cast<std::uintptr_t>(k.c_str()));
    });
}

int CodeEditor::GetPropertyInt(std::string_view key, int defaultValue) {
    return RunOnUiThread([&]() {
        const std::string k(key);
        // The component answers defaultValue for a property that is not set. Without an editor
        // window the answer is 0, not defaultValue.
        return static_cast<int>(Num(4010, AddressOf(k.c_str()), defaultValue));
    });
}

// Differs from GetProperty in that references of the form $(name) inside the value are replaced by
// the values of those properties.
Text CodeEditor::GetPropertyExpanded(std::string_view key) {
    return RunOnUiThread([&]() {
        const std::string k(key);
        return FetchText(4009, reinterpret_cast<std::uintptr_t>(k.c_str()));
    });
}

Text CodeEditor::PropertyNames() {
    return RunOnUiThread([&]() { return FetchText(4014, 0); });
}

int CodeEditor::PropertyType(std::string_view name) {
    return RunOnUiThread([&]() {
        const std::string k(name);
        return static_cast<int>(Num(4015, AddressOf(k.c_str()), 0));
    });
}

Text CodeEditor::DescribeProperty(std::string_view name) {
    return RunOnUiThread([&]() {
        const std::string k(name);
        return FetchText(4016, reinterpret_cast<std::uintptr_t>(k.c_str()));
    });
}

Text CodeEditor::DescribeKeyWordSets() {
    return RunOnUiThread([&]() { return FetchText(4017, 0); });
}

void CodeEditor::SetKeyWords(int set, std::string_view words) {
    RunOnUiThread([&]() {
        Bytes sent;
        // The lexer compares these words with the document's bytes, so they go out in the
        // document's encoding. A list sent before a change of mode stays in the old encoding and
        // has to be sent again.
        if (SetUtf8Mode()) {
            sent = AnsiToUtf8(words);
        } else {
            sent.assign(words.begin(), words.end());
            sent.push_back(0);
        }
        Ptr(4005, set, sent.data());
    });
}

// ---------------------------------------------------------------- styling

void CodeEditor::SetStyleBits(int bits) {
    // Out-of-range values are moved to the nearest limit: 0 becomes 1 and 9 becomes 7.
    RunOnUiThread([&]() { Num(2090, std::clamp(bits, 1, 7)); });
}

void CodeEditor::SetStyling(int style, int length) {
    // The message takes the length first and the style second, the reverse of this method's order.
    RunOnUiThread([&]() { Num(2033, length, style); });
}

void CodeEditor::SetStylingEx(int length, const Bytes& styles) {
    RunOnUiThread([&]() {
        // Missing style bytes become style 0: with length 5 and three bytes given, the last two
        // positions get style 0.
        const Bytes sent = Padded(styles, length);
        Ptr(2073, length, sent.data());
    });
}

Text CodeEditor::StyleGetFont(int style) {
    return RunOnUiThread(
        [&]() { return FetchText(2486, static_cast<std::uintptr_t>(static_cast<long>(style))); });
}

bool CodeEditor::IndicatorValueAt(int indicator, int position) {
    // An indicator can hold any number at a position; only whether it is non-zero is passed on.
    return RunOnUiThread([&]() { return Num(2507, indicator, position) != 0; });
}

int CodeEditor::TextWidth(int style, std::string_view text) {
    return RunOnUiThread([&]() {
        const std::string t(text);
        return static_cast<int>(Ptr(2276, style, t.c_str()));
    });
}

// ---------------------------------------------------------------- text in

// A whole new document: its undo history and its save point start with it,
// so that undo never brings back the text it replaced.
void CodeEditor::SetText(std::string_view text) {
    RunOnUiThread([&]() {
        int length = 0;
        const Bytes bytes = EditorBytes(text, &length);
        // This message takes no length and reads up to the first zero byte, so a text with a zero
        // inside ends there.
        Ptr(2181, 0, bytes.data());
        // These two messages must follow the replacement. It is itself an undoable change that
        // leaves the save point, so sending them earlier would let undo bring the old text back
        // and show the new document as modified.
        Num(2175);  // SCI_EMPTYUNDOBUFFER
        Num(2014);  // SCI_SETSAVEPOINT
    });
}

// length counts bytes as they are sent, after any conversion. A two-byte GBK character that takes
// three bytes in UTF-8 is sent whole by a length of 3, or by 0, which stands for the entire text.
void CodeEditor::AddText(std::string_view text, int length) {
    RunOnUiThread([&]() {
        int count = 0;
        const Bytes bytes = EditorBytes(text, &count);
        // A length beyond the bytes at hand would make the component read
        // past them.
        const int sent = (length <= 0 || length > static_cast<int>(bytes.size())) ? count : length;
        Ptr(2001, sent, bytes.data());
    });
}

void CodeEditor::InsertText(std::string_view text, int position) {
    RunOnUiThread([&]() {
        int count = 0;
        const Bytes bytes = EditorBytes(text, &count);
        // A position of 0 or less stands for the caret, whose position message 2008 answers. So 0
        // means the start of the document only when the caret is there.
        const long at = position <= 0 ? Num(2008) : position;
        Ptr(2003, at, bytes.data());
    });
}

void CodeEditor::AppendText(std::string_view text, int length) {
    RunOnUiThread([&]() {
        int count = 0;
        const Bytes bytes = EditorBytes(text, &count);
        // As in AddText, a length of 0 or less, or one beyond the buffer, means the whole text.
        const int sent = (length <= 0 || length > static_cast<int>(bytes.size())) ? count : length;
        Ptr(2282, sent, bytes.data());
    });
}

void CodeEditor::AddStyledText(const Bytes& cells, int length) {
    RunOnUiThread([&]() {
        // Cells are pairs of a character byte and a style byte, and length counts both: three
        // single-byte characters need 6. Unlike in AddText, a length of 0 or less sends nothing.
        const int sent = std::clamp(length, 0, static_cast<int>(cells.size()));
        const Bytes copy = Padded(cells, 0);
        Ptr(2002, sent, copy.data());
    });
}

void CodeEditor::CopyText(std::string_view text, int length) {
    RunOnUiThread([&]() {
        const std::string t(text);
        // The text goes to the clipboard without touching the document. A length of 0 or less
        // copies no bytes, and one beyond the text is cut to its size.
        const int sent = std::clamp(length, 0, static_cast<int>(t.size()));
        Ptr(2420, sent, t.c_str());
    });
}

// ---------------------------------------------------------------- text out

Text CodeEditor::GetText(int length) {
    return RunOnUiThread([&]() -> Text {
        if (length <= 0 || !data.editorWindow) {
            return Text();
        }
        // The component copies at most the whole document: a larger buffer
        // would only hold zeros.
        const long size = std::min<long>(length, Num(2006) + 1);
        Bytes buffer(static_cast<std::size_t>(size) + 1, 0);
        // size counts the terminating zero. In a 10-byte document, a length of 5 gives 4 bytes,
        // and 11 or more gives all 10.
        Ptr(2182, size, buffer.data());
        return UpToZero(buffer);
    });
}

Bytes CodeEditor::GetTextBytes(int length) {
    return RunOnUiThread([&]() -> Bytes {
        if (length <= 0 || !data.editorWindow) {
            return Bytes();
        }
        try {
            // The buffer is not limited to the document, so a successful answer has exactly length
            // bytes: 20 asked of a 10-byte document gives its 10 bytes and then zeros. Zero bytes
            // inside the text are kept, which GetText cannot do.
            Bytes buffer(static_cast<std::size_t>(length) + 1, 0);
            Ptr(2182, length, buffer.data());
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        } catch (const std::bad_alloc&) {
            return Bytes();
        }
    });
}

int CodeEditor::GetTextLength() {
    // The added one is room for the terminating zero, so this answer passed to GetText fetches the
    // whole document. An empty document answers 1, and so does a missing editor window.
    return RunOnUiThread([&]() { return static_cast<int>(Num(2183)) + 1; });
}

Text CodeEditor::GetTextRange(int start, int end) {
    return RunOnUiThread([&]() -> Text {
        const long length = Num(2006);
        // An end of 0 or less means the end of the document, so (0, 0) asks for the whole text and
        // not for an empty range.
        const long last = end <= 0 ? length : end;
        if (start >= last || !data.editorWindow) {
            return Text();
        }
        if (start < 0 || last > length) {
            return Text();  // the component copies nothing for a range outside the text
        }
        // One byte per position and a zero after them: positions 2 to 6 need 4 + 1 = 5 bytes. The
        // record below only points at this buffer, so both must outlive the message.
        Bytes buffer(static_cast<std::size_t>(last - start) + 1, 0);
        EditorTextRange range;
        range.chrg.cpMin = start;
        range.chrg.cpMax = last;
        range.lpstrText = reinterpret_cast<char*>(buffer.data());
        Ptr(2162, 0, &range);
        return Utf8ToAnsi(buffer);
    });
}

Bytes CodeEditor::GetStyledText(int start, int end) {
    return RunOnUiThread([&]() -> Bytes {
        const long length = Num(2006);
        const long last = end <= 0 ? length : end;
        if (start >= last || !data.editorWindow) {
            return Bytes();
        }
        try {
            // Each position yields a character byte and a style byte, and two zeros end the list:
            // positions 2 to 6 give 2 * 4 + 2 = 10 bytes. The zeros stay in the answer, so handing
            // it to AddStyledText with its full size would add one more cell; here 8 is the length
            // of the real cells.
            Bytes buffer(2 * static_cast<std::size_t>(last - start) + 2, 0);
            EditorTextRange range;
            range.chrg.cpMin = start;
            range.chrg.cpMax = last;
            range.lpstrText = reinterpret_cast<char*>(buffer.data());
            Ptr(2015, 0, &range);
            return buffer;
        } catch (const std::bad_alloc&) {
            return Bytes();
        }
    });
}

// The text keeps its line-end characters; the last line of a document has none. Lines count from
// 0.
Text CodeEditor::GetLine(int line) {
    return RunOnUiThread(
        [&]() { return FetchText(2153, static_cast<std::uintptr_t>(static_cast<long>(line))); });
}

Text CodeEditor::GetCurLine() {
    return RunOnUiThread([&]() -> Text {
        // With no buffer the message answers the room it needs. The second call must pass that
        // size as its first argument, which is why FetchText, sending the same first argument both
        // times, does not fit here.
        const long n = Num(2027);
        if (n <= 0) {
            return Text();
        }
        Bytes buffer(static_cast<std::size_t>(n) + 1, 0);
        Ptr(2027, n, buffer.data());
        return UpToZero(buffer);
    });
}

Text CodeEditor::GetSelText() {
    return RunOnUiThread([&]() { return FetchText(2161, 0); });
}

bool CodeEditor::HasSelectedText() {
    // Copies the whole selection to find out, so the cost grows with its size.
    return RunOnUiThread([&]() { return !GetSelText().empty(); });
}

Text CodeEditor::MarginGetText(int line) {
    return RunOnUiThread(
        [&]() { return FetchText(2531, static_cast<std::uintptr_t>(static_cast<long>(line))); });
}

// Uses FetchBytes because 0 is a valid style number; FetchText would cut the list at the first
// one.
Bytes CodeEditor::MarginGetStyles(int line) {
    return RunOnUiThread(
        [&]() { return FetchBytes(2535, static_cast<std::uintptr_t>(static_cast<long>(line))); });
}

void CodeEditor::MarginSetStyles(int line, const Bytes& styles) {
    RunOnUiThread([&]() {
        // One style byte per byte of the margin text.
        const Bytes sent = Padded(styles, Num(2531, line, 0));
        // The padding was measured from the margin text the line has now, so the text has to be
        // set before its styles.
        Ptr(2534, line, sent.data());
    });
}

Text CodeEditor::AnnotationGetText(int line) {
    return RunOnUiThread(
        [&]() { return FetchText(2541, static_cast<std::uintptr_t>(static_cast<long>(line))); });
}

void CodeEditor::AnnotationSetStyles(int line, const Bytes& styles) {
    RunOnUiThread([&]() {
        // Asked without a buffer, 2541 answers the length of the annotation's present text, so
        // that text must be set first. With a 6-byte text and 4 styles given, the last two bytes
        // get style 0.
        const Bytes sent = Padded(styles, Num(2541, line, 0));
        Ptr(2544, line, sent.data());
    });
}

Bytes CodeEditor::AnnotationGetStyles(int line) {
    return RunOnUiThread(
        [&]() { return FetchBytes(2545, static_cast<std::uintptr_t>(static_cast<long>(line))); });
}

Text CodeEditor::AutoCGetCurrentText() {
    return RunOnUiThread([&]() { return FetchText(2610, 0); });
}

// ---------------------------------------------------------------- selection and search

void CodeEditor::GetSelection(int* start, int* end) {
    // Either pointer may be null when that end is not wanted. The caller waits until the work is
    // done, so pointers to its local variables stay valid.
    RunOnUiThread([&]() {
        if (start)
            *start = static_cast<int>(Num(2143));
        if (end)
            *end = static_cast<int>(Num(2145));
    });
}

bool CodeEditor::FindText(int flags, std::string_view text, int start, int end, int* foundStart,
                          int* foundEnd) {
    return RunOnUiThread([&]() -> bool {
        const std::string sought(text);
        EditorTextToFind find;
        // A start greater than end searches backwards from start.
        find.chrg.cpMin = start;
        find.chrg.cpMax = end;
        find.lpstrText = sought.c_str();
        const long answer = Ptr(2150, flags, &find);
        // SCI_GETSTATUS: SC_STATUS_WARN_REGEX when the search gave up.
        constexpr long kRegexGaveUp = 1001;
        // A plain miss also answers below 0; only the status tells the two apart. It is read
        // straight after the search, before another message can change it.
        if (data.editorWindow && answer < 0 && Num(2383) == kRegexGaveUp) {
            Num(2382, 0);  // SCI_SETSTATUS: cleared for the next message
            // -2 in both positions tells the caller that the search gave up, since the method
            // returns false here just as it does when nothing is found.
            find.chrgText.cpMin = -2;
            find.chrgText.cpMax = -2;
        }
        if (foundStart)
            *foundStart = static_cast<int>(find.chrgText.cpMin);
        if (foundEnd)
            *foundEnd = static_cast<int>(find.chrgText.cpMax);
        // Position 0 is a valid match, so the test includes it. Without an editor window the
        // message also answers 0, which would pass for a match at the start of the document; the
        // window test rules that out.
        return data.editorWindow && answer >= 0;
    });
}

int CodeEditor::GetCurrentLine() {
    return RunOnUiThread([&]() { return static_cast<int>(Num(2166, Num(2008))); });
}

int CodeEditor::GetCurrentColumn() {
    // A column is not a byte offset: a tab counts up to the next tab stop, and a multi-byte
    // character counts once.
    return RunOnUiThread([&]() { return static_cast<int>(Num(2129, Num(2008))); });
}

int CodeEditor::WordStartPosition(int position, bool onlyWordCharacters) {
    return RunOnUiThread([&]() { return static_cast<int>(Num(2266, position, onlyWordCharacters ? 1 : 0)); });
}

int CodeEditor::WordEndPosition(int position, bool onlyWordCharacters) {
    return RunOnUiThread([&]() { return static_cast<int>(Num(2267, position, onlyWordCharacters ? 1 : 0)); });
}

bool CodeEditor::IsUndoCollectionOff() {
    // The window test is needed because a missing window answers 0 too, which would read as
    // "collection is off".
    return RunOnUiThread([&]() { return data.editorWindow && Num(2019) == 0; });
}

bool CodeEditor::IsLineHidden(int line) {
    // The message asks whether the line is visible, so the answer is turned round; without the
    // window test every line of a missing editor would count as hidden.
    return RunOnUiThread([&]() { return data.editorWindow && Num(2228, line, 0) == 0; });
}

// ---------------------------------------------------------------- colours and flags

void CodeEditor::SetFoldMarginColour(bool useSetting, int colour) {
    RunOnUiThread([&]() { Num(2290, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetFoldMarginHiColour(bool useSetting, int colour) {
    RunOnUiThread([&]() { Num(2291, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetWhitespaceFore(int colour, bool useSetting) {
    // The message wants the flag first and the colour second, the reverse of this method's order.
    // The same holds for the three methods that follow.
    RunOnUiThread([&]() { Num(2084, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetWhitespaceBack(int colour, bool useSetting) {
    RunOnUiThread([&]() { Num(2085, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetHotspotActiveFore(int colour, bool useSetting) {
    RunOnUiThread([&]() { Num(2410, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetHotspotActiveBack(int colour, bool useSetting) {
    RunOnUiThread([&]() { Num(2411, useSetting ? 1 : 0, colour); });
}

void CodeEditor::SetSelFore(int colour, bool useDefault) {
    // The message's flag means "use this colour", the opposite of useDefault, so it is inverted
    // here and in SetSelBack. Copying the pattern of SetWhitespaceFore would swap the two cases.
    RunOnUiThread([&]() { Num(2067, useDefault ? 0 : 1, colour); });
}

void CodeEditor::SetSelBack(int colour, bool useDefault) {
    RunOnUiThread([&]() { Num(2068, useDefault ? 0 : 1, colour); });
}

void CodeEditor::BraceHighlightIndicator(int indicator, bool useSetting) {
    RunOnUiThread([&]() { Num(2498, useSetting ? 1 : 0, indicator); });
}

void CodeEditor::BraceBadLightIndicator(int indicator, bool useSetting) {
    RunOnUiThread([&]() { Num(2499, useSetting ? 1 : 0, indicator); });
}

void CodeEditor::SetCaretPeriod(int milliseconds) {
    // To the component a period of 0 means a caret that does not blink. Here 0 and below become
    // 500 ms, so this method cannot ask for a steady caret.
    RunOnUiThread([&]() { Num(2076, milliseconds <= 0 ? 500 : milliseconds); });
}

void CodeEditor::AutoCSetDelimiter(int character) {
    // Only the low byte is sent: 321 (0x141) becomes 65, the letter A.
    RunOnUiThread([&]() { Num(2106, character & 0xFF); });
}

void CodeEditor::AutoCSetTypeDelimiter(int character) {
    RunOnUiThread([&]() { Num(2286, character & 0xFF); });
}

void CodeEditor::SetScrollBars(int mode) {
    RunOnUiThread([&]() {
        // Bit 0 is the horizontal bar and bit 1 the vertical one: mode 2 hides the first and shows
        // the second. A mode outside 0 to 3 changes neither bar.
        if (mode < 0 || mode > 3) {
            return;
        }
        Num(2130, (mode & 1) ? 1 : 0);
        Num(2280, (mode & 2) ? 1 : 0);
    });
}

int CodeEditor::GetScrollBars() {
    // Rebuilds the mode SetScrollBars takes: with only the vertical bar shown, 0 + 2 * 1 = 2.
    return RunOnUiThread([&]() { return static_cast<int>(Num(2131) + 2 * Num(2281)); });
}

void CodeEditor::SetLineSpacing(int pixels) {
    RunOnUiThread([&]() {
        SetExtraAscent(pixels);
        SetExtraDescent(pixels);
    });
}

// ---------------------------------------------------------------- images

// On this platform the component takes pictures as QPixmap (XPM markers and
// images) and QImage (RGBA) objects rather than raw bytes.
void CodeEditor::SetPixmapImage(unsigned message, int number, const Bytes& image, long* answer) {
    QPixmap pixmap;
    // An empty or unreadable picture sends no message and leaves *answer alone, so callers set it
    // beforehand. A QPixmap belongs to the user-interface thread, so callers enter through
    // RunOnUiThread.
    if (!data.editorWindow || image.empty() ||
        !pixmap.loadFromData(image.data(), static_cast<uint>(image.size()), "XPM")) {
        return;
    }
    const long result = data.editorWindow->SendScintilla(message, static_cast<unsigned long>(number), pixmap);
    if (answer)
        *answer = result;
}

void CodeEditor::SetRgbaImage(unsigned message, int number, const Bytes& image, long* answer) {
    const int w = data.rgbaWidth;
    const int h = data.rgbaHeight;
    // Both sizes start at 0, so an image is dropped until RGBAImageSetWidth and RGBAImageSetHeight
    // have been called. The upper limit bounds the buffer at 4096 * 4096 * 4 bytes, which is 64
    // MB.
    if (!data.editorWindow || w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        return;
    }
    // Four bytes per pixel: a 16 by 16 image needs 1024. Missing bytes become zeros, that is,
    // fully transparent pixels, so QImage never reads beyond the buffer.
    const Bytes pixels = Padded(image, static_cast<long>(w) * h * 4);
    // A QImage built on a buffer only refers to it. The copy owns its pixels and stays valid after
    // the local buffer is gone.
    const QImage picture = QImage(pixels.data(), w, h, w * 4, QImage::Format_RGBA8888).copy();
    const long result =
        data.editorWindow->SendScintilla(message, static_cast<unsigned long>(number), picture);
    if (answer)
        *answer = result;
}

void CodeEditor::MarkerDefinePixmap(int marker, const Bytes& image) {
    RunOnUiThread([&]() { SetPixmapImage(2049, marker, image, nullptr); });
}

void CodeEditor::MarkerDefineRGBAImage(int marker, const Bytes& image) {
    RunOnUiThread([&]() { SetRgbaImage(2626, marker, image, nullptr); });
}

void CodeEditor::RGBAImageSetWidth(int width) {
    RunOnUiThread([&]() {
        // The size is kept here as well because SetRgbaImage builds its QImage from these fields;
        // the message tells the component the same number. It applies to images sent later, not to
        // those already defined.
        data.rgbaWidth = width;
        Num(2624, width);
    });
}

void CodeEditor::RGBAImageSetHeight(int height) {
    RunOnUiThread([&]() {
        data.rgbaHeight = height;
        Num(2625, height);
    });
}

int CodeEditor::RegisterImage(int type, const Bytes& image) {
    return RunOnUiThread([&]() {
        // Stays 0 when the picture is refused before any message is sent; RegisterRGBAImage does
        // the same.
        long answer = 0;
        SetPixmapImage(2405, type, image, &answer);
        return static_cast<int>(answer);
    });
}

int CodeEditor::RegisterRGBAImage(int type, const Bytes& image) {
    return RunOnUiThread([&]() {
        long answer = 0;
        SetRgbaImage(2627, type, image, &answer);
        return static_cast<int>(answer);
    });
}

// ---------------------------------------------------------------- printing

int CodeEditor::FormatRange(EditorRangeToFormat& range) {
    return RunOnUiThread([&]() -> int {
        if (range.hdc == nullptr || range.hdcTarget == nullptr) {
            return 0;  // nothing to draw on
        }
        // The message works on a copy, and the whole record is then handed back, so whatever the
        // component changed in it reaches the caller.
        EditorRangeToFormat record = range;
        // The 1 asks for drawing, not just measuring. The answer is the position where the next
        // page starts, so a caller prints page by page by starting the next range there.
        const long answer = Ptr(2151, 1, &record);
        range = record;
        return static_cast<int>(answer);
    });
}
