/*
 * Turns a drag of local files over a registered widget into a call of the target's onFileDropped
 * with one GBK path. The target's Impl is installed as an event filter on the widget that receives
 * the drops, and its drop branch hands the path to Deliver. The registered window also carries a
 * property with a pointer back to the target, which is how RtSimulateFileDrop finds it without a
 * drag. Detach undoes both links, so it runs before every new registration and on destruction.
 */
#include "RtDropTarget.h"

#include "RtDialogs.h"
#include "RtQtText.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace {

constexpr const char* kTargetProperty = "rtDropTarget";

QString FirstLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) {
        return {};
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

// Scroll areas (tree, list) receive drops on their viewport.
QWidget* DropReceiver(QWidget* window) {
    // The filter has to sit on the viewport, because an event filter on the scroll area itself
    // would miss the drops.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) {
        return area->viewport();
    }
    return window;
}

}  // namespace

struct RtDropTarget::Impl : public QObject {
    explicit Impl(RtDropTarget& owner) : owner_(owner) {}

    void Attach(QWidget* window) {
        Detach();
        window_ = window;
        receiver_ = DropReceiver(window);
        receiver_->setAcceptDrops(true);
        receiver_->installEventFilter(this);
        // The property holds a plain pointer that does not own the target, so it must be cleared
        // before the target dies; the destructor does so through Detach.
        window_->setProperty(kTargetProperty, QVariant::fromValue(static_cast<void*>(&owner_)));
    }

    void Detach() {
        // Both are QPointers and turn null when their widget is destroyed, so detaching after the
        // window is gone, or twice, does nothing.
        if (receiver_) {
            receiver_->removeEventFilter(this);
        }
        if (window_) {
            window_->setProperty(kTargetProperty, QVariant());
        }
        receiver_ = nullptr;
        window_ = nullptr;
    }

    void Deliver(const QString& path) {
        if (!owner_.onFileDropped || path.isEmpty()) {
            return;
        }
        // A path GBK cannot spell would name another file: refused, never substituted.
        const std::optional<Text> gbk = RtFromQStringStrict(path);
        if (!gbk) {
            RtRefuseNonGbkPath(path, window_);
            return;
        }
        owner_.onFileDropped(*gbk);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != receiver_) {
            return false;
        }
        switch (event->type()) {
            case QEvent::DragEnter: {
                auto* e = static_cast<QDragEnterEvent*>(event);
                if (!FirstLocalFile(e->mimeData()).isEmpty()) {
                    e->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::DragMove: {
                auto* e = static_cast<QDragMoveEvent*>(event);
                if (!FirstLocalFile(e->mimeData()).isEmpty()) {
                    // Moves need the same answer as the enter event, or the drop could be refused
                    // at the cursor's position.
                    e->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                const QString path = FirstLocalFile(e->mimeData());
                if (path.isEmpty()) {
                    return false;
                }
                // The drop counts as taken even when Deliver then refuses the path for its
                // spelling.
                e->acceptProposedAction();
                Deliver(path);
                return true;
            }
            default:
                return false;
        }
    }

    RtDropTarget& owner_;
    QPointer<QWidget> window_;
    QPointer<QWidget> receiver_;
};

RtDropTarget::RtDropTarget() : impl(std::make_unique<Impl>(*this)) {}

RtDropTarget::~RtDropTarget() {
    impl->Detach();
}

QWidget* RtWindowHandle(QWidget* control) {
    return control;
}

bool RtRegisterDropTarget(RtDropTarget& target, QWidget* window) {
    if (!window) {
        return false;
    }
    target.impl->Attach(window);
    return true;
}

void RtDestroyUnit(RtDropTarget& target) {
    target.impl->Detach();
}

bool RtSimulateFileDrop(QWidget* window, std::string_view path) {
    if (!window) {
        return false;
    }
    // On a window without the property the variant is empty and converts to a null pointer.
    auto* target = static_cast<RtDropTarget*>(window->property(kTargetProperty).value<void*>());
    if (!target) {
        return false;
    }
    // The path goes on exactly as given, without Deliver's empty or GBK checks; the result is true
    // even when no handler is set.
    if (target->onFileDropped) {
        target->onFileDropped(Text(path));
    }
    return true;
}
