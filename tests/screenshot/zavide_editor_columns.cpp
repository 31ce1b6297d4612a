// zavide's main editor in its font 宋体 (or the substitute the install script
// provides where 宋体 is missing) on an X server: lines of narrow, wide and
// Chinese characters between two bars, each line four columns wide. Saves a
// picture of the editor and checks it: every closing bar stands in the same
// pixel column, every ASCII character takes one column and every Chinese
// character two. Prints the figures; fails when the columns do not line up.
#include "CodeEditor.h"
#include "Globals.h"
#include "MainWindow.h"
#include "RtDialogs.h"
#include "Startup.h"
#include "ZavideProgramFolder.h"

#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Four columns between the bars on every line.
const char* const kLines[] = {"|iiii|", "|WWWW|", "|中文|", "|a中b|", "|12中|", "|中34|"};

long Send(QsciScintillaBase* e, unsigned message, unsigned long w = 0, long l = 0) {
    return e->SendScintilla(message, w, l);
}

// The first and the last pixel column of a pixel row that some glyph inks
// (the background is white; the bars are drawn in the operator colour).
std::pair<int, int> InkEnds(const QImage& image, int y, int from) {
    int first = -1;
    int last = -1;
    for (int x = from; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if ((255 - c.red()) + (255 - c.green()) + (255 - c.blue()) > 200) {
            if (first < 0) {
                first = x;
            }
            last = x;
        }
    }
    return {first, last};
}

// Checks the editor's layout and its picture; true when the columns line up.
bool CheckColumns(QsciScintillaBase* e, const QString& out) {
    using B = QsciScintillaBase;
    bool ok = true;
    const int width = static_cast<int>(Send(e, B::SCI_TEXTWIDTH, 32, reinterpret_cast<long>("x")));
    const QImage picture = e->viewport()->grab().toImage();
    if (!picture.save(out, "PNG")) {
        std::fprintf(stderr, "could not save %s\n", out.toLocal8Bit().constData());
        ok = false;
    }
    const int textStart = static_cast<int>(Send(e, B::SCI_POINTXFROMPOSITION, 0, 0));
    int closingPixel = -1;
    for (int line = 0; line < static_cast<int>(std::size(kLines)); ++line) {
        const long start = Send(e, B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = Send(e, B::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        // Every character's left edge, as the editor lays the line out.
        std::vector<int> edges;
        for (long p = start; p <= end; p = Send(e, B::SCI_POSITIONAFTER, static_cast<unsigned long>(p))) {
            edges.push_back(static_cast<int>(Send(e, B::SCI_POINTXFROMPOSITION, 0, p)));
            if (p == end) {
                break;
            }
        }
        const QString text = QString::fromUtf8(kLines[line]);
        int column = 0;
        for (int i = 0; i + 1 < static_cast<int>(edges.size()) && i < text.size(); ++i) {
            const int columns = text.at(i).unicode() < 0x80 ? 1 : 2;
            const int advance = edges[static_cast<std::size_t>(i) + 1] - edges[static_cast<std::size_t>(i)];
            if (std::abs(advance - columns * width) > 1) {
                std::fprintf(stderr, "line %d character %d: %d pixels, not %d columns of %d\n", line + 1,
                             i + 1, advance, columns, width);
                ok = false;
            }
            column += columns;
        }
        // The picture: the closing bar at the same pixel column on every line.
        const int y = static_cast<int>(Send(e, B::SCI_POINTYFROMPOSITION, 0, start)) +
                      static_cast<int>(Send(e, B::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) / 2;
        const auto [first, last] = InkEnds(picture, y, textStart);
        std::printf("line %d \"%s\": %d columns, bars at pixels %d and %d\n", line + 1, kLines[line], column,
                    first, last);
        if (column != 6 || first < 0 || std::abs(first - textStart) > width) {
            ok = false;
        }
        if (closingPixel < 0) {
            closingPixel = last;
        } else if (std::abs(last - closingPixel) > 1) {
            std::fprintf(stderr, "line %d: the closing bar is at pixel %d, not %d\n", line + 1, last,
                         closingPixel);
            ok = false;
        }
    }
    std::printf("column width %d pixels\n", width);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zavide_editor_columns OUTPUT.png\n");
        return 2;
    }
    ZavideProgramFolder program;
    InitGlobals();
    LoadMainWindow();
    MainWindow* w = MainWindowForm();
    if (!w || !gMainEditor) {
        return 1;
    }
    QsciScintillaBase* editor = gMainEditor->GetEditorHandle();
    std::string text;
    for (const char* line : kLines) {
        text += std::string(line) + "\r\n";
    }
    editor->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
    gMainEditor->GotoPos(gMainEditor->GetLength());  // the caret line below the others
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(out).absolutePath());
    int rc = 1;
    QTimer::singleShot(500, [&] {
        rc = CheckColumns(editor, out) ? 0 : 1;
        // Ending asks to save the text set above: answered 否.
        gMainEditor->SetSavePoint();
        RtTestEnableDialogHook(true);
        RtTestAnswerMessageBox(kRtIdNo);
        app.quit();
    });
    app.exec();
    std::printf("%s %s\n", rc == 0 ? "columns line up in" : "columns do not line up in", argv[1]);
    return rc;
}
