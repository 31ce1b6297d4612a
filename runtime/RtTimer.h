// The timer unit: a tick handler that runs every Interval milliseconds on the
// user-interface thread; Interval 0 stops it.
//
// Interval may be read from any thread; setting it from another thread is
// carried out on the user-interface thread (not waited for).
#pragma once

#include <QPointer>

#include <atomic>
#include <functional>

class QObject;
class QTimer;

class RtTimer {
  public:
    // The timer belongs to owner (it stops when owner goes). name becomes its
    // objectName.
    RtTimer(QObject* owner, const char* name, int interval, std::function<void()> onTick);
    ~RtTimer();
    RtTimer(const RtTimer&) = delete;
    RtTimer& operator=(const RtTimer&) = delete;

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    // Runs the tick handler as the timer would (for tests).
    void Tick();

  private:
    void Apply(int milliseconds);

    QPointer<QTimer> timer_;
    std::atomic<int> interval_{0};
    std::function<void()> onTick_;
};
