// zavide: the development environment.
#include "RtProgram.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RtSetCommandLine(argc, argv);
    return ZavideMain();
}
