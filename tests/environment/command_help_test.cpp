// Command help: F1's word before the caret, the click hint, the call tip,
// the command tree's hints and its pop-up menu 支持库, and the command search.
// A second library beside the core library repeats a command name, so that
// "first" and "last" match can be told apart.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "CommandEntry.h"
#include "CommandHelp.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "HotKeys.h"
#include "Lookups.h"
#include "PackedLibrary.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtMenu.h"
#include "RtWidgets.h"

#include <Qsci/qsciscintillabase.h>
#include <QDir>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QTreeWidget>

namespace {

// The fixture gives each test a window started over two libraries: the core library, linked in
// from the build, and a small one packed here. The helpers read the tree model, the hint box and
// the tab page directly, so a test triggers an action through a key, a click or a call and
// compares what the window shows with what the tree holds.
class CommandHelpTest : public EnvironmentTest {
  protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        // zav/ of our own: the core library and the SDKs, and a second library.
        const QString zav = programDir_.path() + "/zav";
        // QFile::remove takes away a file or a symbolic link, not a directory. If a link to a
        // folder stayed here, mkpath would accept it and the links and the library made below
        // would land in the folder it points to.
        QFile::remove(zav);
        ASSERT_TRUE(QDir().mkpath(zav));
        const QString bin = QString::fromUtf8(ZAV_BIN_DIR);
        ASSERT_TRUE(QFile::link(bin + "/zav/core.zvl", zav + "/core.zvl"));
        ASSERT_TRUE(QFile::link(bin + "/zav/SDK", zav + "/SDK"));
        // The first entry repeats a core command name but has help text of its own, so a test can
        // tell which of the two items answered. The second has an empty help text, which a click
        // in the editor and a selection in the tree treat differently.
        const CommandList commands = {
            {GBK("取文本长度"), GBK("取文本长度(文本)"), "mb_strlen",
             GBK("调用格式： 取文本长度(文本)\r\n\r\n第二个库的取文本长度"), GBK("测试分类")},
            {GBK("测试命令"), GBK("测试命令()"), "zav_test", "", GBK("测试分类")},
        };
        const Bytes file = PackLibrary(GBK("测试库"), GBK("测试库的说明"), {GBK("测试分类")}, commands);
        // The tests take the core library as tree value -1 and this one as -2, so it must be
        // loaded second; its file name also sorts after core.zvl.
        ASSERT_TRUE(RtWriteFile(ProgramFolder() + "/zav/zz_test.zvl", file));
        // Written before StartEnvironment, so that the setting is in place while the window
        // starts.
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        w_ = StartEnvironment();
        ASSERT_NE(w_, nullptr);
        // tree_ is the window's model of the tree and w_->ui.树型框1 the widget showing it. Item
        // numbers in these tests are indexes into the model.
        tree_ = &w_->树型框1;
    }

