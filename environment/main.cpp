// zavide: the development environment.
#include "RtProgram.h"
#include "RtTranslations.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RtLoadQtTranslations();
    // Must come before ZavideMain, whose window handler reads the arguments to open a project.
    RtSetCommandLine(argc, argv);
    return ZavideMain();
}
