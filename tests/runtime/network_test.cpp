// RtSystemReportsOnline with and without the system's network information,
// and the interface rule over lists of interfaces the test gives.
#include "RtNetwork.h"

#include "FakeInterfaces.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kUpRunning = IFF_UP | IFF_RUNNING;

struct InterfaceCase {
    const char* what;
    std::vector<FakeInterface> interfaces;
    bool online;
};

const InterfaceCase kInterfaceCases[] = {
    {"no interface at all", {}, false},
    {"loopback only", {{"lo", kUpRunning | IFF_LOOPBACK}}, false},
    {"up but not running", {{"lo", kUpRunning | IFF_LOOPBACK}, {"eth0", IFF_UP}}, false},
    {"running but not up", {{"eth0", IFF_RUNNING}}, false},
    {"down", {{"eth0", 0}}, false},
    {"one up and running", {{"lo", kUpRunning | IFF_LOOPBACK}, {"eth0", kUpRunning}}, true},
    {"first of several", {{"wlan0", kUpRunning | IFF_BROADCAST}, {"eth0", IFF_UP}}, true},
    {"last of several", {{"eth0", IFF_UP}, {"lo", kUpRunning | IFF_LOOPBACK}, {"wlan0", kUpRunning}}, true},
    {"point to point", {{"ppp0", kUpRunning | IFF_POINTOPOINT}}, true},
};

class NetworkInterfaces : public ::testing::Test {
  protected:
    void TearDown() override { ClearFakeInterfaces(); }
};

TEST_F(NetworkInterfaces, AnInterfaceOtherThanLoopbackThatIsUpAndRunningCounts) {
    for (const InterfaceCase& c : kInterfaceCases) {
        SetFakeInterfaces(c.interfaces);
        EXPECT_EQ(RtAnyNetworkInterfaceUp(), c.online) << c.what;
        // Without an application there is no backend: the rule answers.
        EXPECT_EQ(RtSystemReportsOnline(), c.online) << c.what;
    }
}

TEST_F(NetworkInterfaces, NoListMeansOffline) {
    SetFakeInterfacesFailing();
    EXPECT_FALSE(RtAnyNetworkInterfaceUp());
    EXPECT_FALSE(RtSystemReportsOnline());
}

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
    // The worker's question reaches the application object as a queued call;
    // the filter sees it arrive there before it runs.
    struct CallSeen : QObject {
        std::atomic<bool> seen{false};
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MetaCall) {
                seen = true;
            }
            return false;
        }
    } filter;
    app.installEventFilter(&filter);
    std::atomic<int> there{-1};
    std::atomic<bool> askedThere{false};
    std::atomic<bool> timedOut{false};
    QEventLoop loop;
    std::thread worker([&] {
        there = RtSystemReportsOnline() ? 1 : 0;
        // Answered by the user-interface thread, not by the worker's own
        // fallback after giving up waiting.
        askedThere = filter.seen.load();
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer::singleShot(20000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    worker.join();
    app.removeEventFilter(&filter);
    EXPECT_FALSE(timedOut.load()) << "the worker got no answer";
    EXPECT_TRUE(askedThere.load()) << "the hand-off to the user-interface thread timed out";
    EXPECT_EQ(there.load(), here ? 1 : 0);
}

}  // namespace
