/*
 * Keeps a tree as a flat list under a lock and mirrors it in a QTreeWidget. A change edits the
 * list with the lock held, releases it and then tells the observers, which may therefore read the
 * tree again. TreeBinding is such an observer: it holds one widget row per item in the same order,
 * and sends the user's selecting and expanding back to the tree. Its updating_ flag keeps the two
 * directions from answering each other.
 */
#include "RtTree.h"

#include "RtQtText.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <mutex>

// Items live in one vector in depth-first order, each with its parent's number
// and the size of its subtree, so an item's number is its index. Appending
// under the last item or one of its ancestors (the usual way a tree is built)
// is a push_back; an insertion elsewhere shifts the items after it.

RtTreeBox::~RtTreeBox() {
    // TreeBinding drops its tree pointer on this call, so a widget that outlives the tree does not
    // reach back into it.
    Notify([](RtTreeObserver* o) { o->OnTreeDestroyed(); });
}

int RtTreeBox::Count() const {
    std::shared_lock lock(mutex_);
    return static_cast<int>(items_.size());
}

bool RtTreeBox::Exists(int item) const {
    std::shared_lock lock(mutex_);
    return item >= 0 && item < static_cast<int>(items_.size());
}

Text RtTreeBox::ItemText(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return {};
    }
    // Copied while the lock is held; a reference could dangle as soon as another thread changes
    // the list.
    return items_[item].text;
}

// 0 is also the answer for a number that doesn't exist; Exists tells the two apart.
int RtTreeBox::ItemValue(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return 0;
    }
    return items_[item].value;
}

int RtTreeBox::ItemImage(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return 0;
    }
    return items_[item].image;
}

int RtTreeBox::ItemSelectedImage(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return 0;
    }
    return items_[item].selectedImage;
}

// -1 means a top-level item as well as a number that doesn't exist.
int RtTreeBox::Parent(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return -1;
    }
    return items_[item].parent;
}

bool RtTreeBox::IsExpanded(int item) const {
    std::shared_lock lock(mutex_);
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return false;
    }
    return items_[item].expanded;
}

// A negative item asks for the top-level items, an unknown one gives an empty list. The loop jumps
// from sibling to sibling by subtree size, which counts the item itself: with A at 0 (size 3), its
// children at 1 and 2, and D at 3, the top level is 0 and 3.
std::vector<int> RtTreeBox::Children(int item) const {
    std::shared_lock lock(mutex_);
    std::vector<int> result;
    const int n = static_cast<int>(items_.size());
    int first = 0;
    int end = n;
    if (item >= 0) {
        if (item >= n) {
            return result;
        }
        first = item + 1;
        end = item + items_[item].subtreeSize;
    }
    for (int i = first; i < end; i += items_[i].subtreeSize) {
        result.push_back(i);
    }
    return result;
}

int RtTreeBox::Selection() const {
    std::shared_lock lock(mutex_);
    return selection_;
}

std::vector<RtTreeItem> RtTreeBox::Snapshot() const {
    std::shared_lock lock(mutex_);
    return items_;
}

// Call it only after the lock is released: observers read the tree (TreeBinding takes a Snapshot
// when it rebuilds) and would block on the mutex this thread still holds.
template <typename F>
void RtTreeBox::Notify(F&& f) {
    // Copy: an observer may unregister itself while being told.
    const std::vector<RtTreeObserver*> observers = observers_;
    for (RtTreeObserver* o : observers) {
        f(o);
    }
}

// Adds the item as the last child of parent; an unknown parent makes it a top-level item. The
// number returned is only its present index: later insertions or deletions before it shift it.
int RtTreeBox::AddItem(int parent, std::string_view text, int value, int image, int selectedImage) {
    int item = 0;
    RtTreeItem copy;
    {
        std::unique_lock lock(mutex_);
        const int n = static_cast<int>(items_.size());
        if (parent < 0 || parent >= n) {
            parent = -1;
        }
        RtTreeItem data;
        data.text = Text(text);
        data.value = value;
        data.image = image;
        data.selectedImage = selectedImage;
        data.parent = parent;
        // The slot just behind the parent's subtree. With A at 0 (size 2), its child at 1 and C at
        // 2, a new child of A gets 2 and C moves to 3. It must be computed before the sizes grow
        // below, or it would be one too far.
        item = parent < 0 ? n : parent + items_[parent].subtreeSize;
        if (item == n) {
            items_.push_back(std::move(data));
        } else {
            items_.insert(items_.begin() + item, std::move(data));
            // Only items behind the new one can have a parent that moved, so the items before it
            // need no correction.
            for (int i = item + 1; i <= n; ++i) {
                if (items_[i].parent >= item) {
                    ++items_[i].parent;
                }
            }
            if (selection_ >= item) {
                ++selection_;
            }
        }
        // The ancestors all stand before the new item, so their numbers still hold after the
        // insertion.
        for (int a = parent; a >= 0; a = items_[a].parent) {
            ++items_[a].subtreeSize;
        }
        // Taken under the lock, because another thread may change or move the item before the
        // observers are told.
        copy = items_[item];
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeItemInserted(item, parent, copy); });
    return item;
}

