/*
 * Supplies ready-made HTML pieces and short help texts, each chosen by an enum value.
 * InsertSnippet puts a piece into the main editor and so changes the project text, while
 * ShowHelpText only replaces what the hint box of the bottom panel shows. Both lookups return
 * references to texts obtained from GBK, so those must outlive the call.
 */
#include "Snippets.h"

#include "CodeEditor.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtControls.h"
#include "RtWidgets.h"

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a new value
// without a text. The empty text after it serves values outside the enum.
const Text& SnippetText(Snippet which) {
    switch (which) {
        case Snippet::HorizontalRule:
            return GBK("<hr />");
        case Snippet::Copyright:
            // Symbols go in as entities made of ASCII characters, which have the same bytes in GBK
            // and UTF-8, so the output encoding cannot damage them.
            return GBK("&copy;");
        case Snippet::Space:
            return GBK("&nbsp;");
        case Snippet::PerMille:
            // 8240 is the decimal code point of the per mille sign: hexadecimal 2030 is 8192 + 48.
            return GBK("&#8240;");
        case Snippet::GreaterThan:
            return GBK("&gt;");
        case Snippet::LessThan:
            return GBK("&lt;");
        case Snippet::Ampersand:
            return GBK("&amp;");
        case Snippet::Quote:
            return GBK("&quot;");
        case Snippet::Comment:
            return GBK("//欲注释的文本");
        case Snippet::Form:
            // Lines end in CR LF, like the text OpenProject puts into the editor. The Chinese
            // words in the attributes are placeholders for the user to overwrite, as "指向的页面" for
            // the target page.
            return GBK(
                "<form name=\"form1\" method=\"方式[post,get]\" action=\"指向的页面\">\r\n"
                "<!--按钮文本框在里面即可--!>\r\n"
                "\r\n"
                "</form>");
        case Snippet::Table:
            // The numbers inside the placeholders are sample values: "宽度400" stands for a width
            // such as 400 and has to be replaced as a whole, word included.
            return GBK(
                "<table  width=\"宽度400\" border=\"边框厚度1\">\r\n"
                "\r\n"
                "<!-- th为表头 tr一行 td一列 --!>\r\n"
                "<tr>\r\n"
                "      <th>班级</th>\r\n"
                "      <th>学生数</th>\r\n"
                "      <th>平均成绩</th>\r\n"
                "</tr>\r\n"
                "\r\n"
                "<tr>\r\n"
                "  <td>100</td>\r\n"
                "  <td>200</td>\r\n"
                "  <td>300</td>\r\n"
                "</tr>\r\n"
                "\r\n"
                "<tr>\r\n"
                "  <td>400</td>\r\n"
                "  <td>500</td>\r\n"
                "  <td>600</td>\r\n"
                "</tr>\r\n"
                "</table>");
        case Snippet::TextBox:
            return GBK("<input type=\"text\" name=\"name\" />");
        case Snippet::TextArea:
            return GBK(
                "<textarea name=\"textarea\" cols=\"宽度\" rows=\"高度\" wrap=\"virtual\"></textarea>");
        case Snippet::PasswordBox:
            return GBK("<input type=\"password\" name=\"password\" />");
        case Snippet::Button:
            return GBK("<input type=\"submit\" name=\"Submit\" value=\"按钮标题\" />");
        case Snippet::Link:
            return GBK("<a href=\"http://\">链接名</a>");
    }
    return GBK("");
}

// These texts are for reading only and never reach the editor. They carry their own CR LF line
// ends, and a value outside the enum gives an empty text.
const Text& HelpTextOf(HelpText which) {
    switch (which) {
        case HelpText::CommonSql:
            return GBK(
                "SQL添加语句：\r\n"
                "insert into 表名 (字段名称1,字段名称2) values ('字段名称1值','字段名称2值')\r\n"
                "\r\n"
                "SQL删除语句：\r\n"
                "delete from 表名 where 条件（字段='123'）\r\n"
                "\r\n"
                "SQL查询语句：\r\n"
                "select 字段名称 from 表名 where 条件（字段='123'）'数字的不用引号\r\n"
                "\r\n"
                "模糊查询语句：\r\n"
                "SELECT * FROM 表名 WHERE 字段名称 LIKE '%” 关键字 “%'”\r\n"
                "\r\n"
                "SQL修改语句：\r\n"
                "update 表名 set 字段名称='欲修改的值' where 条件（字段='123'）\r\n"
                "\r\n"
                "SQL取前几条记录\r\n"
                "SELECT TOP 条数 * FROM 表\r\n"
                "\r\n"
                "SQL取记录数\r\n"
                "select count(*) from 表\r\n"
                "\r\n"
                "置支持UTF8编码\r\n"
                "set names utf8");
        case HelpText::DeclareVariables:
            return GBK(
                "变量以 $ 符号开头，其后是变量的名称\r\n"
                "变量名称必须以字母或下划线开头\r\n"
                "变量名称不能以数字开头\r\n"
                "变量名称只能包含字母数字字符和下划线（A-z、0-9 以及 _）\r\n"
                "变量名称对大小写敏感（$y 与 $Y 是两个不同的变量）\r\n");
        case HelpText::WriteLibraries:
            return GBK("官方有专用的支持库开发软件，用该软件即可。详细请看手册。");
    }
    return GBK("");
}

}  // namespace

// Does nothing while there is no main editor. The piece goes in as one text, including the line
// ends of the longer ones.
void InsertSnippet(Snippet which) {
    if (gMainEditor) {
        gMainEditor->InsertText(SnippetText(which), -1);
    }
}

void ShowHelpText(HelpText which) {
    MainWindow* w = MainWindowForm();
    if (!w) {
        return;
    }
    // Brings the first page of the bottom panel forward before filling the hint box, so the help
    // is not set behind another page. The earlier hint is replaced, not added to.
    RtSetTabPage(w->ui.高级选择夹1, 0);
    RtEditSetContent(w->ui.编辑框_提示, HelpTextOf(which));
}
