#include "RtWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#if defined(ZAV_HAVE_XCB) && QT_CONFIG(xcb)
#define ZAV_X11_FRAME_EXTENTS
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#endif

namespace {

// Minimised is tested first because Qt can hold it together with maximised: a maximised window
// that is then minimised gives 2. Full screen counts as 3, and 0 is the normal state.
int StateOf(const QWidget* window) {
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized) {
        return 2;
    }
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        return 3;
    }
    return 0;
}

QEvent::Type FrameStatedEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

#ifdef ZAV_X11_FRAME_EXTENTS
xcb_connection_t* X11Connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && QGuiApplication::platformName() == QLatin1String("xcb") ? x11->connection() : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* c, const char* name) {
    static std::map<std::string, xcb_atom_t> atoms;
    auto found = atoms.find(name);
    if (found == atoms.end()) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        found = atoms.emplace(name, atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE)).first;
        free(atom);
    }
    return found->second;
}

// The 32-bit values of a window's property (none when it is not set).
std::vector<uint32_t> X11Property(xcb_connection_t* c, QWindow* handle, const char* name, xcb_atom_t type) {
    std::vector<uint32_t> values;
    const xcb_atom_t property = X11Atom(c, name);
    if (property == XCB_ATOM_NONE) {
        return values;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(handle->winId()), property, type, 0, 32), nullptr);
    if (reply && reply->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(v, v + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// Tells a window, by a FrameStatedEvent, when the window manager has stated
// its frame's extents or its state again: Qt reports neither when nothing
// else changes with them.
class WindowManagerStatements : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
        xcb_connection_t* c = X11Connection();
        if (!c || (notify->atom != X11Atom(c, "_NET_FRAME_EXTENTS") && notify->atom != X11Atom(c, "_NET_WM_STATE"))) {
            return false;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() && window->windowHandle()->winId() == notify->window) {
                QCoreApplication::postEvent(window, new QEvent(FrameStatedEvent()));
            }
        }
        return false;
    }
};
#endif

void WatchWindowManagerStatements() {
#ifdef ZAV_X11_FRAME_EXTENTS
    static bool installed = false;
    if (!installed && X11Connection()) {
        installed = true;
        qApp->installNativeEventFilter(new WindowManagerStatements);
    }
#endif
}

// The window manager's frame margins around a normal (not maximised or
// minimised) platform window; null while not known. While the manager
// builds its frame (after the window is first shown), Qt's X11 platform
// measures the frame window as it is at that moment (1 x 1, or with the
// client still at its corner) until the manager states the frame's extents;
// and a window the manager still shows maximised has the extents of that
// state, whatever was asked of it since. On X11 only the manager's word
// counts.
QMargins KnownMargins(QWindow* handle) {
    if (!handle) {
        return QMargins();
    }
#ifdef ZAV_X11_FRAME_EXTENTS
    if (xcb_connection_t* c = X11Connection()) {
        for (const uint32_t state : X11Property(c, handle, "_NET_WM_STATE", XCB_ATOM_ATOM)) {
            for (const char* name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                     "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN"}) {
                if (state == X11Atom(c, name)) {
                    return QMargins();
                }
            }
        }
        // left, right, top, bottom
        const std::vector<uint32_t> v = X11Property(c, handle, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        if (v.size() != 4) {
            return QMargins();
        }
        return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3]));
    }
#endif
    const QMargins m = handle->frameMargins();
    return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ? QMargins() : m;
}

QMargins FrameMargins(const QWidget* window) {
    return KnownMargins(window->windowHandle());
}

