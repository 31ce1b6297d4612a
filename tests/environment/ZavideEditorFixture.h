// zavide with its main editor ready for typing: the real start-up with the
// examples window off, the main window active, the editor focused, and the
// completion index replaced by a small one the test gives.
#pragma once

#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Completion.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "RtIni.h"

#include <Qsci/qsciscintillabase.h>
#include <QKeyEvent>

class ZavideEditorTest : public EnvironmentTest {
  protected:
    MainWindow* StartEditor() {
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        MainWindow* w = StartEnvironment();
        if (w == nullptr || gMainEditor == nullptr) {
            return nullptr;
        }
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        Editor()->setFocus();
        QApplication::processEvents();
        return w;
    }

    QsciScintillaBase* Editor() const { return gMainEditor->GetEditorHandle(); }

    // Types the characters one key press at a time, as the keyboard does.
    void Type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, KeyOf(c), Qt::NoModifier, QString(c));
            QApplication::sendEvent(Editor(), &press);
            QKeyEvent release(QEvent::KeyRelease, KeyOf(c), Qt::NoModifier, QString(c));
            QApplication::sendEvent(Editor(), &release);
        }
        Settle();
    }

    void Press(QWidget* target, Qt::Key key) {
        QTest::keyClick(target, key);
        Settle();
    }

    // Lets queued work (simulated keys) run.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
        }
    }

    // The editor's text as UTF-8.
    QString Utf8Text() const {
        const int n = gMainEditor->GetLength();
        QByteArray bytes(n + 1, '\0');
        Editor()->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(n + 1),
                                bytes.data());
        bytes.resize(n);
        return QString::fromUtf8(bytes);
    }

    static int KeyOf(QChar c) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z') {
            return Qt::Key_A + (u - 'a');
        }
        if (u >= 'A' && u <= 'Z') {
            return Qt::Key_A + (u - 'A');
        }
        if (u >= '0' && u <= '9') {
            return Qt::Key_0 + (u - '0');
        }
        if (u == ' ') {
            return Qt::Key_Space;
        }
        if (u < 0x80) {
            return u;  // Qt's key codes for ASCII symbols are their characters
        }
        return Qt::Key_unknown;
    }
};
