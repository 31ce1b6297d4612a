// The editor's message methods: text conversions, getters, patterns, window
// methods and calls from other threads.
#include "EditorTestSupport.h"

#include "Encoding.h"
#include "GbkLiteral.h"

#include <atomic>
#include <thread>

namespace {

TEST_F(EditorFixture, TextRoundTripsInGbkMode) {
    editor.SetUtf8Mode(false);
    // Without an argument the setter works as a getter. Several methods here share this form, such
    // as SetReadOnly, SetSelAlpha and SetBorder.
    EXPECT_FALSE(editor.SetUtf8Mode());
    const Text text = GBK("如果 a=1\r\n中文");
    editor.SetText(text);
    // Outside UTF-8 mode the document holds the GBK bytes as given, so the length equals the
    // source's byte count.
    EXPECT_EQ(editor.GetLength(), static_cast<int>(text.size()));
    EXPECT_EQ(All(), text);
    // The range getter reads UTF-8 in every mode: only ASCII comes back whole.
    EXPECT_EQ(editor.GetTextRange(5, 8), "a=1");
}

TEST_F(EditorFixture, TextRoundTripsInUtf8Mode) {
    editor.SetUtf8Mode(true);
    EXPECT_TRUE(editor.SetUtf8Mode());
    const Text text = GBK("如果 a=1\r\n中文");
    editor.SetText(text);
    const Bytes utf8 = GbkToUtf8(text);  // ends in a zero byte
    // The zero byte counts in the vector's size but not in the document: 6 + 4 + 2 + 6 = 18 bytes
    // of text.
    EXPECT_EQ(editor.GetLength(), static_cast<int>(utf8.size()) - 1);
    EXPECT_EQ(All(), Text(utf8.begin(), utf8.end() - 1));  // the editor's own UTF-8
    EXPECT_EQ(editor.GetTextRange(0), text);               // the one getter that converts
    // GetLine hands back the editor's bytes as they are, so in UTF-8 mode the caller has to
    // convert.
    EXPECT_EQ(Utf8ToGbk(editor.GetLine(1)), GBK("中文"));
}

TEST_F(EditorFixture, GetTextWithTheTextLengthGivesAllAndWithTheLengthAllButTheLastByte) {
    editor.SetText("hello");
    // The text length counts a closing zero, 5 + 1 = 6, and GetText(n) gives at most n - 1 bytes.
    // Passing GetLength() therefore loses the last character.
    EXPECT_EQ(editor.GetTextLength(), 6);
    EXPECT_EQ(editor.GetText(editor.GetTextLength()), "hello");
    EXPECT_EQ(editor.GetText(editor.GetLength()), "hell");
    EXPECT_EQ(editor.GetText(0), "");
    EXPECT_EQ(editor.GetText(-3), "");
    // A count far beyond the text is cut to what there is, while zero and negative counts give an
    // empty text.
    EXPECT_EQ(editor.GetText(1 << 30), "hello");
    // The byte form keeps the size asked for: five bytes of text, then zeros up to 8.
    const Bytes bytes = editor.GetTextBytes(8);
    EXPECT_EQ(bytes, (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0}));
}

TEST_F(EditorFixture, GetTextRangeEdges) {
    editor.SetUtf8Mode(true);
    // In UTF-8 this is 3 + 6 = 9 bytes, with character borders at 3, 6 and 9.
    editor.SetText("abc" + GBK("中文"));
    EXPECT_EQ(editor.GetTextRange(5, 5), "");
    EXPECT_EQ(editor.GetTextRange(7, 5), "");
    EXPECT_EQ(editor.GetTextRange(3), GBK("中文"));
    EXPECT_EQ(editor.GetTextRange(3, 6), GBK("中"));
    // An end past the text, or a negative start, gives nothing at all; the range isn't cut to fit.
    EXPECT_EQ(editor.GetTextRange(1, 1000), "");
    EXPECT_EQ(editor.GetTextRange(-2, 2), "");
}