// Width and height the frame adds to the client area (0 while not known).
QSize FrameExtra(const QWidget* window) {
    const QMargins m = FrameMargins(window);
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

const RtForm* AsForm(const QWidget* window) {
    return dynamic_cast<const RtForm*>(window);
}

// Watches the owner for its first activation, then raises and activates the
// form (once; nothing when the form is gone or hidden by then).
class OwnerActivation : public QObject {
  public:
    OwnerActivation(RtForm* form, QWidget* owner) : QObject(owner), form_(form) {
        owner->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            QPointer<RtForm> form = form_;
            QTimer::singleShot(0, watched, [form] {
                if (form && !form->IsDestroyed() && form->isVisible()) {
                    form->raise();
                    form->activateWindow();
                }
            });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

  private:
    QPointer<RtForm> form_;
};

void ActivateWhenOwnerActivates(RtForm* form, QWidget* owner) {
    new OwnerActivation(form, owner);
}

}  // namespace

// An owned window stays above its owner: the window system is told it
// belongs to the owner (on X11 that needs the dialog type).
RtForm::RtForm(QWidget* owner) : QMainWindow(owner, owner ? Qt::Dialog : Qt::WindowFlags()) {
    WatchWindowManagerStatements();
    RefreshCache();
}

RtForm::~RtForm() = default;

void RtForm::RefreshCache() {
    const QRect frame = frameGeometry();
    left_ = frame.x();
    top_ = frame.y();
    width_ = frame.width();
    height_ = frame.height();
    state_ = minimiseWhenExposed_ ? 2 : StateOf(this);
}

void RtForm::SetFixedBorder() {
    fixedBorder_ = true;
    setFixedSize(size());
}

void RtForm::MinimiseWhenExposed() {
    minimiseWhenExposed_ = true;
    if (windowHandle()) {
        windowHandle()->installEventFilter(this);
    }
    RefreshCache();
}

bool RtForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        exposed_ = true;
        windowHandle()->removeEventFilter(this);
        if (minimiseWhenExposed_) {
            // Once the window manager's frame has been fitted (a minimised
            // window would get it only when restored); at the latest after
            // five seconds, for a platform that tells no frame.
            QTimer::singleShot(0, this, [this] {
                if (!frameByCode_) {
                    ApplyPendingMinimise();
                }
            });
            QTimer::singleShot(5000, this, [this] { ApplyPendingMinimise(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void RtForm::ApplyPendingMinimise() {
    if (minimiseWhenExposed_ && exposed_) {
        minimiseWhenExposed_ = false;
        setWindowState(windowState() | Qt::WindowMinimized);
        RefreshCache();
    }
}

// Once a frame with a size has been seen, the answer stays true even if the frame later measures
// 0.
bool RtForm::FrameSizeKnown() {
    if (!frameKnown_ && !FrameExtra(this).isNull()) {
        frameKnown_ = true;
    }
    return frameKnown_;
}

// While the border size is unknown, the frame code last asked for wins over Qt's value, so setting
// the width and then the height builds on both requests.
QRect RtForm::PresentFrame() const {
    return !frameKnown_ && frameByCode_ ? *frameByCode_ : frameGeometry();
}

void RtForm::FrameSetByCode(const QRect& frame) {
    // The cache is first read from Qt and then, below, overwritten with the wanted frame while the
    // border is unknown, so a value just written reads back unchanged.
    RefreshCache();
    if (!FrameSizeKnown()) {
        frameByCode_ = frame;
        // The window system may carry the change out later.
        left_ = frame.x();
        top_ = frame.y();
        width_ = frame.width();
        height_ = frame.height();
    }
}

void RtForm::ApplyFrameSetByCode() {
    if (frameKnown_ && !frameByCode_) {
        return;
    }
    if (frameByCode_ && StateOf(this) != 0) {
        // Shown maximised or minimised before the frame was known: the size
        // code set comes back with the normal state.
        restoreOutstanding_ = true;
    }
    const QSize extra = FrameExtra(this);
    if (extra.isNull()) {
        return;
    }
    frameKnown_ = true;
    if (!frameByCode_) {
        return;
    }
    if (StateOf(this) != 0) {
        // Maximised or minimised: the window manager gives the normal size
        // back later, as the client size code set then.
        restoreOutstanding_ = true;
        return;
    }
    // The client area took the whole outer size (the frame counted 0 then):
    // it gets the outer size less the frame, unless the user has resized the
    // window since. The window manager places the frame where code put it.
    const QSize wanted = frameByCode_->size();
    if (size() == wanted) {
        const QSize client(std::max(0, wanted.width() - extra.width()),
                           std::max(0, wanted.height() - extra.height()));
        if (fixedBorder_) {
            setFixedSize(client);
        } else {
            resize(client);
        }
        // The resize places the client area where Qt last saw it, which can
        // be from before the window manager's placement: the client area
        // goes where the frame's corner puts it.
        const QMargins margins = FrameMargins(this);
        if (windowHandle() && !margins.isNull()) {
            windowHandle()->setPosition(frameByCode_->topLeft() + QPoint(margins.left(), margins.top()));
        }
        frameByCode_.reset();
        RefreshCache();
    } else if (!restoreOutstanding_) {
        frameByCode_.reset();
    }
    if (!frameByCode_ && minimiseWhenExposed_) {
        // After the window manager has carried the fitting out: a window
        // minimised with a resize outstanding comes back at the old size.
        QTimer::singleShot(300, this, [this] { ApplyPendingMinimise(); });
    }
}

void RtForm::Destroy() {
    if (destroyed_) {
        return;
    }
    // Set before the hook runs, so that a Destroy or close from within OnDestroyed does not start
    // over.
    destroyed_ = true;
    OnDestroyed();
    hide();
    if (modalLoop) {
        modalLoop->quit();
    }
    // Deletion is deferred because Destroy can run inside the form's own closeEvent.
    deleteLater();
}

void RtForm::SetDesignFrame(int left, int top, int width, int height) {
    hasDesignFrame_ = true;
    designFrame_ = QRect(left, top, width, height);
    // Provisional: resize() sets the client area, and the first showEvent applies the same numbers
    // as the outer frame.
    move(left, top);
    resize(width, height);
}

void RtForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!exposed_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
    }
    if (!created_ && hasDesignFrame_) {
        RtSetWindowWidth(this, designFrame_.width());
        RtSetWindowHeight(this, designFrame_.height());
        RtSetWindowLeft(this, designFrame_.x());
        RtSetWindowTop(this, designFrame_.y());
    }
    RefreshCache();
    if (!created_) {
        created_ = true;
        OnCreated();
        // The layout follows the size the window has after its set-up.
        if (!destroyed_) {
            OnResized();
        }
    }
}

void RtForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The order matters: correct the pending frame, refresh the cache, then call the hook, so that
    // OnMoved reads current values.
    ApplyFrameSetByCode();
    RefreshCache();
    if (created_ && !destroyed_) {
        OnMoved();
    }
}

void RtForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ApplyFrameSetByCode();
    RefreshCache();
    if (created_ && !destroyed_) {
        OnResized();
    }
}

bool RtForm::event(QEvent* event) {
    if (event->type() == FrameStatedEvent()) {
        ApplyFrameSetByCode();
        RefreshCache();
        return true;
    }
    return QMainWindow::event(event);
}

void RtForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange) {
        ApplyFrameSetByCode();
    }
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) {
        RefreshCache();
    }
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        wasActive_ = true;
    }
}

