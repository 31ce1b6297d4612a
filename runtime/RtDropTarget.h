// The drop target unit: files dropped from a file manager onto a registered
// window raise the unit's event with the file's path (GBK).
//
// When several files are dropped at once, the event reports the first of
// them. Dropped items that are not local files are not accepted. A path that
// GBK cannot spell raises no event: the user is told (RtRefuseNonGbkPath).
// User-interface thread only.
#pragma once

#include "RtText.h"

#include <functional>
#include <memory>

class QWidget;

class RtDropTarget {
  public:
    RtDropTarget();
    ~RtDropTarget();
    RtDropTarget(const RtDropTarget&) = delete;
    RtDropTarget& operator=(const RtDropTarget&) = delete;

    // The event: a file was dropped; its path.
    std::function<void(const Text& path)> onFileDropped;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The window handle of a control (the widget that receives its drops).
QWidget* RtWindowHandle(QWidget* control);
// Files dropped on the window raise the target's event from now on (a target
// serves one window; registering again moves it). False for a null window.
bool RtRegisterDropTarget(RtDropTarget& target, QWidget* window);
// Ends the unit's work: the window no longer reports drops to it.
void RtDestroyUnit(RtDropTarget& target);
// Delivers a drop as the window would: what tests and other code use to drop
// a path without a drag. False when the window has no target.
bool RtSimulateFileDrop(QWidget* window, std::string_view path);
