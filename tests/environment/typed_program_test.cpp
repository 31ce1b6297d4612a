// A program typed into the running editor, with the real libraries: the
// completion puts the command in, Enter indents, the braces fold, the names
// are coloured, and the translator turns the editor's text into PHP.
#include "ZavideEditorFixture.h"

#include "EditorEvents.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "Translator.h"

#include <QInputMethodEvent>

namespace {

TEST_F(ZavideEditorTest, ATypedProgramIsColouredFoldedAndTranslated) {
    MainWindow* w = StartEditor();
    ASSERT_NE(w, nullptr);
    QListWidget* list = w->ui.列表框_智能提示;
    Type("<?php");
    Press(Editor(), Qt::Key_Return);
    Type("rg");  // 如果, the first command of the core library
    ASSERT_TRUE(RtUnitVisible(list));
    ASSERT_EQ(RtListViewCaption(list, 0), GBK("如果") + "\r");
    Press(Editor(), Qt::Key_Space);
    Type(" ($a > 1) {");
    Press(Editor(), Qt::Key_Return);
    Type("    输出 \"大\"");
    Press(Editor(), Qt::Key_Return);  // the new line keeps the indentation
    EXPECT_EQ(gMainEditor->GetLineIndentation(3), 4);
    Press(Editor(), Qt::Key_Backspace);  // the whole indentation goes
    Type("}");
    Press(Editor(), Qt::Key_Return);
    Type("?>");
    EXPECT_EQ(Utf8Text(), "<?php\r\n如果 ($a > 1) {\r\n    输出 \"大\"\r\n}\r\n?>");
    OnEditorUpdateUi(0);
    EXPECT_EQ(gMainEditor->GetFoldLevel(1) & 0x2000, 0x2000);
    EXPECT_EQ(gMainEditor->GetFoldLevel(3) & 0xFFF, 0x401);
    Editor()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int line1 = gMainEditor->PositionFromLine(1);
    EXPECT_EQ(gMainEditor->GetStyleAt(line1), 3);
    EXPECT_EQ(gMainEditor->GetStyleAt(gMainEditor->PositionFromLine(2) + 4), 3);  // 输出
    const PhpTranslation php = TranslateToPhp(Utf8Text().toStdString(), OutputEncoding::Utf8);
    const Bytes utf8 = GbkToUtf8(php.php);
    const std::string out(reinterpret_cast<const char*>(utf8.data()));
    EXPECT_NE(out.find("if ($a > 1) {"), std::string::npos) << out;
    EXPECT_NE(out.find("echo \"大\";"), std::string::npos) << out;
}

// Chinese text typed key by key or committed by an input method, in code, in
// comments and in strings: no character opens the list unless it gives a
// letter that some word's key starts with, so Space and Enter after it stay
// Space and Enter.
TEST_F(ZavideEditorTest, TypedChineseOpensNoListAndKeepsSpaceAndEnter) {
    MainWindow* w = StartEditor();
    ASSERT_NE(w, nullptr);
    QListWidget* list = w->ui.列表框_智能提示;
    auto commit = [&](const QString& text) {
        QInputMethodEvent input;
        input.setCommitString(text);
        QApplication::sendEvent(Editor(), &input);
        Settle();
    };
    struct Step {
        const char* text;  // UTF-8; "\r" is Enter
        bool byInputMethod;
    };
    const Step steps[] = {
        {"// 好", false},
        {"\r", false},
        {"// 我 是 学生", false},
        {"\r", false},
        {"$s = '单'", false},
        {"\r", false},
        {"// 我", true},
        {" ", false},
        {"是学生", true},
        {"\r", false},
        {"① ａ", false},
        {"\r", false},
        {"〇", true},
        {" ", false},
        {"ａ", true},
        {"\r", false},
        {"$t = \"输出\"", true},
        {"\r", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        const QString text = QString::fromUtf8(step.text);
        if (text == "\r") {
            Press(Editor(), Qt::Key_Return);
        } else if (step.byInputMethod) {
            commit(text);
        } else {
            Type(text);
        }
        EXPECT_FALSE(RtUnitVisible(list));
    }
    EXPECT_EQ(Utf8Text(),
              QString::fromUtf8("// 好\r\n// 我 是 学生\r\n$s = '单'\r\n// 我 是学生\r\n① ａ\r\n〇 "
                                "ａ\r\n$t = \"输出\"\r\n"));
    // A letter after a symbol without pronunciation still offers its words.
    Type(QString::fromUtf8("①rg"));
    ASSERT_TRUE(RtUnitVisible(list));
    EXPECT_EQ(RtListViewCaption(list, 0), GBK("如果") + "\r");
}

}  // namespace