void RtForm::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    // A false answer keeps the window open. RtCloseWindow and Destroy do not ask.
    if (!OnQueryClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Destroy();
}

void RtSetWindowClassName(const char* name) {
    // Qt's X11 platform takes the class from the application's name.
    QCoreApplication::setApplicationName(QString::fromUtf8(name));
}

RtForm* RtLoadWindow(RtWindowClass& window, QWidget* owner, bool modal) {
    if (!window.instance || window.instance->IsDestroyed()) {
        if (!window.create) {
            return nullptr;
        }
        window.instance = window.create(owner);
        if (!window.instance) {
            return nullptr;
        }
    }
    QPointer<RtForm> form = window.instance;
    if (!modal) {
        const RtForm* ownerForm = AsForm(owner);
        const bool ownerNew = ownerForm && !ownerForm->WasActive() && !ownerForm->isActiveWindow();
        form->show();
        form->raise();
        form->activateWindow();
        if (ownerNew) {
            // The owner has not been active yet (a window opened while its
            // owner starts): its first activation would put it in front, so
            // the window then comes to the front again and takes the focus.
            ActivateWhenOwnerActivates(form, owner);
        }
        return form;
    }
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    form->modalLoop = &loop;
    form->show();
    if (form && !form->IsDestroyed()) {
        loop.exec(QEventLoop::DialogExec);
    }
    return nullptr;
}

void RtCloseWindow(RtWindowClass& window) {
    if (window.instance) {
        window.instance->Destroy();
    }
    // Cleared at once, so the next RtLoadWindow creates a new form without waiting for the
    // deletion.
    window.instance = nullptr;
}

bool RtWindowExists(const RtWindowClass& window) {
    return window.instance && !window.instance->IsDestroyed();
}

