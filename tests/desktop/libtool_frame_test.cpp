// zavlibtool's window under a real window manager (Xvfb with openbox): it is
// placed by its outer frame, and its red note is shown whole.
#include "LibraryToolWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWindow>

#include <climits>

namespace {

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

TEST(LibraryToolFrame, OuterFrameIsTheDesignsAndTheNoteIsWhole) {
    LibraryToolWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect design(50, 50, 1000, 504);
    const bool placed = QTest::qWaitFor(
        [&] {
            return !w.windowHandle()->frameMargins().isNull() && w.windowHandle()->frameGeometry() == design;
        },
        5000);
    EXPECT_TRUE(placed) << Describe(w.windowHandle()->frameGeometry()).toStdString();

    auto* note = w.findChild<QLabel*>(QStringLiteral("标签1"));
    ASSERT_NE(note, nullptr);
    const QRect needed =
        note->fontMetrics().boundingRect(QRect(0, 0, note->width(), INT_MAX), Qt::TextWordWrap, note->text());
    EXPECT_LE(needed.height(), note->height());
    EXPECT_LE(needed.width(), note->width());
    EXPECT_TRUE(w.rect().contains(note->geometry())) << Describe(note->geometry()).toStdString();
    // Beside the buttons, not under them.
    for (const char* button : {"按钮3", "按钮1", "按钮2"}) {
        auto* b = w.findChild<QWidget*>(QString::fromUtf8(button));
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->geometry().intersects(note->geometry())) << button;
    }
}

}  // namespace

