// zavlibtool: the library tool. One window; the process ends with code 0 when
// the window has closed.
#include "LibraryToolWindow.h"
#include "RtMessageLoop.h"
#include "RtTranslations.h"
#include "ToolCommands.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's own dialogs (file, message and input boxes) in Chinese like the rest.
    RtLoadQtTranslations();
    gToolCommands.clear();
    {
        LibraryToolWindow window;
        window.show();
        RtMessageLoop();
    }
    gToolCommands.clear();
    return 0;
}
