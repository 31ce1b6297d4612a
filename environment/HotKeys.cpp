#include "HotKeys.h"

#include "CommandHelp.h"
#include "KeyboardHook.h"
#include "VirtualKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// A key event reaches the application's filters once for each receiver: the
// window, then the focus widget, then each parent that the widget before it
// left the key to. A shortcut override comes before the press and may be all
// that is seen of it, when a shortcut takes the key. The filter reports each
// key event once: a press at its override (or at the press itself when there
// was none), a release when it arrives.
class KeyEventFilter : public QObject {
  public:
    explicit KeyEventFilter(QObject* parent) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool operator==(const Press&) const = default;
    };
    // True when the event is one already seen, passed on to a parent.
    bool Propagated(QObject* watched, const QEvent* event) const;

    const QEvent* event_ = nullptr;
    QEvent::Type type_ = QEvent::None;
    QPointer<QObject> receiver_;
    std::optional<Press> announced_;  // reported at its shortcut override
};

void Report(const QKeyEvent& key, bool release) {
    KeyEventRecord record;
    record.virtualKey = static_cast<std::uint32_t>(LowLevelVirtualKeyOf(key));
    const auto lParam = static_cast<std::uint32_t>(KeyMessageLParam(key, release));
    record.scanCode = (lParam >> 16) & 0xFF;
    const bool alt = (key.modifiers() & Qt::AltModifier) != 0;
    record.flags = ((lParam >> 24) & 1 ? kKeyFlagExtended : 0) | (alt ? kKeyFlagAltDown : 0) |
                   (release ? kKeyFlagUp : 0);
    record.time = static_cast<std::uint32_t>(key.timestamp());
    const std::uintptr_t message =
        release ? (alt ? kKeyMessageSysUp : kKeyMessageUp) : (alt ? kKeyMessageSysDown : kKeyMessageDown);
    KeyboardHookProc(0, message, reinterpret_cast<std::intptr_t>(&record));
}

bool KeyEventFilter::Propagated(QObject* watched, const QEvent* event) const {
    if (event != event_ || event->type() != type_ || !receiver_ || !watched->isWidgetType()) {
        return false;
    }
    auto* next = static_cast<QWidget*>(watched);
    if (receiver_->isWidgetType()) {
        return next->isAncestorOf(static_cast<QWidget*>(receiver_.data()));
    }
    auto* window = qobject_cast<QWindow*>(receiver_.data());
    return window && next->window()->windowHandle() == window;
}

bool KeyEventFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return false;
    }
    if (Propagated(watched, event)) {
        return false;
    }
    event_ = event;
    type_ = type;
    receiver_ = watched;
    const auto& key = *static_cast<const QKeyEvent*>(event);
    const Press press{key.key(), key.modifiers(), key.isAutoRepeat()};
    if (type == QEvent::ShortcutOverride) {
        announced_ = press;
        Report(key, false);
    } else if (type == QEvent::KeyPress) {
        const bool announced = announced_ == press;
        announced_.reset();
        if (!announced) {
            Report(key, false);
        }
    } else {
        announced_.reset();
        if (!key.isAutoRepeat()) {  // a held key repeats its presses only
            Report(key, true);
        }
    }
    return false;
}

QPointer<KeyEventFilter> gFilter;

int InstallFilter() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return 0;
    }
    if (!gFilter) {
        gFilter = new KeyEventFilter(app);
        app->installEventFilter(gFilter);
    }
    return 1;
}

void RemoveFilter(int) {
    if (gFilter) {
        // The filter may be on the stack (a key that led to the close).
        QCoreApplication::instance()->removeEventFilter(gFilter);
        gFilter->deleteLater();
        gFilter = nullptr;
    }
}

std::intptr_t PassOn(int, int, std::uintptr_t, std::intptr_t) {
    return 0;  // the filter lets every event through
}

}  // namespace

void InstallHotKeys() {
    KeyboardHookSource source;
    source.install = InstallFilter;
    source.remove = RemoveFilter;
    source.callNext = PassOn;
    SetKeyboardHookSource(source);
    InstallKeyboardHook(OnHotKey);
}

void RemoveHotKeys() {
    RemoveKeyboardHook();
}
