// The program layer of the runtime: work handed to the user-interface thread,
// the end of the program with its exit routines, web addresses, timers,
// forms and their geometry.
#include "GbkLiteral.h"
#include "RtMenu.h"
#include "RtProgram.h"
#include "RtTimer.h"
#include "RtWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <thread>

namespace {

// Queued calls from workers, timers and window events run only while this thread processes events,
// so waiting tests pump here instead of sleeping. Nothing is returned: after a timeout the
// caller's next expectations have to fail. The time is checked between slices of up to 10 ms, so
// the limit can be overrun slightly.
void PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

TEST(RtOpenUrl, OnlyHttpAndHttpsAreOpened) {
    RtTestRecordUrls(true);
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://127.0.0.1:8080/demo.php", true},
        {"https://example.org/", true},
        {"HTTPS://example.org/x", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zav://run", false},
        {"/usr/bin/xterm", false},
        {"", false},
        {"http://", false},
        {"ftp://example.org/", false},
        // Opened only as written: what Qt would repair, decode or re-encode
        // would reach the browser as another address.
        {"https://Example.ORG/Setup.exe", true},
        {"https://example.org/%E4%B8%AD", true},
        {"https://example.org/a%2fb", false},
        {"https://example.org/%41", false},
        {"https://example.org/a b", false},
        {"https://evil.example\\@example.org/", false},
        {"https:///example.org/x", false},
        {"https://example.org/\xFF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RtOpenUrl(c.url), c.opened) << c.url;
    }
    // A path with Chinese characters is a valid address as written.
    EXPECT_TRUE(RtOpenUrl(GBK("https://example.org/下载/中文.zip")));
    const TextArray opened = RtTestOpenedUrls();
    // Five rows of the table are accepted and the Chinese path makes six; a refused address leaves
    // no entry. Index 3 is therefore the fourth accepted row, whose capitals must come back
    // unchanged. ASSERT, because the lines below index the array.
    ASSERT_EQ(opened.size(), 6u);
    EXPECT_EQ(opened[0], "http://127.0.0.1:8080/demo.php");
    EXPECT_EQ(opened[3], "https://Example.ORG/Setup.exe");
    RtTestRecordUrls(false);
}

TEST(RtRunOnUiThread, WorkerWaitsForTheUserInterfaceThread) {
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> workerDone{false};
    RtStartThread([&] {
        // The second argument makes the worker wait until the call has run. That keeps the
        // captured references valid and means that workerDone, once seen, implies ranOnUi has its
        // final value.
        RtRunOnUiThread([&] { ranOnUi = RtIsUiThread(); }, true);
        workerDone = true;
    });
    // Has to pump rather than block: the worker stands still until this thread serves its call, so
    // a plain join here would never return.
    PumpUntil([&] { return workerDone.load(); });
    EXPECT_TRUE(workerDone);
    EXPECT_TRUE(ranOnUi);
    // The worker sets workerDone before its function returns, so the thread count can lag behind
    // and is waited for separately.
    PumpUntil([] { return RtRunningThreads() == 0; });
    EXPECT_EQ(RtRunningThreads(), 0);
}

TEST(RtEndProgram, FromAWorkerEndsOnTheUserInterfaceThreadAndRoutinesRunOnce) {
    // The end request and the exit routines belong to the program, not to an object, so they are
    // reset before the test and again after it to keep tests independent.
    RtTestResetProgram();
    std::atomic<int> ends{0};
    std::atomic<bool> endOnUi{false};
    RtTestSetEndHook([&](int code) {
        EXPECT_EQ(code, 3);
        endOnUi = RtIsUiThread();
        ++ends;
    });
    int routineRuns = 0;
    std::atomic<bool> workerSawStop{false};
    RtRegisterExitRoutine([&] { ++routineRuns; });
    RtStartThread([&] {
        RtEndProgram(3);
        workerSawStop = RtEndRequested();
    });
    // Waits for both conditions, because the hook can run on this thread before the worker has
    // stored workerSawStop.
    PumpUntil([&] { return ends.load() == 1 && RtRunningThreads() == 0; });
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(endOnUi);
    EXPECT_TRUE(workerSawStop);
    // Every end calls the exit routines; they run once.
    RtRunExitRoutines();
    RtRunExitRoutines();
    EXPECT_EQ(routineRuns, 1);
    // The hook captures locals by reference and must be gone before they are.
    RtTestSetEndHook({});
    RtTestResetProgram();
}

TEST(RtRunExitRoutines, WaitsForWorkersThatNeedTheUserInterfaceThread) {
    RtTestResetProgram();
    std::atomic<bool> workerFinished{false};
    bool finishedBeforeRoutine = false;
    // Copies the flag at the moment the routine runs, so it records the order: true only if the
    // worker had finished before the routines began.
    RtRegisterExitRoutine([&] { finishedBeforeRoutine = workerFinished; });
    // Nothing else in this test asks for an end, so this loop ends only when RtRunExitRoutines
    // itself makes RtEndRequested true. The worker then waits on the thread that is waiting for
    // it; if RtRunExitRoutines did not serve handed-over calls meanwhile, both would hang.
    RtStartThread([&] {
        while (!RtEndRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The worker still hands work to the ending user-interface thread.
        RtRunOnUiThread([] {}, true);
        workerFinished = true;
    });
    RtRunExitRoutines();
    EXPECT_TRUE(finishedBeforeRoutine);
    RtTestResetProgram();
}

TEST(RtTimer, IntervalZeroStopsAndAWorkerMayChangeIt) {
    QObject owner;
    int ticks = 0;
    RtTimer timer(&owner, "t", 0, [&] { ++ticks; });
    QTest::qWait(50);
    EXPECT_EQ(ticks, 0);
    timer.SetInterval(5);
    PumpUntil([&] { return ticks >= 3; });
    EXPECT_GE(ticks, 3);
    // The join makes the change complete before the interval is read back on this thread.
    std::thread([&] { timer.SetInterval(0); }).join();
    EXPECT_EQ(timer.Interval(), 0);
    // Lets whatever is still queued for this thread run before the count is taken, so a tick
    // already pending is not mistaken for one after the stop.
    QApplication::processEvents();
    const int seen = ticks;
    QTest::qWait(50);
    EXPECT_EQ(ticks, seen);
}

// Counts the calls of the form's hooks. allowClose is the answer given to the close query; while
// it is false, close() leaves the window open.
class CountingForm : public RtForm {
  public:
    int created = 0, queries = 0, destroyed = 0;
    bool allowClose = true;
    void OnCreated() override { ++created; }
    bool OnQueryClose() override {
        ++queries;
        return allowClose;
    }
    void OnDestroyed() override { ++destroyed; }
};

TEST(RtLoadWindow, OneInstanceQueryCloseAndDestroy) {
    int made = 0;
    CountingForm* last = nullptr;
    RtWindowClass cls{"test",
                      [&](QWidget* owner) -> RtForm* {
                          ++made;
                          last = new CountingForm();
                          // Passing Qt::Window keeps the form a top-level window; setParent
                          // without flags would turn it into a child widget.
                          last->setParent(owner, Qt::Window);
                          return last;
                      },
                      {}};
    EXPECT_FALSE(RtWindowExists(cls));
    RtForm* a = RtLoadWindow(cls, nullptr, false);
    RtForm* b = RtLoadWindow(cls, nullptr, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(last->created, 1);
    EXPECT_TRUE(RtWindowExists(cls));
    last->allowClose = false;
    a->close();
    EXPECT_TRUE(RtWindowExists(cls));
    EXPECT_EQ(last->queries, 1);
    last->allowClose = true;
    a->close();
    EXPECT_FALSE(RtWindowExists(cls));
    // The form is no longer the class's instance but can still be read here, since its deletion is
    // deferred and delivered at the end of the test.
    EXPECT_EQ(last->destroyed, 1);
    // RtCloseWindow destroys without asking.
    RtLoadWindow(cls, nullptr, false);
    EXPECT_EQ(made, 2);
    // The second load made a new form, and last now points to it, so the count is taken afresh.
    const int queriesBefore = last->queries;
    RtCloseWindow(cls);
    EXPECT_EQ(last->queries, queriesBefore);
    EXPECT_FALSE(RtWindowExists(cls));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RtLoadWindow, ModalReturnsWhenTheWindowCloses) {
    RtWindowClass cls{"modal", [](QWidget*) -> RtForm* { return new RtForm(); }, {}};
    // Must be scheduled before the load: the modal call blocks, and the timer fires inside its
    // event loop.
    QTimer::singleShot(20, [&] { RtCloseWindow(cls); });
    EXPECT_EQ(RtLoadWindow(cls, nullptr, true), nullptr);
    EXPECT_FALSE(RtWindowExists(cls));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(RtWindowGeometry, OuterFrameAndState) {
    RtForm form;
    form.SetDesignFrame(50, 60, 700, 500);
    form.show();
    EXPECT_EQ(RtWindowLeft(&form), 50);
    EXPECT_EQ(RtWindowTop(&form), 60);
    EXPECT_EQ(RtWindowWidth(&form), 700);
    EXPECT_EQ(RtWindowHeight(&form), 500);
    RtSetWindowWidth(&form, 640);
    RtSetWindowHeight(&form, 480);
    EXPECT_EQ(RtWindowWidth(&form), 640);
    EXPECT_EQ(RtWindowHeight(&form), 480);
    EXPECT_EQ(form.frameGeometry().width(), 640);
    // Read from another thread: the values the form keeps.
    int fromWorker = 0;
    // This thread sits in join and serves no calls, so the width has to come from stored values;
    // handing the read over to this thread would deadlock.
    std::thread([&] { fromWorker = RtWindowWidth(&form); }).join();
    EXPECT_EQ(fromWorker, 640);
    EXPECT_EQ(RtWindowState(&form), 0);
    RtSetWindowState(&form, 3);
    EXPECT_EQ(RtWindowState(&form), 3);
    RtSetWindowState(&form, 0);
    EXPECT_EQ(RtWindowState(&form), 0);
}

TEST(RtWindowGeometry, AFrameOffEveryScreenComesBackToThePrimaryScreen) {
    EXPECT_TRUE(RtFrameIsVisible(0, 0, 800, 600));
    EXPECT_FALSE(RtFrameIsVisible(-5000, -5000, 800, 600));
    EXPECT_FALSE(RtFrameIsVisible(RtScreenWidth() + 10, 0, 800, 600));
    // Only a sliver showing: not reachable.
    EXPECT_FALSE(RtFrameIsVisible(-795, 10, 800, 600));
    RtForm form;
    form.show();
    form.move(-5000, 40000);
    RtKeepWindowOnScreen(&form);
    const QRect f = form.frameGeometry();
    EXPECT_TRUE(RtFrameIsVisible(f.x(), f.y(), f.width(), f.height()));
}

TEST(RtToolbar, IndexCountsSeparators) {
    QToolBar bar;
    bar.addAction(QStringLiteral("a"));
    bar.addSeparator();
    bar.addAction(QStringLiteral("b"));
    std::vector<int> clicked;
    // Indexes are a = 0, separator = 1, b = 2. A click on the separator returns false and does not
    // reach the callback, which leaves {2, 0} in the list.
    RtBindToolbar(&bar, [&](int i) { clicked.push_back(i); });
    EXPECT_TRUE(RtToolbarClick(&bar, 2));
    EXPECT_FALSE(RtToolbarClick(&bar, 1));
    EXPECT_TRUE(RtToolbarClick(&bar, 0));
    EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
}

}  // namespace
