// Pending messages are dispatched on the user-interface thread only.
#include "RtMessageLoop.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <thread>

TEST(MessageLoop, ProcessPendingMessagesDispatchesWhatIsQueuedAndReturns) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The application is local to this test and destroyed at its end, which lets the next test run
    // without one.
    QCoreApplication app(argc, argv);

    int ran = 0;
    QMetaObject::invokeMethod(
        &app, [&] { ++ran; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &app, [&] { ++ran; }, Qt::QueuedConnection);
    // Queued calls are only posted, so neither has run yet, although this is the application's own
    // thread.
    EXPECT_EQ(ran, 0);
    RtProcessPendingMessages();
    EXPECT_EQ(ran, 2);

    // From another thread it leaves the user-interface thread's queue alone.
    QMetaObject::invokeMethod(
        &app, [&] { ++ran; }, Qt::QueuedConnection);
    std::thread worker([] { RtProcessPendingMessages(); });
    // Waiting for the worker ensures that its call is over before ran is read.
    worker.join();
    EXPECT_EQ(ran, 2);
    RtProcessPendingMessages();
    EXPECT_EQ(ran, 3);
}

TEST(MessageLoop, WithoutAnApplicationNothingHappens) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    RtProcessPendingMessages();
    // With no application the loop returns 0 at once instead of waiting for messages.
    EXPECT_EQ(RtMessageLoop(), 0);
}