bool RtTreeBox::SetItemText(int item, std::string_view text) {
    RtTreeItem copy;
    {
        std::unique_lock lock(mutex_);
        if (item < 0 || item >= static_cast<int>(items_.size())) {
            return false;
        }
        items_[item].text = Text(text);
        copy = items_[item];
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeItemChanged(item, copy); });
    return true;
}

bool RtTreeBox::SetItemValue(int item, int value) {
    RtTreeItem copy;
    {
        std::unique_lock lock(mutex_);
        if (item < 0 || item >= static_cast<int>(items_.size())) {
            return false;
        }
        items_[item].value = value;
        // Observers get the whole item, whichever part of it changed.
        copy = items_[item];
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeItemChanged(item, copy); });
    return true;
}

bool RtTreeBox::SetItemImages(int item, int image, int selectedImage) {
    RtTreeItem copy;
    {
        std::unique_lock lock(mutex_);
        if (item < 0 || item >= static_cast<int>(items_.size())) {
            return false;
        }
        items_[item].image = image;
        items_[item].selectedImage = selectedImage;
        copy = items_[item];
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeItemChanged(item, copy); });
    return true;
}

// Removes the item with its whole subtree, which is one unbroken block of the list.
bool RtTreeBox::DeleteItem(int item) {
    int count = 0;
    bool selectionLost = false;
    {
        std::unique_lock lock(mutex_);
        const int n = static_cast<int>(items_.size());
        if (item < 0 || item >= n) {
            return false;
        }
        count = items_[item].subtreeSize;
        // Done before the erase, while the item's own entry can still be read to start the climb.
        for (int a = items_[item].parent; a >= 0; a = items_[a].parent) {
            items_[a].subtreeSize -= count;
        }
        items_.erase(items_.begin() + item, items_.begin() + item + count);
        for (int i = item; i < static_cast<int>(items_.size()); ++i) {
            // An item left behind the block can't have its parent inside it, so a parent number
            // from item upwards meant one behind the block and moves down by count.
            if (items_[i].parent >= item) {
                items_[i].parent -= count;
            }
        }
        // Behind the removed block the selection moves with its item; inside the block it is lost.
        // Deleting item 1 of size 2 turns selection 4 into 2, and selection 2 into -1.
        if (selection_ >= item + count) {
            selection_ -= count;
        } else if (selection_ >= item) {
            selection_ = -1;
            selectionLost = true;
        }
    }
    // The removal is told first, so that observers have dropped their rows before they hear that
    // the selection is gone.
    Notify([&](RtTreeObserver* o) { o->OnTreeItemsRemoved(item, count); });
    if (selectionLost) {
        Notify([&](RtTreeObserver* o) { o->OnTreeSelectionChanged(-1); });
    }
    return true;
}

void RtTreeBox::Clear() {
    {
        std::unique_lock lock(mutex_);
        items_.clear();
        // No separate selection message follows: observers have to take OnTreeCleared as the end
        // of the selection too.
        selection_ = -1;
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeCleared(); });
}

bool RtTreeBox::Expand(int item, bool expand) {
    {
        std::unique_lock lock(mutex_);
        if (item < 0 || item >= static_cast<int>(items_.size())) {
            return false;
        }
        items_[item].expanded = expand;
    }
    // Sent even when the state was the same already, unlike in SetSelection.
    Notify([&](RtTreeObserver* o) { o->OnTreeExpandChanged(item, expand); });
    return true;
}

void RtTreeBox::SetSelection(int item) {
    {
        std::unique_lock lock(mutex_);
        // A number that doesn't exist means no selection.
        if (item < 0 || item >= static_cast<int>(items_.size())) {
            item = -1;
        }
        if (selection_ == item) {
            return;
        }
        selection_ = item;
    }
    Notify([&](RtTreeObserver* o) { o->OnTreeSelectionChanged(item); });
}

