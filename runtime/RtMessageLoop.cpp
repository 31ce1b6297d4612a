/*
 * Wraps Qt's event loop; the thread test is needed because processEvents serves the calling
 * thread, not the thread that owns the application.
 */
#include "RtMessageLoop.h"

#include <QApplication>
#include <QThread>

int RtMessageLoop() {
    if (!QCoreApplication::instance()) {
        return 0;
    }
    return QCoreApplication::exec();
}

void RtProcessPendingMessages() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