QWidget* RtForegroundWindow() {
    return QApplication::activeWindow();
}

int RtWindowLeft(const QWidget* window) {
    // A form answers from its cache, which may hold a frame the window system has yet to carry
    // out; other widgets are asked directly.
    if (const RtForm* f = AsForm(window)) {
        return f->CachedLeft();
    }
    return window ? window->frameGeometry().x() : 0;
}

int RtWindowTop(const QWidget* window) {
    if (const RtForm* f = AsForm(window)) {
        return f->CachedTop();
    }
    return window ? window->frameGeometry().y() : 0;
}

int RtWindowWidth(const QWidget* window) {
    if (const RtForm* f = AsForm(window)) {
        return f->CachedWidth();
    }
    return window ? window->frameGeometry().width() : 0;
}

int RtWindowHeight(const QWidget* window) {
    if (const RtForm* f = AsForm(window)) {
        return f->CachedHeight();
    }
    return window ? window->frameGeometry().height() : 0;
}

int RtWindowState(const QWidget* window) {
    if (const RtForm* f = AsForm(window)) {
        return f->CachedState();
    }
    return window ? StateOf(window) : 0;
}

namespace {
void Refresh(QWidget* window) {
    if (RtForm* f = dynamic_cast<RtForm*>(window)) {
        f->RefreshCache();
    }
}

// The outer frame as code last set it (the window system may not have
// carried a move out yet while the frame's size is not known).
QRect PresentFrame(const QWidget* window) {
    if (const RtForm* f = AsForm(window)) {
        return f->PresentFrame();
    }
    return window->frameGeometry();
}

// Puts the frame's top left corner at p. While the frame's size is not known
// (0), the window system is told that p is the frame's corner, so that the
// window manager places its frame there.
void MoveFrame(QWidget* window, QPoint p) {
    RtForm* form = dynamic_cast<RtForm*>(window);
    // Taken before the move, so the wanted size still pending is kept along with the new corner.
    QRect frame = PresentFrame(window);
    frame.moveTopLeft(p);
    if (form && !form->FrameSizeKnown() && window->windowHandle()) {
        window->windowHandle()->setFramePosition(p);
    } else {
        window->move(p);
    }
    if (form) {
        form->FrameSetByCode(frame);
    }
}

// Sets the client size for an outer size.
void ResizeFrame(QWidget* window, QSize outer) {
    RtForm* form = dynamic_cast<RtForm*>(window);
    QRect frame = PresentFrame(window);
    frame.setSize(outer);
    const QSize extra = FrameExtra(window);
    window->resize(std::max(0, outer.width() - extra.width()), std::max(0, outer.height() - extra.height()));
    if (form && !form->FrameSizeKnown() && window->windowHandle() && StateOf(window) == 0) {
        // A resize places the client area again: the frame keeps its corner.
        window->windowHandle()->setFramePosition(frame.topLeft());
    }
    if (form) {
        form->FrameSetByCode(frame);
    }
}

}  // namespace

void RtSetWindowLeft(QWidget* window, int left) {
    if (window) {
        MoveFrame(window, QPoint(left, PresentFrame(window).y()));
    }
}

void RtSetWindowTop(QWidget* window, int top) {
    if (window) {
        MoveFrame(window, QPoint(PresentFrame(window).x(), top));
    }
}

void RtSetWindowWidth(QWidget* window, int width) {
    if (window) {
        ResizeFrame(window, QSize(width, PresentFrame(window).height()));
    }
}

void RtSetWindowHeight(QWidget* window, int height) {
    if (window) {
        ResizeFrame(window, QSize(PresentFrame(window).width(), height));
    }
}

void RtSetWindowState(QWidget* window, int state) {
    if (!window) {
        return;
    }
    Qt::WindowStates s =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == 2) {
        s |= Qt::WindowMinimized;
    } else if (state == 3) {
        s |= Qt::WindowMaximized;
    }
    RtForm* form = dynamic_cast<RtForm*>(window);
    if (state == 2 && form && form->NotYetExposed()) {
        form->MinimiseWhenExposed();
        return;
    }
    if (form) {
        form->CancelMinimiseWhenExposed();
    }
    window->setWindowState(s);
    Refresh(window);
}

