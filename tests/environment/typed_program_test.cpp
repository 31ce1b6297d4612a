// A program typed into the running editor, with the real libraries: the
// completion puts the command in, Enter indents, the braces fold, the names
// are coloured, and the translator turns the editor's text into PHP.
#include "ZavideEditorFixture.h"

#include "EditorEvents.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "Translator.h"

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

}  // namespace
