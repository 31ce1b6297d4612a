/*
 * Answers from Qt's reachability backend where it has an opinion and from the interface list
 * otherwise. The value -1 carries "no answer" up from AskBackend through BackendAnswer and is what
 * triggers the fallback.
 */
#include "RtNetwork.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QThread>

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace {

// -1 unknown, 0 offline, 1 online. Runs on the application's thread.
int AskBackend() {
    // Needs no lock, because AskBackend runs on the application's thread alone. Loading is
    // attempted once, even if it fails.
    static bool tried = false;
    if (!tried) {
        tried = true;
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    if (info == nullptr)
        return -1;
    switch (info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return 0;
        // Local and Site count as connected too: the question is about a network, not about the
        // internet.
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            return 1;
        case QNetworkInformation::Reachability::Unknown:
            break;
    }
    return -1;
}

int BackendAnswer() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return -1;
    if (QThread::currentThread() == app->thread())
        return AskBackend();
    // Shared with the queued call, which may run after the wait below has timed out and this
    // function has returned; the promise must still exist then.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    QMetaObject::invokeMethod(
        app, [answer] { answer->set_value(AskBackend()); }, Qt::QueuedConnection);
    // The limit keeps a busy application thread, or one that is itself waiting for this thread,
    // from blocking the caller forever.
    if (result.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        return -1;
    return result.get();
}

}  // namespace

bool RtAnyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (ifaddrs* entry = list; entry != nullptr && !up; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

bool RtSystemReportsOnline() {
    const int answer = BackendAnswer();
    if (answer != -1)
        return answer == 1;
    return RtAnyNetworkInterfaceUp();
}
