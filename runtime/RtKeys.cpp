/*
 * Turns a virtual-key code into a Qt key with its text and delivers it as a press and a release
 * from a queued call. FormOf maps the code without touching Qt's state, FocusTarget finds the
 * receiver, and RtSimulateKey joins the two. Modifiers, form and target are taken when the queued
 * call runs, so all three describe the same moment.
 */
#include "RtKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// What the two events carry. A qtKey of 0 marks a code without a form; text stays empty for keys
// that type nothing, such as the arrows.
struct KeyForm {
    int qtKey = 0;
    QString text;
};

struct SymbolKey {
    int vk;
    int plainKey;
    char plain;
    int shiftedKey;
    char shifted;
};

constexpr SymbolKey kSymbols[] = {
    {0xBA, Qt::Key_Semicolon, ';', Qt::Key_Colon, ':'},
    {0xBB, Qt::Key_Equal, '=', Qt::Key_Plus, '+'},
    {0xBC, Qt::Key_Comma, ',', Qt::Key_Less, '<'},
    {0xBD, Qt::Key_Minus, '-', Qt::Key_Underscore, '_'},
    {0xBE, Qt::Key_Period, '.', Qt::Key_Greater, '>'},
    {0xBF, Qt::Key_Slash, '/', Qt::Key_Question, '?'},
    {0xC0, Qt::Key_QuoteLeft, '`', Qt::Key_AsciiTilde, '~'},
    {0xDB, Qt::Key_BracketLeft, '[', Qt::Key_BraceLeft, '{'},
    {0xDC, Qt::Key_Backslash, '\\', Qt::Key_Bar, '|'},
    {0xDD, Qt::Key_BracketRight, ']', Qt::Key_BraceRight, '}'},
    {0xDE, Qt::Key_Apostrophe, '\'', Qt::Key_QuoteDbl, '"'},
};

// The shifted digit keys of a US layout: ')' '!' '@' '#' '$' '%' '^' '&' '*' '('.
constexpr int kShiftedDigitKeys[] = {
    Qt::Key_ParenRight, Qt::Key_Exclam,      Qt::Key_At,        Qt::Key_NumberSign, Qt::Key_Dollar,
    Qt::Key_Percent,    Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,   Qt::Key_ParenLeft};
// Indexed by digit in step with kShiftedDigitKeys: '2' gives index 2, hence '@' and Qt::Key_At.
// Reordering one array alone would make key and text disagree.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

struct PlainKey {
    int vk;
    int qtKey;
    const char* text;
};

// Keys whose form ignores Shift. The keypad operators belong here, so 0x6B gives "+" whether or
// not Shift is held.
constexpr PlainKey kPlainKeys[] = {
    {0x08, Qt::Key_Backspace, "\b"}, {0x09, Qt::Key_Tab, "\t"},  {0x0D, Qt::Key_Return, "\r"},
    {0x1B, Qt::Key_Escape, "\x1b"},  {0x20, Qt::Key_Space, " "}, {0x21, Qt::Key_PageUp, ""},
    {0x22, Qt::Key_PageDown, ""},    {0x23, Qt::Key_End, ""},    {0x24, Qt::Key_Home, ""},
    {0x25, Qt::Key_Left, ""},        {0x26, Qt::Key_Up, ""},     {0x27, Qt::Key_Right, ""},
    {0x28, Qt::Key_Down, ""},        {0x2D, Qt::Key_Insert, ""}, {0x2E, Qt::Key_Delete, ""},
    {0x6A, Qt::Key_Asterisk, "*"},   {0x6B, Qt::Key_Plus, "+"},  {0x6D, Qt::Key_Minus, "-"},
    {0x6E, Qt::Key_Period, "."},     {0x6F, Qt::Key_Slash, "/"},
};

KeyForm FormOf(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') {
        // Letter codes equal the upper-case ASCII letters: 0x43 without Shift becomes 'C' - 'A' +
        // 'a' = 'c'. The Qt key is Key_C in both cases; Shift changes the text alone.
        const char c = static_cast<char>(shift ? vk : vk - 'A' + 'a');
        return {Qt::Key_A + (vk - 'A'), QString(QLatin1Char(c))};
    }
    if (vk >= '0' && vk <= '9') {
        if (shift) {
            return {kShiftedDigitKeys[vk - '0'], QString(QLatin1Char(kShiftedDigits[vk - '0']))};
        }
        return {Qt::Key_0 + (vk - '0'), QString(QLatin1Char(static_cast<char>(vk)))};
    }
    if (vk >= 0x60 && vk <= 0x69) {  // keypad digits
        return {Qt::Key_0 + (vk - 0x60), QString(QLatin1Char(static_cast<char>('0' + vk - 0x60)))};
    }
    // Qt numbers its function keys in sequence, so 0x74 gives Key_F1 + 4, which is Key_F5.
    if (vk >= 0x70 && vk <= 0x87) {
        return {Qt::Key_F1 + (vk - 0x70), QString()};
    }
    for (const SymbolKey& s : kSymbols) {
        if (s.vk == vk) {
            return shift ? KeyForm{s.shiftedKey, QString(QLatin1Char(s.shifted))}
                         : KeyForm{s.plainKey, QString(QLatin1Char(s.plain))};
        }
    }
    for (const PlainKey& p : kPlainKeys) {
        if (p.vk == vk) {
            return {p.qtKey, QString::fromLatin1(p.text)};
        }
    }
    return {};
}

QWidget* FocusTarget() {
    if (QWidget* w = QApplication::focusWidget()) {
        return w;
    }
    // The window's own focus widget can be null too, so the caller must still test the result.
    if (QWidget* window = QApplication::activeWindow()) {
        return window->focusWidget();
    }
    return nullptr;
}

}  // namespace

void RtSimulateKey(int virtualKey) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [virtualKey] {
            const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
            const KeyForm form = FormOf(virtualKey, (mods & Qt::ShiftModifier) != 0);
            // The press may delete its receiver, for example by closing a dialog. The QPointer
            // then turns null and the release is skipped.
            QPointer<QWidget> target = FocusTarget();
            if (form.qtKey == 0 || target.isNull()) {
                return;
            }
            // sendEvent delivers before it returns and takes no ownership, so the events can live
            // on the stack.
            QKeyEvent press(QEvent::KeyPress, form.qtKey, mods, form.text);
            QCoreApplication::sendEvent(target, &press);
            if (target.isNull()) {
                return;
            }
            QKeyEvent release(QEvent::KeyRelease, form.qtKey, mods, form.text);
            QCoreApplication::sendEvent(target, &release);
        },
        Qt::QueuedConnection);
}
