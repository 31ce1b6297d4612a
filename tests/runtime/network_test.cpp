// RtSystemReportsOnline with and without the system's network information.
#include "RtNetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Compares RtSystemReportsOnline with the plain interface check while no application object
// exists, then with itself across threads. In the second test the main thread runs an event loop
// while a worker asks, until the worker's quit or the timer ends it.
TEST(Network, WithoutApplicationTheInterfacesAnswer) {
    EXPECT_EQ(RtSystemReportsOnline(), RtAnyNetworkInterfaceUp());
}

TEST(Network, WorkerGetsTheAnswerOfTheUserInterfaceThread) {
    int argc = 1;
    char name[] = "network_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const bool here = RtSystemReportsOnline();
    std::atomic<int> there{-1};
    QEventLoop loop;
    std::thread worker([&] {
        there = RtSystemReportsOnline() ? 1 : 0;
        // Queued, so quit runs in the loop's own thread, even when posted before exec.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(there.load(), here ? 1 : 0);
}

}  // namespace
