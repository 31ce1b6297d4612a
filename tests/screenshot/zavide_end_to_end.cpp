// zavide driven as a user would, on a real X server (Xvfb): a short program
// typed key by key with the help of completion, F1 on a command, F7 to
// compile it into a PHP file chosen in the save dialog (answered by the
// dialog hook), the file run by php and its output compared; the debug run
// (Ctrl+F7) into a temporary site served by "php -S" and the page fetched;
// then the PHP view switched on from the editor's pop-up menu and a picture
// of the window saved for review.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "CommandHelp.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "HttpRequest.h"
#include "Lookups.h"
#include "RtControls.h"
#include "RtIni.h"
#include "RtUnits.h"
#include "RtWidgets.h"
#include "Shell.h"
#include "Translator.h"

#include <Qsci/qsciscintillabase.h>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWindow>

namespace {

class EndToEndTest : public EnvironmentTest {
  protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        w_ = StartEnvironment();
        ASSERT_NE(w_, nullptr);
        w_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w_; }));
        editor_ = gMainEditor->GetEditorHandle();
    }
    void TearDown() override {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
        EnvironmentTest::TearDown();
    }

    QWindow* Window() const { return w_->windowHandle(); }
    bool CompletionShown() const { return RtUnitVisible(w_->ui.列表框_智能提示); }
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        qt_handleKeyEvent(Window(), QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(Window(), QEvent::KeyRelease, key, modifiers, text);
        Settle();
    }
    static Qt::Key KeyOf(QChar c) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z') {
            return Qt::Key(Qt::Key_A + (u - 'a'));
        }
        if (u >= '0' && u <= '9') {
            return Qt::Key(Qt::Key_0 + (u - '0'));
        }
        if (u == ' ') {
            return Qt::Key_Space;
        }
        return u < 0x80 ? Qt::Key(u) : Qt::Key_unknown;
    }
    // A completion list still open before a blank or a line end would take
    // the key: the user closes it by stepping the caret left and back.
    void CloseCompletion() {
        if (CompletionShown()) {
            Key(Qt::Key_Left);
            Key(Qt::Key_Right);
        }
    }
    // Types the text one key at a time into the window that has the focus.
    void Type(const QString& text) {
        for (QChar c : text) {
            if (c == ' ') {
                CloseCompletion();
            }
            Key(KeyOf(c), Qt::NoModifier, QString(c));
        }
    }
    void EndLine() {
        CloseCompletion();
        Key(Qt::Key_Return);
    }
    // Types the initials of a word and takes the word from the completion list.
    void Complete(const QString& initials, const QString& word) {
        Type(initials);
        ASSERT_TRUE(CompletionShown());
        QListWidget* list = w_->ui.列表框_智能提示;
        int row = -1;
        for (int i = 0; i < RtListViewCount(list); ++i) {
            if (QString::fromStdString(RtGbkToUtf8Text(RtListViewCaption(list, i))).trimmed() == word) {
                row = i;
                break;
            }
        }
        ASSERT_GE(row, 0) << "no row for the word";
        for (int i = 0; i < row; ++i) {
            qt_handleKeyEvent(Window(), QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            qt_handleKeyEvent(Window(), QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
            Settle();
        }
        Key(Qt::Key_Return);
        ASSERT_FALSE(CompletionShown());
    }

    static int FreePort() {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }
    bool StartSite(const QString& folder, int port) {
        server_.setProgram(QStringLiteral("php"));
        server_.setArguments(
            {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"), folder});
        server_.start();
        if (!server_.waitForStarted()) {
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            if (probe.waitForConnected(200)) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    MainWindow* w_ = nullptr;
    QsciScintillaBase* editor_ = nullptr;
    QProcess server_;
    QTemporaryDir work_;
};

TEST_F(EndToEndTest, TypeCompileRunDebugRunAndShowThePhpView) {
    // The user clicks into the editor and types the program.
    QTest::mouseClick(editor_->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_TRUE(editor_->hasFocus());
    Type("<?php");
    EndLine();
    Type("$a = ");
    Type(QStringLiteral("取文本长度(\"abc\")"));
    EndLine();
    Complete(QStringLiteral("sc"), QStringLiteral("输出"));
    Type(QStringLiteral(" \"你好\" . $a . \"\\n\""));
    EndLine();
    Type("?>");
    const Text program = GBK("<?php\r\n$a = 取文本长度(\"abc\")\r\n输出 \"你好\" . $a . \"\\n\"\r\n?>");
    ASSERT_EQ(gMainEditor->GetTextRange(0, 0), program);

    // F1 after the command's name on the second line shows its help.
    gMainEditor->GotoPos(gMainEditor->PositionFromLine(1) + 5 + 15);
    Key(Qt::Key_F1);
    Text english, comment;
    const std::vector<RtTreeItem> items = w_->树型框1.Snapshot();
    for (size_t i = 0; i < items.size() && comment.empty(); ++i) {
        if (items[i].text == GBK("取文本长度") && items[i].value > 0) {
            ReadCommandHelp(w_->树型框1, static_cast<int>(i), english, comment);
        }
    }
    ASSERT_FALSE(comment.empty());
    EXPECT_EQ(RtEditContent(w_->ui.编辑框_提示), comment);

    // F7: the save dialog (answered with a path), the PHP file, php runs it.
    const QString php = work_.path() + "/hello.php";
    RtTestClearDialogs();
    RtTestAnswerFileDialog(true, php.toStdString());
    Key(Qt::Key_F7);
    ASSERT_TRUE(QFileInfo::exists(php)) << RtGbkToUtf8Text(RtEditContent(w_->ui.编辑框_输出));
    EXPECT_NE(RtEditContent(w_->ui.编辑框_输出).find(GBK("编译文件成功")), Text::npos);
    QProcess run;
    run.start(QStringLiteral("php"), {php});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(run.readAllStandardOutput().toStdString(), GBK("你好3\n"));

    // Ctrl+F7: the debug run writes demo.php into the site and opens its page.
    const QString site = work_.path() + "/site";
    ASSERT_TRUE(QDir().mkpath(site));
    const int port = FreePort();
    ASSERT_NE(port, 0);
    ASSERT_TRUE(StartSite(site, port));
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点目录"), site.toStdString());
    RtIniWrite(SettingsFile(), GBK("环境设置"), GBK("站点域名"), "127.0.0.1:" + std::to_string(port));
    RtTestOpenedUrls();
    Key(Qt::Key_F7, Qt::ControlModifier);
    const TextArray urls = RtTestOpenedUrls();
    const Text page = "http://127.0.0.1:" + std::to_string(port) + "/demo.php";
    ASSERT_EQ(urls, TextArray{page});
    const Bytes body = RtHttpGet(page);
    EXPECT_EQ(std::string(body.begin(), body.end()), GBK("你好3\n"));

    // The PHP view from the editor's pop-up menu, then a picture.
    RtTestAnswerPopupMenu(GBK("开启/取消同步PHP代码"));
    QTest::mouseClick(editor_->viewport(), Qt::RightButton, {}, QPoint(40, 10));
    Settle();
    ASSERT_TRUE(gPhpViewShown);
    QElapsedTimer t;
    t.start();
    const Text expected =
        TranslateToPhp(gMainEditor->GetText(gMainEditor->GetTextLength() + 1), CurrentOutputEncoding()).php;
    while ((PreviewRunning() || gPhpViewEditor->GetTextRange(0, 0) != expected) && t.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(gPhpViewEditor->GetTextRange(0, 0), expected);
    QTest::qWait(200);
    const QString out = QStringLiteral(ZAV_SCREENSHOT_DIR "/zavide_php_view.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(out, "PNG"));
    std::printf("saved %s\n", out.toLocal8Bit().constData());
}

}  // namespace
