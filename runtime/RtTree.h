// The tree box: a tree of items kept in a model of ours, shown by a widget.
//
// Items are numbered from 0 in depth-first order (an item, then its children
// in order, then its next sibling); a new item is appended as its parent's
// last child, so a tree that is only appended to at its end numbers its items
// in the order of adding. Each item carries a text (GBK), an integer value, an
// image and a selected image (indexes of the widget's image list). Looking up
// an item by number is O(1) however many items were added.
//
// Thread rules: an RtTreeBox changes only on one thread (the user-interface
// thread when a widget shows it); every read (count, text, value, parent,
// selection, snapshot) is safe from any other thread at the same time and never
// waits on the user-interface thread's event loop. Observers are told of each
// change on the changing thread, after the change, outside the model's lock.
//
// The widget binding (RtBindTreeWidget) mirrors the model in a QTreeWidget and
// keeps the selection in step both ways.
#pragma once

#include "RtText.h"

#include <memory>
#include <shared_mutex>
#include <vector>

class QTreeWidget;
class QIcon;

constexpr int kRtTreeTopLevel = -1;

struct RtTreeItem {
    Text text;
    int value = 0;
    int image = 0;
    int selectedImage = 0;
    int parent = -1;      // item number of the parent, -1 for a top-level item
    int subtreeSize = 1;  // the item and everything under it
    bool expanded = false;
};

// Told of every change of a model; calls arrive on the changing thread.
class RtTreeObserver {
  public:
    virtual ~RtTreeObserver() = default;
    // Item `item` was inserted as the last child of `parent` (-1: top level).
    virtual void OnTreeItemInserted(int item, int parent, const RtTreeItem& data) = 0;
    // Items first .. first + count - 1 (one item and its descendants) were removed.
    virtual void OnTreeItemsRemoved(int first, int count) = 0;
    // Text, value or images of the item changed.
    virtual void OnTreeItemChanged(int item, const RtTreeItem& data) = 0;
    virtual void OnTreeCleared() = 0;
    virtual void OnTreeExpandChanged(int item, bool expanded) = 0;
    // The selected item changed (-1: none).
    virtual void OnTreeSelectionChanged(int item) = 0;
    // The model is being destroyed; it must not be used any more.
    virtual void OnTreeDestroyed() {}
};

class RtTreeBox {
  public:
    RtTreeBox() = default;
    ~RtTreeBox();
    RtTreeBox(const RtTreeBox&) = delete;
    RtTreeBox& operator=(const RtTreeBox&) = delete;

    // --- reads (any thread) ---
    int Count() const;
    bool Exists(int item) const;
    Text ItemText(int item) const;  // "" for no such item
    int ItemValue(int item) const;  // 0 for no such item
    int ItemImage(int item) const;  // 0 for no such item
    int ItemSelectedImage(int item) const;
    int Parent(int item) const;  // -1 for a top-level item or no such item
    bool IsExpanded(int item) const;
    std::vector<int> Children(int item) const;  // item -1: the top-level items
    int Selection() const;                      // -1 when none
    std::vector<RtTreeItem> Snapshot() const;   // all items at one moment, in item order

    // --- changes (one thread) ---
    // Appends an item as the last child of parent (top level when parent is
    // -1 or no such item); returns its item number.
    int AddItem(int parent, std::string_view text, int value, int image = 0, int selectedImage = 0);
    bool SetItemText(int item, std::string_view text);
    bool SetItemValue(int item, int value);
    bool SetItemImages(int item, int image, int selectedImage);
    // Removes the item with everything under it.
    bool DeleteItem(int item);
    void Clear();
    bool Expand(int item, bool expand = true);
    // -1 (or no such item) selects nothing.
    void SetSelection(int item);

    void AddObserver(RtTreeObserver* observer);
    void RemoveObserver(RtTreeObserver* observer);

  private:
    template <typename F>
    void Notify(F&& f);
    mutable std::shared_mutex mutex_;
    std::vector<RtTreeItem> items_;
    int selection_ = -1;
    std::vector<RtTreeObserver*> observers_;  // changed on the changing thread only
};

// The runtime's tree operations, as the handlers call them.
inline int RtTreeItemCount(const RtTreeBox& tree) {
    return tree.Count();
}
inline Text RtTreeItemText(const RtTreeBox& tree, int item) {
    return tree.ItemText(item);
}
inline int RtTreeItemValue(const RtTreeBox& tree, int item) {
    return tree.ItemValue(item);
}
inline int RtTreeItemImage(const RtTreeBox& tree, int item) {
    return tree.ItemImage(item);
}
inline int RtTreeItemSelectedImage(const RtTreeBox& tree, int item) {
    return tree.ItemSelectedImage(item);
}
inline int RtTreeParent(const RtTreeBox& tree, int item) {
    return tree.Parent(item);
}
inline int RtTreeAddItem(RtTreeBox& tree, int parent, std::string_view text, int value) {
    return tree.AddItem(parent, text, value);
}
inline int RtTreeAddItem(RtTreeBox& tree, int parent, std::string_view text, int image, int selectedImage,
                         int value) {
    return tree.AddItem(parent, text, value, image, selectedImage);
}
inline bool RtTreeSetItemText(RtTreeBox& tree, int item, std::string_view text) {
    return tree.SetItemText(item, text);
}
inline bool RtTreeDeleteItem(RtTreeBox& tree, int item) {
    return tree.DeleteItem(item);
}
inline void RtTreeClear(RtTreeBox& tree) {
    tree.Clear();
}
inline bool RtTreeExpand(RtTreeBox& tree, int item, bool expand = true) {
    return tree.Expand(item, expand);
}
// TreeBox.Selection, read and written.
inline int RtTreeSelection(const RtTreeBox& tree) {
    return tree.Selection();
}
inline void RtTreeSetSelection(RtTreeBox& tree, int item) {
    tree.SetSelection(item);
}

// --- widget binding (user-interface thread) ---
// Shows the model in the widget from now on: the widget is filled from the
// model, follows every change, and a selection made by the user is written to
// the model. The binding lives as long as the widget or the model, whichever
// goes first. A widget
// shows one model; binding it again replaces the old binding.
void RtBindTreeWidget(RtTreeBox& tree, QTreeWidget* widget);
void RtUnbindTreeWidget(QTreeWidget* widget);
// The model a widget shows; null when none.
RtTreeBox* RtTreeBoxOf(QTreeWidget* widget);
// The pictures the images of the widget's items refer to (the image list).
void RtSetTreeImageList(QTreeWidget* widget, const std::vector<QIcon>& images);
