// The snippet items insert their fixed texts at the caret; the help items
// show theirs on the hint page.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtText.h"
#include "RtWidgets.h"

namespace {

// Start puts the editor into UTF-8 mode, so the text is converted back before it can be compared
// with GBK literals. The length passed on counts the end mark as well: an empty editor reports 1.
Text EditorGbk() {
    return Utf8ToGbk(gMainEditor->GetText(gMainEditor->GetTextLength()));
}

class SnippetsTest : public EnvironmentTest {
  protected:
    // The setting has to be in the file before the start. Without a settings file the start counts
    // as a first run, which writes 真 and opens the examples window. The editor exists only after
    // StartEnvironment, so its mode is set last.
    MainWindow* Start() {
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        MainWindow* w = StartEnvironment();
        gMainEditor->SetUtf8Mode(true);
        return w;
    }
};

TEST_F(SnippetsTest, EachSingleLineItemInsertsItsTextAtTheCaret) {
    MainWindow* w = Start();
    // Built inside the test because the menu items belong to the window that Start has just made.
    // The texts are plain UTF-8 literals and are converted when they are compared.
    const std::pair<QAction*, const char*> items[] = {
        {w->ui.actionSymbolRule, "<hr />"},
        {w->ui.actionSymbolCopyright, "&copy;"},
        {w->ui.actionSymbolSpace, "&nbsp;"},
        {w->ui.actionSymbolPermille, "&#8240;"},
        {w->ui.actionSymbolGreater, "&gt;"},
        {w->ui.actionSymbolLess, "&lt;"},
        {w->ui.actionSymbolAmpersand, "&amp;"},
        {w->ui.actionSymbolQuote, "&quot;"},
        {w->ui.actionInsertComment, "//欲注释的文本"},
        {w->ui.actionInsertTextBox, "<input type=\"text\" name=\"name\" />"},
        {w->ui.actionInsertTextArea,
         "<textarea name=\"textarea\" cols=\"宽度\" rows=\"高度\" wrap=\"virtual\"></textarea>"},
        {w->ui.actionInsertPassword, "<input type=\"password\" name=\"password\" />"},
        {w->ui.actionInsertButton, "<input type=\"submit\" name=\"Submit\" value=\"按钮标题\" />"},
        {w->ui.actionInsertLink, "<a href=\"http://\">链接名</a>"},
    };
    for (const auto& [item, snippet] : items) {
        // Names the snippet in a failure message, since all rounds share the same checks.
        SCOPED_TRACE(snippet);
        // Fresh text in each round keeps earlier insertions out. With the caret between the two
        // letters, an insertion at either end or a replacement of the whole text would show: &gt;
        // has to give a&gt;b.
        gMainEditor->SetText("ab");
        gMainEditor->GotoPos(1);
        item->trigger();
        EXPECT_EQ(EditorGbk(), "a" + Utf8ToGbk(snippet) + "b");
        // The caret stays in front of the inserted text instead of moving behind it.
        EXPECT_EQ(gMainEditor->GetCurrentPos(), 1);
        int start = -1, end = -1;
        gMainEditor->GetSelection(&start, &end);
        EXPECT_EQ(start, end);  // nothing selected
    }
}

TEST_F(SnippetsTest, CopyrightTwiceKeepsTheCaretInFront) {
    MainWindow* w = Start();
    gMainEditor->SetText("ab");
    gMainEditor->GotoPos(1);
    // The second trigger inserts at position 1 again, in front of the first copy. As both copies
    // are equal, the text alone cannot show this; the caret can. One copy has 6 characters, so a
    // caret that moved along would stand at 7 and then at 13.
    w->ui.actionSymbolCopyright->trigger();
    w->ui.actionSymbolCopyright->trigger();
    EXPECT_EQ(EditorGbk(), "a&copy;&copy;b");
    EXPECT_EQ(gMainEditor->GetCurrentPos(), 1);
}

TEST_F(SnippetsTest, FormAndTableSnippetsLineByLine) {
    MainWindow* w = Start();
    gMainEditor->SetText("");
    w->ui.actionInsertForm->trigger();
    EXPECT_EQ(EditorGbk(), GBK("<form name=\"form1\" method=\"方式[post,get]\" action=\"指向的页面\">\r\n"
                               "<!--按钮文本框在里面即可--!>\r\n\r\n</form>"));

    // Emptied again, or the form's lines would be counted among the table's.
    gMainEditor->SetText("");
    w->ui.actionInsertTable->trigger();
    const TextArray lines = RtSplitText(EditorGbk(), "\r\n");
    // Stops the test on a wrong count, because the checks below index up to lines[20].
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], GBK("<table  width=\"宽度400\" border=\"边框厚度1\">"));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], GBK("<!-- th为表头 tr一行 td一列 --!>"));
    EXPECT_EQ(lines[4], GBK("      <th>班级</th>"));
    EXPECT_EQ(lines[6], GBK("      <th>平均成绩</th>"));
    EXPECT_EQ(lines[10], "  <td>100</td>");
    EXPECT_EQ(lines[18], "  <td>600</td>");
    EXPECT_EQ(lines[20], "</table>");
    EXPECT_EQ(gMainEditor->GetCurrentPos(), 0);
}

TEST_F(SnippetsTest, HelpItemsSwitchToTheHintPageAndReplaceItsContent) {
    MainWindow* w = Start();
    // Another page and an old text are set first, so that both the switch to page 0 and the
    // replacement can be seen.
    RtSetTabPage(w->ui.高级选择夹1, 1);
    RtEditSetContent(w->ui.编辑框_提示, "old");
    w->ui.actionHelpSql->trigger();
    EXPECT_EQ(RtTabPage(w->ui.高级选择夹1), 0);
    const Text sql = RtEditContent(w->ui.编辑框_提示);
    const TextArray lines = RtSplitText(sql, "\r\n");
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], GBK("SQL添加语句："));
    EXPECT_EQ(lines[10], GBK("SELECT * FROM 表名 WHERE 字段名称 LIKE '%” 关键字 “%'”"));
    EXPECT_EQ(lines[22], "set names utf8");

    w->ui.actionHelpVariables->trigger();
    const Text variables = RtEditContent(w->ui.编辑框_提示);
    // A reverse search limited to position 0 can match only at the start, so nothing of the SQL
    // help may be left in front.
    EXPECT_EQ(variables.rfind(GBK("变量以 $ 符号"), 0), 0u);
    // Five lines, each ended, the last one too.
    size_t ends = 0;
    // Going on at p + 2 skips the two characters just found, so each line end is counted once.
    for (size_t p = variables.find("\r\n"); p != Text::npos; p = variables.find("\r\n", p + 2)) {
        ++ends;
    }
    EXPECT_EQ(ends, 5u);
    EXPECT_EQ(variables.substr(variables.size() - 2), "\r\n");
    EXPECT_NE(variables.find(GBK("（$y 与 $Y 是两个不同的变量）\r\n")), Text::npos);

    // Leaves the hint page again, this time for page 2, so that the last item has to switch back
    // by itself.
    RtSetTabPage(w->ui.高级选择夹1, 2);
    w->ui.actionHelpLibraries->trigger();
    EXPECT_EQ(RtTabPage(w->ui.高级选择夹1), 0);
    // Compares the whole content, which also shows that the text about variables is gone.
    EXPECT_EQ(RtEditContent(w->ui.编辑框_提示),
              GBK("官方有专用的支持库开发软件，用该软件即可。详细请看手册。"));
}

}  // namespace