namespace {
const QWidget* ClientOf(const QWidget* window) {
    // The central widget leaves out menu, tool and status bars; without one, the window's own size
    // is used, which excludes the frame.
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        if (main->centralWidget()) {
            return main->centralWidget();
        }
    }
    return window;
}
}  // namespace

int RtClientWidth(const QWidget* window) {
    return window ? ClientOf(window)->width() : 0;
}

int RtClientHeight(const QWidget* window) {
    return window ? ClientOf(window)->height() : 0;
}

int RtScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int RtScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

bool RtFrameIsVisible(int left, int top, int width, int height) {
    // Sizes below 1 count as 1, because an empty rectangle would intersect nothing.
    const QRect frame(left, top, std::max(width, 1), std::max(height, 1));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = frame.intersected(screen->geometry());
        // At least 32 x 16 pixels must lie on one single screen, or the whole extent if the frame
        // is smaller. On a screen 1920 wide, a frame 300 wide at left 1900 shows 20 pixels and
        // fails; at 1880 it shows 40 and passes.
        if (common.width() >= std::min(32, frame.width()) &&
            common.height() >= std::min(16, frame.height())) {
            return true;
        }
    }
    return false;
}

void RtKeepWindowOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen) {
        return;
    }
    const QRect frame = PresentFrame(window);
    if (RtFrameIsVisible(frame.x(), frame.y(), frame.width(), frame.height())) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // Centres the frame in the area free of taskbars: 816 x 639 in 1920 x 1040 at the origin goes
    // to 552, 200. A frame larger than the area starts at its top left corner.
    const int left = area.x() + std::max(0, (area.width() - frame.width()) / 2);
    const int top = area.y() + std::max(0, (area.height() - frame.height()) / 2);
    MoveFrame(window, QPoint(left, top));
}

bool RtFrameIsUsable(int left, int top, int width, int height) {
    constexpr int kTitleBar = 24;
    if (width <= 0 || height <= 0) {
        return false;
    }
    const QRect titleBar(left, top, width, std::min(kTitleBar, height));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.contains(titleBar) && width <= area.width() && height <= area.height()) {
            return true;
        }
    }
    return false;
}

namespace {

// Watches a window's platform window until its frame's size is known, then
// fits the client area to the outer frame once and goes.
class OuterFramePlacer : public QObject {
  public:
    OuterFramePlacer(QWidget* window, const QRect& frame) : QObject(window), window_(window), frame_(frame) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        QWindow* handle = window_->windowHandle();
        if ((watched == handle && (t == QEvent::Expose || t == QEvent::Move || t == QEvent::Resize)) ||
            (watched == window_ && t == FrameStatedEvent())) {
            const QMargins m = KnownMargins(handle);
            if (!m.isNull()) {
                handle->removeEventFilter(this);
                window_->removeEventFilter(this);
                if (window_->size() == frame_.size()) {
                    window_->resize(std::max(0, frame_.width() - m.left() - m.right()),
                                    std::max(0, frame_.height() - m.top() - m.bottom()));
                    handle->setFramePosition(frame_.topLeft());
                }
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* window_;
    QRect frame_;
};

}  // namespace

void RtPlaceByOuterFrame(QWidget* window, const QRect& frame) {
    if (!window) {
        return;
    }
    window->setGeometry(frame);
    window->winId();  // the platform window, to be told where the frame goes
    if (QWindow* handle = window->windowHandle()) {
        handle->setFramePosition(frame.topLeft());
        WatchWindowManagerStatements();
        auto* placer = new OuterFramePlacer(window, frame);
        handle->installEventFilter(placer);
        window->installEventFilter(placer);
    }
}

void RtPlaceDesignFrameCentred(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen) {
        return;
    }
    const RtForm* form = AsForm(window);
    const QRect design = form && !form->DesignFrame().isEmpty() ? form->DesignFrame() : PresentFrame(window);
    const QRect area = screen->availableGeometry();
    const int width = std::min(design.width(), area.width());
    const int height = std::min(design.height(), area.height());
    RtSetWindowHeight(window, height);
    RtSetWindowWidth(window, width);
    RtSetWindowTop(window, area.y() + (area.height() - height) / 2);
    RtSetWindowLeft(window, area.x() + (area.width() - width) / 2);
}
