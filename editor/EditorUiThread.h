// Runs a piece of editor work on the user-interface thread and waits for it.
//
// On the user-interface thread (or without an application object) the work
// runs at once; from any other thread it is queued to the application
// object's thread and the caller blocks until it has run.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <type_traits>
#include <utility>

template <class Work>
auto RunOnUiThread(Work&& work) -> decltype(work()) {
    using Result = decltype(work());
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return work();
    }
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(
            app, [&work]() { work(); }, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            app, [&work, &result]() { result = work(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}
