#include "RtProgram.h"

#include "RtCodeSet.h"
#include "RtControls.h"
#include "RtFiles.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::mutex gMutex;
std::condition_variable gWorkersDone;
int gRunningWorkers = 0;
// Atomic so that RtEndRequested can be polled from a worker without taking gMutex.
std::atomic<bool> gEndRequested{false};
bool gExitRoutinesRan = false;
std::vector<std::function<void()>> gExitRoutines;
TextArray gCommandLine;
bool gRecordUrls = false;
TextArray gOpenedUrls;
TextArray gOpenedFolders;
std::function<void(int)> gEndHook;

bool HaveGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Waits for the workers while carrying out what they hand to this thread.
void WaitForWorkers() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(gMutex);
            if (gRunningWorkers == 0) {
                return;
            }
            // The wait is short because a worker handing over a call does not signal this
            // condition. One blocked in RtRunOnUiThread is served by processEvents in a following
            // round, after a pause of about 5 ms; waiting for the count alone would deadlock.
            gWorkersDone.wait_for(lock, std::chrono::milliseconds(5));
            if (gRunningWorkers == 0) {
                return;
            }
        }
        if (QCoreApplication::instance() && RtIsUiThread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
}

void EndOnUiThread(int exitCode) {
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        hook = gEndHook;
    }
    // A hook takes the place of the whole ending: neither the exit routines nor _Exit follow.
    if (hook) {
        hook(exitCode);
        return;
    }
    RtRunExitRoutines();
    // _Exit does not flush stdio buffers, so pending output has to be written here.
    std::fflush(stdout);
    std::fflush(stderr);
    // The globals are gone: nothing of the program may run any more, so the
    // process ends here rather than unwinding through the handlers.
    std::_Exit(exitCode);
}

}  // namespace

void RtStartThread(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Counted before the thread exists, so an end that begins right after this call still
        // waits for it. Counting inside the thread would leave a gap.
        ++gRunningWorkers;
    }
    std::thread([fn = std::move(fn)]() {
        fn();
        std::lock_guard<std::mutex> lock(gMutex);
        --gRunningWorkers;
        gWorkersDone.notify_all();
    }).detach();
}

int RtRunningThreads() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gRunningWorkers;
}

bool RtIsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object every thread passes as the user-interface thread, and
    // RtRunOnUiThread then runs its function in place.
    return !app || QThread::currentThread() == app->thread();
}

void RtRunOnUiThread(std::function<void()> fn, bool wait) {
    QCoreApplication* app = QCoreApplication::instance();
    // Already on the right thread, the call runs at once even when wait is false. A blocking
    // queued call to one's own thread would deadlock.
    if (!app || RtIsUiThread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void RtEndProgram(int exitCode) {
    gEndRequested = true;
    // Does not wait: a worker blocked here would stay counted as running, while the ending waits
    // for that count to reach 0.
    RtRunOnUiThread([exitCode] { EndOnUiThread(exitCode); }, false);
}

bool RtEndRequested() {
    return gEndRequested;
}

void RtRegisterExitRoutine(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(gMutex);
    gExitRoutines.push_back(std::move(fn));
}

void RtRunExitRoutines() {
    // Set before the wait, so that workers polling RtEndRequested can finish. A worker must not
    // call this function itself, since it would wait for its own end.
    gEndRequested = true;
    WaitForWorkers();
    std::vector<std::function<void()>> routines;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gExitRoutinesRan) {
            return;
        }
        gExitRoutinesRan = true;
        // Copied so the routines run unlocked, in order of registration. One registered by a
        // running routine is stored but not run in this pass.
        routines = gExitRoutines;
    }
    for (auto& routine : routines) {
        routine();
    }
}

void RtSetCommandLine(int argc, char** argv) {
    TextArray args;
    // Starts at 1, leaving out the program's own path.
    for (int i = 1; i < argc; ++i) {
        args.push_back(RtUtf8ToGbkText(argv[i]));
    }
    std::lock_guard<std::mutex> lock(gMutex);
    gCommandLine = std::move(args);
}

TextArray RtGetCommandLine() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gCommandLine;
}

