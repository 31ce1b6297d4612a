// Shows the library tool's window with a small library in it and saves a
// picture of it, for reviewing the layout and the Chinese captions. Run under
// an X server (Xvfb). Fails when no font can draw Chinese.
#include "GbkLiteral.h"
#include "LibraryToolWindow.h"
#include "ProjectFile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: libtool_screenshot OUTPUT.png\n");
        return 2;
    }
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fprintf(stderr, "no font for Chinese is installed\n");
        return 1;
    }
    LibraryToolWindow window;
    LibraryProject project{
        GBK("核心库"),
        {GBK("文本操作"), GBK("数组操作")},
        {CommandEntry{GBK("取文本长度"), GBK("取文本长度(文本)"), "strlen",
                      GBK("调用格式： 取文本长度(文本)\r\n\r\n英文名称： strlen\r\n"), GBK("文本操作")},
         CommandEntry{GBK("取数组成员数"), GBK("取数组成员数(数组)"), "count",
                      GBK("调用格式： 取数组成员数(数组)\r\n\r\n英文名称： count\r\n"), GBK("数组操作")}}};
    if (!window.OpenProjectBytes(SaveProjectText(project))) {
        return 1;
    }
    window.show();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    int rc = 1;
    QTimer::singleShot(500, [&] {
        rc = window.grab().save(out, "PNG") ? 0 : 1;
        app.quit();
    });
    app.exec();
    std::printf("%s %s\n", rc == 0 ? "saved" : "could not save", argv[1]);
    return rc;
}