// Null and repeated registrations are ignored, so an observer hears of a change once. The list is
// not covered by mutex_: registering must not overlap with a change that notifies.
void RtTreeBox::AddObserver(RtTreeObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void RtTreeBox::RemoveObserver(RtTreeObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// ---------------------------------------------------------------------------
// Widget binding

namespace {

constexpr const char* kBindingName = "RtTreeBinding";

// Ties one tree to one widget. It is a child of the widget and dies with it; rows_[i] has to be
// the row of tree item i, so the handlers edit rows_ in the same way as the tree edits its list.
// Tree and widget may go in either order.
class TreeBinding : public QObject, public RtTreeObserver {
  public:
    TreeBinding(RtTreeBox& tree, QTreeWidget* widget) : QObject(widget), tree_(&tree), widget_(widget) {
        setObjectName(kBindingName);
        tree_->AddObserver(this);
        Rebuild();
        // Only a selected item counts: the widget also makes an item current
        // without selecting it (when it takes the focus with none current).
        connect(widget_, &QTreeWidget::itemSelectionChanged, this, [this] { FromWidgetSelection(); });
        connect(widget_, &QTreeWidget::itemExpanded, this,
                [this](QTreeWidgetItem* it) { FromWidgetExpand(it, true); });
        connect(widget_, &QTreeWidget::itemCollapsed, this,
                [this](QTreeWidgetItem* it) { FromWidgetExpand(it, false); });
    }
    // Touches only the tree: when the widget deletes its children, widget_ is already being
    // destroyed.
    ~TreeBinding() override {
        if (tree_) {
            tree_->RemoveObserver(this);
        }
    }
    RtTreeBox* Tree() const { return tree_; }
    // Cuts the tie at once, while the object itself lives on until its deferred deletion; a null
    // tree_ makes the widget handlers return early.
    void Detach() {
        if (tree_) {
            tree_->RemoveObserver(this);
            tree_ = nullptr;
        }
    }
    void SetImages(const std::vector<QIcon>& images) {
        images_ = images;
        if (!tree_) {
            return;
        }
        const std::vector<RtTreeItem> items = tree_->Snapshot();
        // Bounded by both lists, since the snapshot may already hold items whose rows have not
        // been added yet.
        for (size_t i = 0; i < items.size() && i < rows_.size(); ++i) {
            ApplyData(rows_[i], items[i]);
        }
    }

    void OnTreeItemInserted(int item, int parent, const RtTreeItem& data) override {
        auto* row = new QTreeWidgetItem();
        ApplyData(row, data);
        if (parent >= 0 && parent < static_cast<int>(rows_.size())) {
            rows_[parent]->addChild(row);
        } else {
            widget_->addTopLevelItem(row);
        }
        // Same index as in the tree. Appending the row as last child above is right only because
        // AddItem places new items at the end of the parent's subtree.
        rows_.insert(rows_.begin() + item, row);
    }
    void OnTreeItemsRemoved(int first, int count) override {
        // A range that doesn't fit means the rows are out of step with the tree, so they are all
        // built anew from a snapshot.
        if (first < 0 || first + count > static_cast<int>(rows_.size())) {
            Rebuild();
            return;
        }
        QTreeWidgetItem* top = rows_[first];
        // The pointers leave rows_ before the rows are deleted, so no lookup can meet a dead one.
        // The guard keeps selection signals sent during the delete from reaching the tree.
        rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
        Guard guard(updating_);
        delete top;  // takes its children with it
    }
    void OnTreeItemChanged(int item, const RtTreeItem& data) override {
        if (item >= 0 && item < static_cast<int>(rows_.size())) {
            ApplyData(rows_[item], data);
        }
    }
    void OnTreeCleared() override {
        Guard guard(updating_);
        rows_.clear();
        widget_->clear();
    }
    void OnTreeExpandChanged(int item, bool expanded) override {
        if (item >= 0 && item < static_cast<int>(rows_.size())) {
            Guard guard(updating_);
            rows_[item]->setExpanded(expanded);
        }
    }
    void OnTreeDestroyed() override { tree_ = nullptr; }
    void OnTreeSelectionChanged(int item) override {
        Guard guard(updating_);
        if (item >= 0 && item < static_cast<int>(rows_.size())) {
            widget_->setCurrentItem(rows_[item]);
            widget_->scrollToItem(rows_[item]);
        } else {
            // Current item and selection are separate things in Qt, so both are reset.
            widget_->setCurrentItem(nullptr);
            widget_->clearSelection();
        }
    }

  private:
    // Sets the flag for a scope and puts back the earlier value, not false, because guards nest:
    // FromWidgetSelection holds one while SetSelection calls OnTreeSelectionChanged, which makes
    // another. The inner one must not lift the outer one.
    struct Guard {
        explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
        ~Guard() { flag_ = old_; }
        bool& flag_;
        bool old_;
    };

    void ApplyData(QTreeWidgetItem* row, const RtTreeItem& data) {
        row->setText(0, RtQString(data.text));
        if (images_.empty()) {
            return;
        }
        QIcon icon;
        // Gives null for an index outside the image list, which leaves that state of the icon
        // without a picture.
        auto pick = [this](int index) -> const QIcon* {
            return index >= 0 && index < static_cast<int>(images_.size()) ? &images_[index] : nullptr;
        };
        const QIcon* normal = pick(data.image);
        const QIcon* selected = pick(data.selectedImage);
        // Merges two images into one icon, the second under the Selected mode, so Qt switches
        // pictures itself when the row is selected.
        for (const QSize& size : normal ? normal->availableSizes() : QList<QSize>{}) {
            icon.addPixmap(normal->pixmap(size), QIcon::Normal);
        }
        for (const QSize& size : selected ? selected->availableSizes() : QList<QSize>{}) {
            icon.addPixmap(selected->pixmap(size), QIcon::Selected);
        }
        // An icon can be drawable and still list no sizes, in which case the loop above added
        // nothing; it is then used whole.
        if (normal && normal->availableSizes().isEmpty()) {
            icon = *normal;
        }
        row->setIcon(0, icon);
    }

    void Rebuild() {
        Guard guard(updating_);
        rows_.clear();
        widget_->clear();
        if (!tree_) {
            return;
        }
        const std::vector<RtTreeItem> items = tree_->Snapshot();
        for (size_t i = 0; i < items.size(); ++i) {
            auto* row = new QTreeWidgetItem();
            ApplyData(row, items[i]);
            const int parent = items[i].parent;
            if (parent >= 0) {
                // Depth-first order puts a parent before its children, so its row exists by now.
                rows_[parent]->addChild(row);
            } else {
                widget_->addTopLevelItem(row);
            }
            rows_.push_back(row);
        }
        // A second pass, so that rows are expanded once their children are in place.
        for (size_t i = 0; i < items.size(); ++i) {
            rows_[i]->setExpanded(items[i].expanded);
        }
        const int sel = tree_->Selection();
        // The snapshot and the selection are read under separate locks, so the number may not fit
        // these rows if the tree changed in between.
        if (sel >= 0 && sel < static_cast<int>(rows_.size())) {
            widget_->setCurrentItem(rows_[sel]);
        }
    }

    int RowOf(QTreeWidgetItem* row) const {
        auto it = std::find(rows_.begin(), rows_.end(), row);
        return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
    }

    void FromWidgetSelection() {
        if (updating_ || !tree_) {
            return;
        }
        Guard guard(updating_);
        const QList<QTreeWidgetItem*> selected = widget_->selectedItems();
        // Anything but exactly one selected row counts as no selection.
        tree_->SetSelection(selected.size() == 1 ? RowOf(selected.front()) : -1);
    }

    void FromWidgetExpand(QTreeWidgetItem* row, bool expanded) {
        if (updating_ || !tree_) {
            return;
        }
        const int item = RowOf(row);
        // The comparison matters because Expand notifies even when nothing changes.
        if (item >= 0 && tree_->IsExpanded(item) != expanded) {
            Guard guard(updating_);
            tree_->Expand(item, expanded);
        }
    }

    RtTreeBox* tree_;
    QTreeWidget* widget_;
    std::vector<QTreeWidgetItem*> rows_;  // the widget's items in item order
    std::vector<QIcon> images_;
    // True while the binding itself is at work on the widget or the tree; the widget's signals are
    // then ignored.
    bool updating_ = false;
};

TreeBinding* BindingOf(QTreeWidget* widget) {
    if (!widget) {
        return nullptr;
    }
    // No meta-object of its own: found by name, then checked.
    return dynamic_cast<TreeBinding*>(widget->findChild<QObject*>(kBindingName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void RtBindTreeWidget(RtTreeBox& tree, QTreeWidget* widget) {
    if (!widget) {
        return;
    }
    // A widget has one binding at most: the old one goes first, or both would write rows into it.
    RtUnbindTreeWidget(widget);
    widget->setColumnCount(1);
    widget->setHeaderHidden(true);
    // Not a leak: the widget is its parent and deletes it.
    new TreeBinding(tree, widget);
}

void RtUnbindTreeWidget(QTreeWidget* widget) {
    if (TreeBinding* b = BindingOf(widget)) {
        b->Detach();
        // The deletion waits for the event loop. Without its name the old binding is no longer
        // found by BindingOf, so a new one made right after this call is not mistaken for it.
        b->setObjectName(QString());
        b->deleteLater();
    }
}

RtTreeBox* RtTreeBoxOf(QTreeWidget* widget) {
    TreeBinding* b = BindingOf(widget);
    return b ? b->Tree() : nullptr;
}

// The images live in the binding: without one the call does nothing, and binding the widget again
// starts without images.
void RtSetTreeImageList(QTreeWidget* widget, const std::vector<QIcon>& images) {
    if (TreeBinding* b = BindingOf(widget)) {
        b->SetImages(images);
    }
}