TEST_F(EditorFixture, StyledTextHoldsCharacterAndStylePairsThenTwoZeros) {
    editor.SetText("ab");
    editor.StartStyling(0, 0x1F);
    editor.SetStyling(5, 2);
    // Two characters give 2 * 2 bytes plus the two closing zeros, 6 in total.
    EXPECT_EQ(editor.GetStyledText(0), (Bytes{'a', 5, 'b', 5, 0, 0}));
    // A reversed range gives no bytes, not even the closing zeros.
    EXPECT_TRUE(editor.GetStyledText(2, 1).empty());
}

TEST_F(EditorFixture, SetStylingTakesTheStyleFirst) {
    editor.SetText(std::string(12, 'x'));
    editor.StartStyling(0, 0x1F);
    // Style 5 for 10 characters, positions 0 to 9. With the arguments swapped, position 9 would
    // stay 0 and position 0 would be 10.
    editor.SetStyling(5, 10);
    EXPECT_EQ(editor.GetStyleAt(0), 5);
    EXPECT_EQ(editor.GetStyleAt(9), 5);
    EXPECT_EQ(editor.GetStyleAt(10), 0);
}

TEST_F(EditorFixture, InsertTextAtPositionZeroInsertsAtTheCaret) {
    editor.SetText("abcd");
    editor.GotoPos(2);
    // Zero is taken as "no position given", so X goes to the caret at 2. A caller who wants the
    // start of the text must move the caret there first.
    editor.InsertText("X", 0);
    EXPECT_EQ(All(), "abXcd");
    editor.InsertText("Y", 1);
    EXPECT_EQ(All(), "aYbXcd");
}

TEST_F(EditorFixture, AddTextInUtf8ModeAddsTheUtf8ByteCount) {
    editor.SetUtf8Mode(true);
    editor.AddText(GBK("中文"));
    EXPECT_EQ(editor.GetLength(), 6);
    EXPECT_EQ(editor.GetTextRange(0), GBK("中文"));
    // The length counts bytes after conversion: 3 is one Chinese character in UTF-8, though it
    // would be one and a half in GBK.
    editor.AddText(GBK("如果"), 3);  // a length in editor bytes: the first character only
    EXPECT_EQ(editor.GetTextRange(0), GBK("中文如"));
    editor.AddText("ab", 1000);  // never reads past the text
    EXPECT_EQ(editor.GetTextRange(0), GBK("中文如") + "ab");
    editor.AppendText("z");
    EXPECT_EQ(editor.GetTextRange(editor.GetLength() - 1), "z");
}

TEST_F(EditorFixture, KeywordsAreConvertedInUtf8Mode) {
    editor.SetUtf8Mode(true);
    editor.SetLexer(8);
    // The keyword must be stored in the same encoding as the document. Left in GBK, it wouldn't
    // match the UTF-8 word, and the style checked below would not be the keyword's.
    editor.SetKeyWords(0, "a" + GBK("中"));
    editor.SetText("a" + GBK("中") + " x");
    // Styles the whole text now, so the style can be read without waiting for a paint.
    editor.Colourise(0, -1);
    EXPECT_EQ(editor.GetStyleAt(0), 3);  // keyword style of the VB lexer
}

