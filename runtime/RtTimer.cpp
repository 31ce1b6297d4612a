/*
 * Runs a handler from a QTimer that belongs to its owner, not to this class, so the timer may
 * vanish first and is checked before use. Interval changes reach the timer through Apply.
 */
#include "RtTimer.h"

#include "RtProgram.h"

#include <QTimer>

RtTimer::RtTimer(QObject* owner, const char* name, int interval, std::function<void()> onTick)
    : timer_(new QTimer(owner)), onTick_(std::move(onTick)) {
    timer_->setObjectName(QString::fromUtf8(name));
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { Tick(); });
    Apply(interval);
}

RtTimer::~RtTimer() {
    if (timer_) {
        timer_->stop();
        // The timer can live on with its owner, so the connection that holds this must go.
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
    }
}

void RtTimer::SetInterval(int milliseconds) {
    if (RtIsUiThread()) {
        Apply(milliseconds);
        return;
    }
    // Stored at once, so Interval answers the new value before the queued call runs.
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    QPointer<QTimer> timer = timer_;
    RtRunOnUiThread(
        [this, timer, milliseconds] {
            if (timer) {
                Apply(milliseconds);
            }
        },
        false);
}

void RtTimer::Tick() {
    if (onTick_) {
        onTick_();
    }
}

void RtTimer::Apply(int milliseconds) {
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    if (!timer_) {
        return;
    }
    if (interval_ == 0) {
        timer_->stop();
    } else {
        timer_->start(interval_);
    }
}