std::int64_t RtTickCount() {
    using namespace std::chrono;
    // The steady clock does not follow changes of the system time; differences between two
    // readings are what carry meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Text RtClipboardText() {
    if (!HaveGuiApplication()) {
        return {};
    }
    return RtFromQString(QGuiApplication::clipboard()->text());
}

void RtSetClipboardText(std::string_view text) {
    if (!HaveGuiApplication()) {
        return;
    }
    QGuiApplication::clipboard()->setText(RtQString(text));
}

namespace {

// The address in its encoded form: UTF-8 with every byte of 0x80 and up
// percent-encoded; nullopt when the text is no valid GBK.
std::optional<QByteArray> EncodedAddress(std::string_view url) {
    const std::optional<std::string> utf8 = RtGbkToUtf8Strict(url);
    if (!utf8) {
        return std::nullopt;
    }
    QByteArray encoded;
    for (const char c : *utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            encoded += '%';
            encoded += QByteArray(1, c).toHex().toUpper();
        } else {
            encoded += c;
        }
    }
    return encoded;
}

// Scheme and authority in lower case, the rest as it stands.
QByteArray LowerSchemeAndAuthority(QByteArray address) {
    const qsizetype start = address.indexOf("://");
    if (start < 0) {
        return address;
    }
    qsizetype end = start + 3;
    while (end < address.size() && address[end] != '/' && address[end] != '?' && address[end] != '#') {
        ++end;
    }
    return address.left(end).toLower() + address.mid(end);
}

}  // namespace

bool RtOpenUrl(std::string_view url) {
    return RtOpenUrl(url, {});
}

bool RtOpenUrl(std::string_view url, std::function<void()> onFailed) {
    const std::optional<QByteArray> written = EncodedAddress(url);
    if (!written) {
        return false;
    }
    const QUrl address = QUrl::fromEncoded(*written, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        address.host().isEmpty()) {
        return false;
    }
    // The browser gets the address exactly as written: one that Qt would
    // hand on in another form (repaired, re-encoded, decoded) is refused,
    // so what a caller checked is what opens.
    if (address.toEncoded() != LowerSchemeAndAuthority(*written)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gRecordUrls) {
            gOpenedUrls.emplace_back(url);
            return true;
        }
    }
    if (!HaveGuiApplication()) {
        return false;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!onFailed || opener.isEmpty()) {
        return QDesktopServices::openUrl(address);
    }
    // The opener's exit tells whether a browser took the address. It may run
    // as long as the browser does; one still running when the program ends
    // is left running.
    auto* process = new QProcess();
    process->setProgram(opener);
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFailed](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0) {
                             onFailed();
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, onFailed](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) {
                             onFailed();
                             process->deleteLater();
                         }
                     });
    process->start();
    return true;
}

bool RtOpenFolder(std::string_view folder) {
    if (folder.empty() || !RtIsFolder(folder)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gRecordUrls) {
            gOpenedFolders.emplace_back(folder);
            return true;
        }
    }
    return HaveGuiApplication() && QDesktopServices::openUrl(QUrl::fromLocalFile(RtQString(folder)));
}

TextArray RtTestOpenedFolders() {
    std::lock_guard<std::mutex> lock(gMutex);
    TextArray folders;
    // The swap empties the record, so the next call returns just the folders opened since this
    // one.
    folders.swap(gOpenedFolders);
    return folders;
}

void RtTestRecordUrls(bool on) {
    std::lock_guard<std::mutex> lock(gMutex);
    gRecordUrls = on;
}

TextArray RtTestOpenedUrls() {
    std::lock_guard<std::mutex> lock(gMutex);
    TextArray urls;
    urls.swap(gOpenedUrls);
    return urls;
}

void RtTestSetEndHook(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEndHook = std::move(hook);
}

// Makes the ending repeatable within one process. The worker count, end hook, command line and
// recorded addresses are left as they are.
void RtTestResetProgram() {
    std::lock_guard<std::mutex> lock(gMutex);
    gEndRequested = false;
    gExitRoutinesRan = false;
    gExitRoutines.clear();
}
