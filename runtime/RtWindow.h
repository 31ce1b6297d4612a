// Forms: the program's windows. Each kind of window exists at most once; its
// events (created, query close, moved, resized, destroyed) reach virtual
// handlers of the form.
//
// RtLoadWindow creates and shows the window of a kind (or brings the one that
// exists to the front). The created event runs when the window is first
// shown. A modal window runs a local message loop: RtLoadWindow returns when
// it has closed. RtCloseWindow destroys the window without the query-close
// event; closing by the frame's close box asks OnQueryClose first.
//
// Geometry: Left, Top, Width and Height are the outer frame's, in screen
// pixels. The window state is 0 normal, 2 minimised, 3 maximised. The
// getters of a form may be called from any thread (they read values the form
// keeps up to date on the user-interface thread); everything else belongs to
// the user-interface thread.
#pragma once

#include "RtText.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QPointer>

#include <atomic>
#include <functional>
#include <optional>

class RtForm : public QMainWindow {
  public:
    explicit RtForm(QWidget* owner = nullptr);
    ~RtForm() override;

    // --- events ---
    virtual void OnCreated() {}
    // False keeps the window open.
    virtual bool OnQueryClose() { return true; }
    virtual void OnMoved() {}
    virtual void OnResized() {}
    virtual void OnDestroyed() {}

    // The design's outer frame, applied when the window is first shown
    // (the frame's size is known only then), before the created event.
    void SetDesignFrame(int left, int top, int width, int height);
    // A fixed border: the window keeps the outer size it has (once the
    // window manager's frame is known, the client area is fitted to it and
    // fixed again).
    void SetFixedBorder();
    // The design's outer frame (empty when the form has none).
    QRect DesignFrame() const { return hasDesignFrame_ ? designFrame_ : QRect(); }

    // The frame's values as last seen on the user-interface thread.
    int CachedLeft() const { return left_; }
    int CachedTop() const { return top_; }
    int CachedWidth() const { return width_; }
    int CachedHeight() const { return height_; }
    int CachedState() const { return state_; }
    // Takes the frame's values again (after a change made by code).
    void RefreshCache();
    // Told by the geometry setters. While the window manager has not yet
    // given the frame's size (it adds the frame once the window is shown),
    // the outer frame set by code is kept, and the client area is fitted to
    // it once that size is known.
    void FrameSetByCode(const QRect& frame);
    // The outer frame, or while its size is not known, as code last set it.
    QRect PresentFrame() const;
    // True once the window manager has told the frame's size.
    bool FrameSizeKnown();
    // True once the window has been destroyed by close or RtCloseWindow.
    bool IsDestroyed() const { return destroyed_; }
    // Minimising a window that the window system has not shown yet is lost
    // (it shows the window normal): the form minimises itself once it is
    // first exposed, and counts as minimised until then.
    void MinimiseWhenExposed();
    void CancelMinimiseWhenExposed() { minimiseWhenExposed_ = false; }
    bool NotYetExposed() const { return !exposed_; }
    // True once the window has been the active window.
    bool WasActive() const { return wasActive_; }
    // Runs the destroyed event once and deletes the window later.
    void Destroy();
    // The local message loop of a modal window; Destroy ends it.
    QPointer<QEventLoop> modalLoop;

  protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyFrameSetByCode();
    void ApplyPendingMinimise();

    bool created_ = false;
    bool frameKnown_ = false;
    bool restoreOutstanding_ = false;
    bool exposed_ = false;
    bool fixedBorder_ = false;
    bool minimiseWhenExposed_ = false;
    std::optional<QRect> frameByCode_;
    bool hasDesignFrame_ = false;
    QRect designFrame_;
    bool destroyed_ = false;
    bool wasActive_ = false;
    std::atomic<int> left_{0}, top_{0}, width_{0}, height_{0}, state_{0};
};

// One kind of window: its name and how to make it.
struct RtWindowClass {
    const char* name = "";
    std::function<RtForm*(QWidget* owner)> create;
    QPointer<RtForm> instance;
};

// The window class name of the program's windows: on X11 the class part of
// their WM_CLASS, which is one for the whole program (the instance part is
// the program's file name). Takes effect for windows shown afterwards.
void RtSetWindowClassName(const char* name);

// Creates and shows the window (or shows the one that exists). Returns the
// window; with modal, returns after it has closed (null then).
RtForm* RtLoadWindow(RtWindowClass& window, QWidget* owner, bool modal);
void RtCloseWindow(RtWindowClass& window);
bool RtWindowExists(const RtWindowClass& window);
// The program's window in front (the active window); null while a window of
// another program is in front.
QWidget* RtForegroundWindow();

// --- Window.Left, Top, Width, Height, WindowState ---
int RtWindowLeft(const QWidget* window);
int RtWindowTop(const QWidget* window);
int RtWindowWidth(const QWidget* window);
int RtWindowHeight(const QWidget* window);
int RtWindowState(const QWidget* window);
void RtSetWindowLeft(QWidget* window, int left);
void RtSetWindowTop(QWidget* window, int top);
void RtSetWindowWidth(QWidget* window, int width);
void RtSetWindowHeight(QWidget* window, int height);
void RtSetWindowState(QWidget* window, int state);

// The client area's size: for a main window the area below its menu bar (its
// central widget), otherwise the widget's own size.
int RtClientWidth(const QWidget* window);
int RtClientHeight(const QWidget* window);

// The primary screen's size in pixels (0 without a screen).
int RtScreenWidth();
int RtScreenHeight();
// True when at least a corner of the frame (32 x 16 pixels, enough to reach
// the title bar) lies on one of the screens.
bool RtFrameIsVisible(int left, int top, int width, int height);
// True when the frame's title bar (its top 24 pixels) lies wholly on one
// screen's available area and the whole frame fits into that area: a frame
// the user can reach and move.
bool RtFrameIsUsable(int left, int top, int width, int height);
// Gives the window its design's frame (its present one when it has none),
// centred on the primary screen's available area and cut to fit it.
void RtPlaceDesignFrameCentred(QWidget* window);
// Places a window that is not a form by its outer frame: the client area
// takes the frame's size at once and is fitted to it (and the frame put back
// at its corner) once the window manager has told the frame's size. Call
// before the window is first shown.
void RtPlaceByOuterFrame(QWidget* window, const QRect& frame);
// Moves the window onto the primary screen (centred, as far as it fits) when
// its frame is not visible on any screen.
void RtKeepWindowOnScreen(QWidget* window);