    // Tree items whose text is the word, in tree order.
    std::vector<int> Items(const Text& word, bool commandsOnly = false) const {
        std::vector<int> found;
        for (int i = 0; i < RtTreeItemCount(*tree_); ++i) {
            // Command items have values above 0. Libraries have negative values, categories and
            // SDK folders 0, and SDK functions lie below kItemValueSdkRoot, so the filter drops
            // items that merely share the text.
            if (RtTreeItemText(*tree_, i) == word && (!commandsOnly || RtTreeItemValue(*tree_, i) > 0)) {
                found.push_back(i);
            }
        }
        return found;
    }
    // The argument -1 asks for the first library, while the result -1 means that no item has the
    // value. Value 0 is shared by categories and SDK folders, so it would find just the first of
    // them.
    int FirstItemWithValue(int value) const {
        for (int i = 0; i < RtTreeItemCount(*tree_); ++i) {
            if (RtTreeItemValue(*tree_, i) == value) {
                return i;
            }
        }
        return -1;
    }
    // Reads the help text through ReadCommandHelp and drops the English name. Expected texts thus
    // follow the libraries in use instead of being repeated as literals.
    Text Comment(int item) const {
        Text english, comment;
        ReadCommandHelp(*tree_, item, english, comment);
        return comment;
    }
    Text Hint() const { return RtEditContent(w_->ui.编辑框_提示); }
    // The tests meet three pages: 0 after a hint, 1 after copying from the tree menu, 2 after a
    // search.
    int Page() const { return RtTabPage(w_->ui.高级选择夹1); }
    // Sets a state that no hint leaves behind: "-" tells an untouched box from an emptied one, and
    // page 2 makes a switch to page 0 visible.
    void ResetHint() {
        RtEditSetContent(w_->ui.编辑框_提示, "-");
        RtSetTabPage(w_->ui.高级选择夹1, 2);
    }
    // A negative caret means the end of the text. Positions count UTF-8 bytes, so a Chinese
    // character takes three.
    void EditText(const Text& text, int caret = -1) {
        gMainEditor->SetText(text);
        gMainEditor->GotoPos(caret < 0 ? gMainEditor->GetLength() : caret);
    }
    // An index past the last item gives null, and a negative one gives the first item, because the
    // loop then does not run. Pass only an index that a search in the model has found.
    QTreeWidgetItem* WidgetItem(int item) const {
        // The widget shows the model's items in the same depth-first order.
        QTreeWidgetItemIterator it(w_->ui.树型框1);
        for (int i = 0; *it && i < item; ++i) {
            ++it;
        }
        return *it;
    }
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // tree widget. Scrolling comes first, or the rectangle could lie outside the visible part.
    void RightClick(int item) {
        QTreeWidget* view = w_->ui.树型框1;
        QTreeWidgetItem* shown = WidgetItem(item);
        view->scrollToItem(shown);
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualItemRect(shown).center());
    }
    Text Clipboard() const { return RtClipboardText(); }

    MainWindow* w_ = nullptr;
    RtTreeBox* tree_ = nullptr;
};

// Checks what the other tests build on: two command items with the same name, the core library's
// English name for it, and help texts that differ. If this fails, the first-or-last checks below
// prove nothing.
TEST_F(CommandHelpTest, TheTreeHoldsBothLibraries) {
    ASSERT_EQ(Items(GBK("取文本长度"), true).size(), 2u);
    ASSERT_EQ(ChineseNameOf("strlen"), GBK("取文本长度"));
    ASSERT_NE(Comment(Items(GBK("取文本长度"), true)[0]), Comment(Items(GBK("取文本长度"), true)[1]));
}

