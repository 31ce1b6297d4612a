#include "RtMessageLoop.h"

#include <QApplication>

int RtMessageLoop() {
    if (!QCoreApplication::instance()) {
        return 0;
    }
    return QCoreApplication::exec();
}
