// Starts zavide as the program does, puts a sample program in the main
// editor, folds one block, types the pinyin initials "sz" on a new line so
// that the completion list opens under the caret, and saves a picture of the
// screen: the colouring, the fold margin and the list. Run under an X server
// (Xvfb). Fails when no font can draw Chinese or the list does not open.
#include "CodeEditor.h"
#include "EditorEvents.h"
#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "Startup.h"
#include "ZavideProgramFolder.h"

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

const char kProgram[] =
    "<?php\r\n"
    "// 求一组数的和，并输出结果\r\n"
    "函数 合计($数组) {\r\n"
    "    $和 = 0\r\n"
    "    遍历循环 ($数组 作为 $值) {\r\n"
    "        $和 += $值\r\n"
    "    }\r\n"
    "    返回 $和\r\n"
    "}\r\n"
    "函数 显示($文本) {\r\n"
    "    输出 \"<b>\" . $文本 . \"</b>\"\r\n"
    "}\r\n"
    "$数据 = 数组(3， 1， 2)\r\n"
    "如果 (取数组成员数($数据) > 2) {\r\n"
    "    数组排序($数据)\r\n"
    "    Echo 合计($数据) . \",\" . COUNT($数据)\r\n"
    "} 否则 {\r\n"
    "    显示(\"没有数据\")\r\n"
    "}\r\n"
    "?>\r\n";

void TypeKeys(QWidget* editor, const QString& text) {
    for (QChar c : text) {
        const int key = c == QLatin1Char('\r') ? Qt::Key_Return : Qt::Key_A + (c.unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
        QApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zavide_editor_screenshot OUTPUT.png\n");
        return 2;
    }
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr, "no font for Chinese is installed\n");
        return 1;
    }
    ZavideProgramFolder program;
    InitGlobals();
    LoadMainWindow();
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor) {
        return 1;
    }
    QsciScintillaBase* editor = gMainEditor->GetEditorHandle();
    editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, kProgram);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    int rc = 1;
    QTimer::singleShot(300, [&] {
        w->activateWindow();
        editor->setFocus();
        OnEditorUpdateUi(0);
        // Fold the second function (line 9) as a click in the fold margin does.
        gMainEditor->ToggleFold(9);
        MarkFoldedLine(*gMainEditor, 9);
        gMainEditor->GotoLine(15);
        gMainEditor->GotoPos(gMainEditor->GetLineEndPosition(15));
        TypeKeys(editor, QStringLiteral("\rsz"));
    });
    QTimer::singleShot(1200, [&] {
        // The typing left the text changed: the question to save it, asked
        // when the window closes at the end, is answered 否 (end without saving).
        gMainEditor->SetSavePoint();
        RtTestAnswerMessageBox(kRtIdNo);
        if (w->ui.列表框_智能提示->isHidden()) {
            std::fprintf(stderr, "the completion list did not open\n");
            app.quit();
            return;
        }
        rc = QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    std::printf("%s %s\n", rc == 0 ? "saved" : "could not save", argv[1]);
    return rc;
}
