/*
 * Supplies the icons and drawn images of the windows. Icon requests go through Themed, which
 * registers the bundled resources and then prefers the user's icon theme over the bundled file.
 * The banner and the project icon are painted in code at fixed pixel sizes; the banner contains
 * the project icon, and ProjectIconPng encodes that same image, so a change to ProjectIconImage
 * shows in all three.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

// The bundled pictures live in a static library: register them before use.
static void InitResources() {
    // The static initializer runs once, however often icons are asked for. Q_INIT_RESOURCE must
    // not be used inside a namespace, so this function stays outside the anonymous one below.
    static const bool done = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)done;
}

namespace {

struct Picture {
    int number;
    const char* themeName;  // freedesktop icon name
    const char* fallback;   // bundled picture (Tango, public domain)
};

// The one table from picture numbers to pictures.
constexpr Picture kPictures[] = {
    {0, "document-new", ":/icons/document-new-16.png"},
    {1, "document-open", ":/icons/document-open-16.png"},
    {2, "document-save", ":/icons/document-save-16.png"},
    {6, "folder-open", ":/icons/folder-open-16.png"},
    {8, "process-stop", ":/icons/process-stop-16.png"},
    {10, "utilities-terminal", ":/icons/utilities-terminal-16.png"},
    {13, "media-playback-start", ":/icons/media-playback-start-16.png"},
    {24, "dialog-information", ":/icons/dialog-information-16.png"},
    {25, "applications-development", ":/icons/applications-development-16.png"},
    {26, "edit-find", ":/icons/edit-find-16.png"},
    {29, "bookmark-new", ":/icons/bookmark-new-16.png"},
};

// The fallback path is used when the current theme has no icon of that name, for instance on a
// desktop without a full icon theme.
QIcon Themed(const char* name, const char* fallback) {
    InitResources();
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QString::fromLatin1(fallback)));
}

}  // namespace

QIcon PictureOf(int number) {
    for (const Picture& p : kPictures) {
        if (p.number == number) {
            return Themed(p.themeName, p.fallback);
        }
    }
    return {};
}

// The position in the vector is the picture index in the tree's image list, so the order must stay
// library, category, command.
std::vector<QIcon> CommandTreePictures() {
    return {Themed("package-x-generic", ":/icons/package-x-generic-16.png"),
            Themed("folder", ":/icons/folder-16.png"),
            Themed("text-x-script", ":/icons/text-x-script-16.png")};
}

std::vector<QIcon> CompletionListPictures() {
    return {Themed("text-x-script", ":/icons/text-x-script-16.png")};
}

std::vector<QIcon> ExampleListPictures() {
    return {Themed("text-x-script", ":/icons/text-x-script-32.png")};
}

QImage BannerImage() {
    // A new QImage holds undefined pixels; the gradient fill below covers the whole area before
    // anything else is drawn.
    QImage image(400, 60, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 400, 0);
    sky.setColorAt(0, QColor(0x12, 0x3d, 0x70));
    sky.setColorAt(1, QColor(0x3f, 0x8f, 0xd8));
    p.fillRect(image.rect(), sky);
    // The 48 pixel icon at (8, 6) ends at x 56 and y 54, which leaves 6 pixels above and below it
    // and 10 before the text at x 66.
    p.drawImage(QPoint(8, 6), ProjectIconImage());
    p.setPen(Qt::white);
    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    title.setBold(true);
    title.setPixelSize(20);
    p.setFont(title);
    p.drawText(QRectF(66, 6, 330, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ZAV中文开发PHP程序"));
    QFont line(title);
    line.setBold(false);
    line.setPixelSize(12);
    p.setFont(line);
    p.setPen(QColor(0xff, 0xd0, 0x40));
    p.drawText(QRectF(66, 34, 330, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("用中文命令写网页程序，一键翻译成 PHP"));
    return image;
}

QImage ProjectIconImage() {
    QImage image(48, 48, QImage::Format_ARGB32);
    // Clears the undefined pixels, so the corners outside the rounded sheet stay transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    // The half-pixel offsets put the one pixel wide outline on whole pixels: a line centred on 4.5
    // covers 4 to 5 and stays sharp under antialiasing.
    sheet.addRoundedRect(QRectF(4.5, 2.5, 39, 43), 5, 5);
    p.fillPath(sheet, QColor(0x1f, 0x5f, 0xa8));
    p.setPen(QPen(QColor(0x12, 0x3d, 0x70), 1));
    p.drawPath(sheet);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    p.drawText(QRectF(4, 6, 40, 18), Qt::AlignCenter, QStringLiteral("ZAV"));
    p.setPen(QPen(QColor(0xff, 0xd0, 0x40), 2));
    p.drawLine(QPointF(11, 30), QPointF(37, 30));
    p.drawLine(QPointF(11, 36), QPointF(29, 36));
    return image;
}

Bytes ProjectIconPng() {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ProjectIconImage().save(&buffer, "PNG");
    return Bytes(png.begin(), png.end());
}