TEST_F(EditorFixture, LineGettersAskForTheLengthFirst) {
    // The lines start at positions 0, 5 and 10. That makes 5 to 8 the word "two", and 12 the third
    // line's column 2.
    editor.SetText("one\r\ntwo\r\nlast");
    EXPECT_EQ(editor.GetLine(0), "one\r\n");
    EXPECT_EQ(editor.GetLine(2), "last");
    EXPECT_EQ(editor.GetLine(9), "");
    editor.GotoLine(1);
    EXPECT_EQ(editor.GetCurLine(), "two\r\n");
    editor.SetSel(5, 8);
    EXPECT_EQ(editor.GetSelText(), "two");
    EXPECT_TRUE(editor.HasSelectedText());
    int start = -1, end = -1;
    editor.GetSelection(&start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
    // Either output pointer may be null; the other value is still delivered.
    editor.GetSelection(nullptr, &end);
    editor.SetEmptySelection(12);
    EXPECT_FALSE(editor.HasSelectedText());
    EXPECT_EQ(editor.GetCurrentLine(), 2);
    EXPECT_EQ(editor.GetCurrentColumn(), 2);
    editor.StyleSetFont(3, "Monospace");
    EXPECT_EQ(editor.StyleGetFont(3), "Monospace");
}

TEST_F(EditorFixture, FindTextReportsTheFoundRange) {
    editor.SetText("abc abc");
    int s = -1, e = -1;
    // Starting at 1 skips the match at 0, so the one at 4 to 7 is found.
    EXPECT_TRUE(editor.FindText(0, "abc", 1, 7, &s, &e));
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 7);
    // A start greater than the end turns the search round; from 7 the first match met is again the
    // one at 4.
    EXPECT_TRUE(editor.FindText(0, "abc", 7, 0, &s, &e));  // backwards
    EXPECT_EQ(s, 4);
    // Preset to -1 so that the zeros below must have been written by the failed search.
    s = e = -1;
    EXPECT_FALSE(editor.FindText(0, "zz", 0, 7, &s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
}

// The component's regular expressions give up on a pattern whose
// backtracking explodes; the search says so instead of "not found", and the
// next search is not affected.
TEST_F(EditorFixture, FindTextTellsARegularExpressionTooCostly) {
    constexpr int kRegex = 0x200000;
    // The long first line has no "c", so the pattern below tries a huge number of ways to split
    // the run of a's before it can fail.
    editor.SetText(Text(2000, 'a') + "\r\nabc\r\n");
    int s = 0;
    int e = 0;
    EXPECT_FALSE(editor.FindText(kRegex, "a*a*a*a*c", 0, editor.GetLength(), &s, &e));
    // -2 in both outputs means the search gave up; a plain miss gives 0 in both, so callers can
    // tell the two apart.
    EXPECT_EQ(s, -2);
    EXPECT_EQ(e, -2);
    EXPECT_TRUE(editor.FindText(kRegex, "b.", 0, editor.GetLength(), &s, &e));
    // 2000 letters and the line end make 2002, where "abc" starts; its "b" is at 2003.
    EXPECT_EQ(s, 2003);
    EXPECT_EQ(e, 2005);
    s = e = 0;
    EXPECT_FALSE(editor.FindText(kRegex, "zz*q", 0, editor.GetLength(), &s, &e));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
}

TEST_F(EditorFixture, PropertyGettersReturnWholeValues) {
    editor.SetLexer(8);
    const std::string longValue(300, 'v');
    editor.SetProperty("my.key", longValue);
    EXPECT_EQ(editor.GetProperty("my.key"), longValue);
    EXPECT_EQ(editor.GetProperty("absent"), "");
    EXPECT_EQ(editor.GetLexerLanguage(), "vb");
    // A second editor with no lexer set: the property has no value there, so the caller's default
    // of 7 comes back.
    CodeEditor plain;
    ASSERT_TRUE(plain.Create(&parent));
    EXPECT_EQ(plain.GetPropertyInt("fold", 7), 7);
    editor.SetProperty("fold", "1");
    EXPECT_EQ(editor.GetPropertyInt("fold", 7), 1);
}

TEST_F(EditorFixture, PatternEdgeCases) {
    editor.SetScrollBars(2);
    EXPECT_EQ(editor.GetScrollBars(), 2);
    // 4 is outside the accepted values and leaves the 2 in place; 3 is accepted.
    editor.SetScrollBars(4);
    EXPECT_EQ(editor.GetScrollBars(), 2);
    editor.SetScrollBars(3);
    EXPECT_EQ(editor.GetScrollBars(), 3);

    editor.SetCaretPeriod();
    EXPECT_EQ(editor.GetCaretPeriod(), 500);
    // Set to another value first, so that the 500 after the negative period shows a reset and not
    // a leftover.
    editor.SetCaretPeriod(800);
    editor.SetCaretPeriod(-5);
    EXPECT_EQ(editor.GetCaretPeriod(), 500);

    // The delimiter is cut to one byte: 0x120 becomes 0x20.
    editor.AutoCSetDelimiter(0x120);
    EXPECT_EQ(editor.AutoCGetDelimiter(), 0x20);

    EXPECT_FALSE(editor.IsUndoCollectionOff());
    editor.SetUndoCollection(false);
    EXPECT_TRUE(editor.IsUndoCollectionOff());

    EXPECT_FALSE(editor.IsLineHidden(0));

    EXPECT_TRUE(editor.SetPasteConvertEndings());
    editor.SetPasteConvertEndings(false);
    EXPECT_FALSE(editor.SetPasteConvertEndings());

    editor.StyleSetBold(3, true);
    EXPECT_TRUE(editor.StyleGetBold(3));
    EXPECT_FALSE(editor.StyleGetBold(4));

    editor.SetWrapMode(1);
    EXPECT_EQ(editor.GetWrapMode(), 1);

    EXPECT_FALSE(editor.SetUsePalette());  // dropped by the component: answers 0

    editor.SetReadOnly(true);
    EXPECT_TRUE(editor.SetReadOnly());
    editor.SetReadOnly(false);
    EXPECT_FALSE(editor.SetReadOnly());

    editor.SetSelAlpha(100);
    EXPECT_EQ(editor.SetSelAlpha(), 100);

    // One value goes both above and below the line, so the line grows by twice the number given.
    editor.SetLineSpacing(3);
    EXPECT_EQ(editor.GetExtraAscent(), 3);
    EXPECT_EQ(editor.GetExtraDescent(), 3);

    // The mask uses the top bit, which makes the int negative; comparing as unsigned checks the
    // bits unchanged.
    editor.SetMarginMaskN(2, static_cast<int>(0xfe000000u));
    EXPECT_EQ(static_cast<unsigned>(editor.GetMarginMaskN(2)), 0xfe000000u);
}

TEST_F(EditorFixture, AnnotationsAndMarginTextStayWhereTheyAre) {
    editor.SetText("0\n1\n2\n3\n4\n");
    editor.AnnotationSetText(4, "note");
    EXPECT_EQ(editor.AnnotationGetText(4), "note");
    // Read a second time to show that reading doesn't use the text up.
    EXPECT_EQ(editor.AnnotationGetText(4), "note");
    editor.AnnotationSetStyles(4, Bytes{1, 2});  // shorter than the text: padded
    EXPECT_EQ(editor.AnnotationGetStyles(4), (Bytes{1, 2, 0, 0}));
    editor.MarginSetText(1, "m1");
    EXPECT_EQ(editor.MarginGetText(1), "m1");
}

TEST_F(EditorFixture, MarkersFoldsAndDocumentPointers) {
    editor.SetText("a\nb\nc\n");
    editor.MarkerAdd(1, 1);
    // MarkerGet answers a bit mask, so marker 1 gives 1 << 1 = 2. MarkerNext and MarkerPrevious
    // take such a mask, not a marker number.
    EXPECT_EQ(editor.MarkerGet(1), 2);
    EXPECT_EQ(editor.MarkerNext(0, 2), 1);
    EXPECT_EQ(editor.MarkerPrevious(0, 2), -1);
    editor.SetFoldLevel(0, 0x2400);
    EXPECT_EQ(editor.GetFoldLevel(0), 0x2400);
    const std::intptr_t doc = editor.GetDocPointer();
    EXPECT_NE(doc, 0);
    editor.AddRefDocument(doc);  // keeps it alive while another document is shown
    const std::intptr_t fresh = editor.CreateDocument();
    editor.SetDocPointer(fresh);
    EXPECT_EQ(editor.GetLength(), 0);
    // The editor takes its own reference to doc again here, so the extra one from AddRefDocument
    // can be given back after this line but not before the switch away.
    editor.SetDocPointer(doc);
    editor.ReleaseDocument(doc);
    EXPECT_EQ(All(), "a\nb\nc\n");
    // Gives back the reference that CreateDocument handed to the caller; the editor dropped its
    // own when doc was shown again.
    editor.ReleaseDocument(fresh);
}

TEST_F(EditorFixture, ImagesAreHandedOverAsPictures) {
    static const char kXpm[] =
        "/* XPM */\nstatic char *x[] = {\n\"2 2 1 1\",\n\". c #FF0000\",\n\"..\",\n\"..\"};\n";
    editor.MarkerDefinePixmap(3, Bytes(kXpm, kXpm + sizeof kXpm - 1));
    EXPECT_EQ(editor.MarkerSymbolDefined(3), 25);  // SC_MARK_PIXMAP
    // Width and height must be set before the image, since they decide how many bytes it needs: 2
    // * 2 * 4 = 16, of which four are given.
    editor.RGBAImageSetWidth(2);
    editor.RGBAImageSetHeight(2);
    editor.MarkerDefineRGBAImage(4, Bytes{255, 0, 0, 255});  // short data is padded
    EXPECT_EQ(editor.MarkerSymbolDefined(4), 30);            // SC_MARK_RGBAIMAGE
    editor.MarkerDefinePixmap(5, Bytes{'n', 'o'});           // not a picture: nothing sent
    EXPECT_NE(editor.MarkerSymbolDefined(5), 25);
}

TEST_F(EditorFixture, WindowMethodsMoveAndSizeTheContainer) {
    editor.Move(10, 20);
    EXPECT_EQ(editor.Left(), 10);
    EXPECT_EQ(editor.Top(), 20);
    // Values left out keep their present state: position 10, 20 and height 350 stay, and the width
    // changes.
    editor.Move(std::nullopt, std::nullopt, 500);
    EXPECT_EQ(editor.GetContainerHandle()->geometry(), QRect(10, 20, 500, 350));
    // With an argument the method sets the height and answers 0; without one it reads.
    EXPECT_EQ(editor.Height(200), 0);
    EXPECT_EQ(editor.Width(), 500);
    EXPECT_EQ(editor.Height(), 200);
    EXPECT_EQ(Sci()->size(), QSize(500, 200));
    int l = 0, t = 0, r = 0, b = 0;
    editor.GetRect(&l, &t, &r, &b);
    // GetRect speaks in screen coordinates, so its left edge is compared with the container's
    // origin mapped to the screen.
    const QPoint origin = editor.GetContainerHandle()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(l, origin.x());
    EXPECT_EQ(r - l, 500);
    EXPECT_EQ(b - t, 200);

    EXPECT_EQ(editor.SetBorder(), 0);
    EXPECT_EQ(editor.SetBorder(1), 1);
    EXPECT_EQ(editor.SetBorder(), 1);
    // A border takes room inside the container, and the component must be refitted to what is
    // left.
    EXPECT_EQ(Sci()->geometry(), editor.GetContainerHandle()->contentsRect());
    EXPECT_LT(Sci()->width(), 500);
    // A style number that isn't checked for: it is kept and answered as given.
    editor.SetBorder(9);
    EXPECT_EQ(editor.SetBorder(), 9);
    editor.SetBorder(0);
    EXPECT_EQ(Sci()->geometry(), QRect(0, 0, 500, 200));

    editor.SetVisible(false);
    EXPECT_TRUE(editor.GetContainerHandle()->isHidden());
    EXPECT_FALSE(editor.SetVisible());
    editor.SetVisible(true);
    EXPECT_TRUE(editor.SetVisible());
    EXPECT_FALSE(editor.GetContainerHandle()->isHidden());
}

TEST_F(EditorFixture, SendDirectIsTheComponentsAnswer) {
    editor.SetText("abc");
    EXPECT_EQ(editor.SendDirect(2006), 3);
    // With position 1 the answer is the character there, raw from the component with no
    // conversion.
    EXPECT_EQ(editor.SendDirect(2007, 1), 'b');
}

TEST_F(EditorFixture, CallsFromAnotherThreadRunOnTheUserInterfaceThread) {
    editor.SetUtf8Mode(true);
    editor.SetText(GBK("中文abc"));
    std::atomic<bool> done{false};
    Text seen;
    int length = 0;
    std::thread worker([&]() {
        seen = editor.GetTextRange(0);
        editor.AppendText("d");
        editor.SetReadOnly(true);
        length = editor.GetLength();
        done = true;
    });
    // The worker's calls are carried to this thread, so it has to keep handling events while they
    // wait. Joining straight away would block both threads for good.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    // seen and length are plain variables; they may be read here because join() has ended the
    // worker's writes.
    EXPECT_EQ(seen, GBK("中文abc"));
    EXPECT_EQ(length, 10);
    EXPECT_TRUE(editor.SetReadOnly());
}

}  // namespace