TEST_F(CommandHelpTest, F1HelpsWithTheWordBeforeTheCaret) {
    // F1 takes the first item of that name, here the core library's.
    const int first = Items(GBK("取文本长度"), true).at(0);
    const Text strlenHint = GBK("函数  strlen\r\n\r\n中文命令名：取文本长度");
    // The punctuation cases turn on GBK bytes. "。" and "“" have 0xA1 as their lead byte and end a
    // word, but 取 is 0xC8 0xA1, with the same value as its trail byte. A scan that looked at
    // single bytes would cut 取文本长度 after its first character.
    struct Case {
        const char* name;
        Text text;
        int caret;      // -1: the end
        Text expected;  // "-": the hint box stays as it was
    } cases[] = {
        {"English name", "x = strlen", -1, strlenHint},
        {"caret inside the line", "strlen(x)", 6, strlenHint},
        {"Chinese name: the first command item", GBK("取文本长度"), -1, Comment(first)},
        {"Chinese name without 0xA1", GBK("寻找文本"), -1, Comment(Items(GBK("寻找文本"), true).at(0))},
        {"second line after a bracket", GBK("a = 1\r\n(取文本长度"), -1, Comment(first)},
        {"。 ends a word", GBK("。abc"), -1, "-"},
        {"“ ends a word", GBK("x = “strlen"), -1, strlenHint},
        {"a trail byte 0xA1 ends no word", GBK("x=取文本长度"), -1, Comment(first)},
        {"SDK function name", GBK("数据库连接"), -1, "-"},
        {"category name", GBK("文本操作"), -1, "-"},
        {"library name", GBK("核心支持库"), -1, "-"},
        {"unknown word", "nothing", -1, "-"},
        {"empty text", "", 0, "-"},
        {"caret at the start of a text", "strlen", 0, "-"},
    };
    // The keys below go to the window, which passes them to the widget with the focus, as with a
    // real key press. The editor therefore needs the focus first.
    RtSetFocus(gMainEditor->GetEditorHandle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditText(c.text, c.caret);
        ResetHint();
        QTest::keyClick(w_->windowHandle(), Qt::Key_F1);
        EXPECT_EQ(Hint(), c.expected);
        // Page 0 comes to the front for every case, even where no help was found and the hint box
        // keeps its "-".
        EXPECT_EQ(Page(), 0);
    }
    // With a modifier F1 is still F1; the editor keeps its text.
    EditText("strlen");
    ResetHint();
    QTest::keyClick(w_->windowHandle(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(Hint(), strlenHint);
    // With 0 and 0 as the range the whole text comes back, so this compares the full content.
    EXPECT_EQ(gMainEditor->GetTextRange(0, 0), "strlen");
}

TEST_F(CommandHelpTest, ClickHintShowsTheLastMatch) {
    // Index 1 is the second library's item: a click takes the last match, where F1 and the call
    // tip take the first.
    const int last = Items(GBK("取文本长度"), true).at(1);
    const Text dbConnect = GBK("数据库连接");
    // With an empty description the SDK case would expect the same bare "调用格式" line as the library
    // name, and could not show that the description was found.
    ASSERT_FALSE(SdkDescriptionOf(dbConnect).empty());
    // Carets are byte positions. In "x = 取文本长度(y)" four ASCII bytes and two characters of three
    // bytes make 10, a place inside the name. An English name is not looked up here, so "strlen"
    // leaves the box alone, though F1 and the call tip explain it.
    struct Case {
        const char* name;
        Text text;
        int caret;
        Text expected;
    } cases[] = {
        {"command named twice", GBK("x = 取文本长度(y)"), 10, Comment(last)},
        {"library name", GBK("核心支持库"), 3, GBK("调用格式\r\n")},
        {"SDK function", dbConnect, 0, GBK("调用格式\r\n") + SdkDescriptionOf(dbConnect)},
        {"category name", GBK("文本操作"), 3, "-"},
        {"command with an empty comment", GBK("测试命令"), 3, "-"},
        {"word that is no item", "strlen", 2, "-"},
        {"no word", "a   b", 2, "-"},
        {"empty text", "", 0, "-"},
    };
    // The window is shown so that the text is laid out and pixel positions correspond to
    // characters.
    w_->show();
    QWidget* view = gMainEditor->GetEditorHandle()->viewport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caret starts at 0, so that in the cases with another position the check below proves
        // the click moved it.
        EditText(c.text, 0);
        ResetHint();
        // Made visible before each click, so that the last check of the loop shows the click hides
        // it, with or without a hint.
        w_->ui.列表框_智能提示->setVisible(true);
        // A click at the caret position: the editor's left-button release.
        const QPoint at(gMainEditor->PointXFromPosition(c.caret) + 1,
                        gMainEditor->PointYFromPosition(c.caret) + 5);
        // The point lies one pixel right of the position's left edge and five below the top of its
        // line, which makes c.caret the nearest caret position.
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        EXPECT_EQ(gMainEditor->GetCurrentPos(), c.caret);
        EXPECT_EQ(Hint(), c.expected);
        // Unlike F1, a click that finds nothing leaves the page as it was.
        EXPECT_EQ(Page(), c.expected == "-" ? 2 : 0);
        EXPECT_TRUE(w_->ui.列表框_智能提示->isHidden());
    }
}

TEST_F(CommandHelpTest, CallTipShowsTheFirstMatch) {
    const int first = Items(GBK("取文本长度"), true).at(0);
    const Text dbConnect = GBK("数据库连接");
    // Items with help give that help. Any other word gets a text built from the word itself, with
    // the Chinese name if it is a known English one; a category name counts as such a plain word.
    // highlightEnd covers the heading, in UTF-8 bytes.
    struct Case {
        Text word;
        Text tip;
        int highlightEnd;
    } cases[] = {
        {GBK("取文本长度"), Comment(first), 12},
        {dbConnect, GBK("调用格式\r\n") + SdkDescriptionOf(dbConnect), 12},
        {GBK("核心支持库"), GBK("调用格式\r\n"), 12},
        {"strlen", GBK("函数  strlen\r\n\r\n中文命令名：取文本长度"), 6},
        {GBK("文本操作"), GBK("函数  文本操作\r\n\r\n解释：文本操作"), 6},
        {"abc", GBK("函数  abc\r\n\r\n解释：abc"), 6},
        {"", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        int highlightEnd = -1;
        EXPECT_EQ(CallTipFor(c.word, highlightEnd), c.tip);
        EXPECT_EQ(highlightEnd, c.highlightEnd);
    }
    // Comments begin with "调用格式", which is 12 bytes of UTF-8; "函数" is 6.
    EXPECT_EQ(GbkToUtf8(GBK("调用格式")).size() - 1, 12u);
    EXPECT_EQ(GbkToUtf8(GBK("函数")).size() - 1, 6u);
}

TEST_F(CommandHelpTest, DwellShowsAndCancelsTheTip) {
    w_->show();
    QsciScintillaBase* editor = gMainEditor->GetEditorHandle();
    // The component's dwell notifications, as its timer sends them.
    EditText("x = strlen");
    // Position 6 lies inside "strlen", which covers positions 4 to 9.
    emit editor->SCN_DWELLSTART(6, 10, 10);
    EXPECT_TRUE(gMainEditor->CallTipActive());
    emit editor->SCN_DWELLEND(6, 10, 10);
    EXPECT_FALSE(gMainEditor->CallTipActive());
    emit editor->SCN_DWELLSTART(-1, 10, 10);  // not over the text
    EXPECT_FALSE(gMainEditor->CallTipActive());
    EditText("a   b");
    emit editor->SCN_DWELLSTART(2, 10, 10);  // no word there
    EXPECT_FALSE(gMainEditor->CallTipActive());
    EditText(GBK("核心支持库"));
    // Called directly, the last argument chooses the action: 0 shows the tip, 1 takes it away. The
    // result is 0 both times.
    EXPECT_EQ(OnEditorDwell(3, 10, 10, 0), 0);
    EXPECT_TRUE(gMainEditor->CallTipActive());
    EXPECT_EQ(OnEditorDwell(3, 10, 10, 1), 0);
    EXPECT_FALSE(gMainEditor->CallTipActive());
}

TEST_F(CommandHelpTest, TreeSelectionHints) {
    const int library = FirstItemWithValue(-1);
    // Items are numbered depth first, so a first child directly follows its parent. The assertions
    // below confirm that for the category and for the SDK branch.
    const int category = library + 1;
    const int command = Items(GBK("取文本长度"), true).at(0);
    const int sdkRoot = FirstItemWithValue(kItemValueSdkRoot);
    const int sdkFolder = sdkRoot + 1;
    const int sdkFunction = sdkFolder + 1;
    ASSERT_EQ(RtTreeItemValue(*tree_, category), 0);
    ASSERT_EQ(RtTreeItemValue(*tree_, sdkFolder), 0);
    ASSERT_LT(RtTreeItemValue(*tree_, sdkFunction), kItemValueSdkRoot);
    // A selection writes the hint even when the help text is empty, so the last case expects an
    // empty box and not the "-" that a click in the editor would leave.
    struct Case {
        const char* name;
        int item;
        Text expected;
    } cases[] = {
        {"library", library, ReadLibraryDescription(gLibraryPaths.at(0))},
        {"category", category, GBK("命令分类：") + RtTreeItemText(*tree_, category)},
        {"command", command, Comment(command)},
        {"SDK root", sdkRoot, GBK("ZAV内置SDK命令库\r\n    使用SDK的命令必须引用SDK")},
        {"SDK folder", sdkFolder, GBK("命令分类：") + RtTreeItemText(*tree_, sdkFolder)},
        {"SDK function", sdkFunction, SdkDescriptionOf(RtTreeItemText(*tree_, sdkFunction))},
        {"second library", FirstItemWithValue(-2), GBK("\r\n测试库的说明")},
        {"command with an empty comment", Items(GBK("测试命令"), true).at(0), ""},
    };
    // With an empty description, the library case could not tell a shown description from a box
    // that was merely cleared.
    EXPECT_FALSE(cases[0].expected.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetHint();
        // Setting the selection from code must bring up the hint too. Each case picks a different
        // item, so the selection changes every time.
        RtTreeSetSelection(*tree_, c.item);
        EXPECT_EQ(Hint(), c.expected);
        EXPECT_EQ(Page(), 0);
    }
    // A click selects as well.
    w_->show();
    // The loop ended on the second library's command, so the click on the first library is a real
    // change of selection.
    ResetHint();
    QTreeWidget* view = w_->ui.树型框1;
    view->scrollToItem(WidgetItem(library));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(WidgetItem(library)).center());
    EXPECT_EQ(RtTreeSelection(*tree_), library);
    EXPECT_EQ(Hint(), cases[0].expected);
}

TEST_F(CommandHelpTest, TreeMenuActsOnCommandItemsOnly) {
    w_->show();
    // Expanded so that the items clicked below have a rectangle on the screen.
    w_->ui.树型框1->expandAll();
    const int command = Items(GBK("取文本长度"), true).at(0);
    const int library = FirstItemWithValue(-1);
    const int category = library + 1;
    const Text menuCaptions = GBK("复制命令名\n复制帮助文本\n插入命令");
    // Nothing selected: no menu.
    RtTestClearDialogs();
    // Without a selection the right click opens no menu, and it does not select the item under the
    // mouse either.
    RightClick(category);
    EXPECT_TRUE(RtTestDialogLog().empty());
    EXPECT_EQ(RtTreeSelection(*tree_), -1);

    // A command item: the menu acts on it, wherever the right click was.
    RtTreeSetSelection(*tree_, command);
    // The answer is set before the click because the menu opens while the click is being handled.
    RtTestAnswerPopupMenu(GBK("复制命令名"));
    RightClick(category);
    auto log = RtTestDialogLog();
    // One entry in all, which also shows that the first right click logged nothing.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::PopupMenu);
    EXPECT_EQ(log[0].text, menuCaptions);
    EXPECT_EQ(RtTreeSelection(*tree_), command);  // the right click moved nothing
    EXPECT_FALSE(RtMenuDisabled(w_->ui.actionInsertCommand));
    EXPECT_EQ(Clipboard(), GBK("取文本长度"));
    EXPECT_EQ(RtTabPage(w_->ui.高级选择夹1), 1);
    EXPECT_EQ(RtEditContent(w_->ui.编辑框_输出), GBK("以复制到剪辑版请粘贴..\r\n"));

    RtTestAnswerPopupMenu(GBK("复制帮助文本"));
    RightClick(command);
    EXPECT_EQ(Clipboard(), Comment(command));
    // The output box is appended to: the line from the first copy is still there.
    EXPECT_EQ(RtEditContent(w_->ui.编辑框_输出), GBK("以复制到剪辑版请粘贴..\r\n已复制到剪辑版请粘贴..\r\n"));

    // The caret stands at 4, after "x = ", and the command name goes in there.
    EditText("x = ", 4);
    RtTestAnswerPopupMenu(GBK("插入命令"));
    RightClick(command);
    EXPECT_EQ(gMainEditor->GetTextRange(0, 0), GBK("x = 取文本长度"));

    // Any other item: the three items are greyed and cannot be chosen.
    for (int item : {library, category, FirstItemWithValue(kItemValueSdkRoot)}) {
        SCOPED_TRACE(item);
        RtTreeSetSelection(*tree_, item);
        // A marker text: any copy that got through would replace it.
        RtSetClipboardText("unchanged");
        RtTestClearDialogs();
        // The answer names a greyed item, so the menu opens and is logged, but nothing is carried
        // out.
        RtTestAnswerPopupMenu(GBK("复制命令名"));
        RightClick(item);
        EXPECT_EQ(RtTestDialogLog().size(), 1u);
        for (QAction* a :
             {w_->ui.actionCopyCommandName, w_->ui.actionCopyCommandHelp, w_->ui.actionInsertCommand}) {
            EXPECT_TRUE(RtMenuDisabled(a));
        }
        EXPECT_EQ(Clipboard(), "unchanged");
        // The handlers themselves refuse too.
        CopyCommandName();
        CopyCommandHelp();
        EXPECT_EQ(Clipboard(), "unchanged");
    }
}

TEST_F(CommandHelpTest, SearchBoxShowsTheGreyHintWhileEmpty) {
    w_->show();
    QLineEdit* box = w_->ui.编辑框_搜索;
    // The grey hint is real content of the box, not a placeholder of the widget. Reading the box
    // returns it, so colour and content have to change together.
    EXPECT_EQ(RtEditContent(box), GBK("搜索命令"));
    EXPECT_EQ(RtEditTextColor(box), 0x808080);
    QTest::mouseClick(box, Qt::LeftButton);
    // Lets pending events run, focus changes among them, before the state is read.
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(RtEditContent(box), "");
    EXPECT_EQ(RtEditTextColor(box), 0);
    RtSetFocus(w_->ui.树型框1);
    QApplication::processEvents();
    EXPECT_EQ(RtEditContent(box), GBK("搜索命令"));
    EXPECT_EQ(RtEditTextColor(box), 0x808080);
    // A typed text stays when the box loses the focus.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("abc"));
    RtSetFocus(w_->ui.树型框1);
    QApplication::processEvents();
    EXPECT_EQ(RtEditContent(box), "abc");
    EXPECT_EQ(RtEditTextColor(box), 0);
}

TEST_F(CommandHelpTest, SearchListsEveryItemContainingTheText) {
    w_->show();
    QLineEdit* box = w_->ui.编辑框_搜索;
    QListWidget* list = w_->ui.列表框1;
    // The grey hint and an empty box start no search.
    RtListBoxAddItem(list, "old", 5);
    QTest::mouseClick(w_->ui.按钮_搜索, Qt::LeftButton);
    RtEditSetContent(box, "");
    QTest::mouseClick(w_->ui.按钮_搜索, Qt::LeftButton);
    EXPECT_EQ(RtListBoxCount(list), 1);

    QTest::mouseClick(box, Qt::LeftButton);
    QInputMethodEvent typed;  // as an input method commits Chinese text
    typed.setCommitString(QStringLiteral("文本"));
    QApplication::sendEvent(box, &typed);
    QTest::mouseClick(w_->ui.按钮_搜索, Qt::LeftButton);
    const Text q = GBK("文本");
    // The heading has value 0 like the closing line, while each hit carries its tree index. All
    // kinds of items count, libraries and categories too, not commands alone.
    std::vector<std::pair<Text, int>> expected{{GBK("------正在搜索有关\"文本\"的命令------"), 0}};
    for (int i = 0; i < RtTreeItemCount(*tree_); ++i) {
        if (RtTreeItemText(*tree_, i).find(q) != Text::npos) {
            expected.emplace_back(RtTreeItemText(*tree_, i), i);
        }
    }
    // Taken before the closing line is added, so only the heading has to be subtracted.
    const int hits = static_cast<int>(expected.size()) - 1;
    ASSERT_GT(hits, 5);
    expected.emplace_back(GBK("------共找到有关\"文本\"的命令有") + RtToText(hits) + GBK("条------"), 0);
    std::vector<std::pair<Text, int>> lines;
    for (int i = 0; i < RtListBoxCount(list); ++i) {
        lines.emplace_back(RtListBoxItemText(list, i), RtListBoxItemValue(list, i));
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Page(), 2);
    EXPECT_FALSE(RtControlDisabled(box));

    // Double-clicking a hit selects its tree item; the first and the last line select item 0.
    for (int line : {3, 0, RtListBoxCount(list) - 1}) {
        SCOPED_TRACE(line);
        QListWidgetItem* shown = list->item(line);
        list->scrollToItem(shown);
        const QPoint at = list->visualItemRect(shown).center();
        RtTreeSetSelection(*tree_, 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          at);  // a double click's first press and release
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(RtTreeSelection(*tree_), RtListBoxItemValue(list, line));
        EXPECT_TRUE(w_->ui.树型框1->hasFocus());
    }
}

}  // namespace
