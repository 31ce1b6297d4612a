// The tree box model: depth-first numbering, edge reads, deletion with
// descendants, selection, observers and reads from another thread.
#include "RtTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Builds small trees through the item functions and checks the numbers they give. An item's number
// is its place in depth-first order, so adding or deleting shifts the numbers of the items behind
// it, and parents and selection must follow. Texts reads a whole tree in that order, Recorder
// writes down what observers are told, and the last test reads from a second thread while the
// first one adds.
std::vector<Text> Texts(const RtTreeBox& tree) {
    std::vector<Text> out;
    for (int i = 0; i < RtTreeItemCount(tree); ++i) {
        out.push_back(RtTreeItemText(tree, i));
    }
    return out;
}

TEST(TreeBox, NumbersItemsDepthFirst) {
    RtTreeBox tree;
    const int lib = RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    const int a = RtTreeAddItem(tree, lib, "a", 1);
    const int b = RtTreeAddItem(tree, lib, "b", 1);
    // A child of an earlier item comes before the later siblings.
    const int a1 = RtTreeAddItem(tree, a, "a1", 2);
    // These are the numbers given at the time of adding. b was 2 until a1 took that place, and is
    // now 3.
    EXPECT_EQ(lib, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(a1, 2);
    EXPECT_EQ(Texts(tree), (std::vector<Text>{"lib", "a", "a1", "b"}));
    EXPECT_EQ(RtTreeParent(tree, 3), 0);
    EXPECT_EQ(RtTreeParent(tree, 2), 1);
    EXPECT_EQ(RtTreeParent(tree, 0), -1);
    // Holds direct children: a1 at 2 lies between them but belongs to a.
    EXPECT_EQ(tree.Children(0), (std::vector<int>{1, 3}));
    EXPECT_EQ(tree.Children(kRtTreeTopLevel), (std::vector<int>{0}));
    const int second = RtTreeAddItem(tree, kRtTreeTopLevel, "lib2", -2);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(RtTreeAddItem(tree, a, "a2", 2), 3);  // appended after a1, under a
    EXPECT_EQ(Texts(tree), (std::vector<Text>{"lib", "a", "a1", "a2", "b", "lib2"}));
    // Adding a2 moved b from 3 to 4; its parent is still lib.
    EXPECT_EQ(RtTreeParent(tree, 4), 0);
    EXPECT_EQ(RtTreeParent(tree, 3), 1);
}

TEST(TreeBox, ReadsOfMissingItemsAreEmpty) {
    RtTreeBox tree;
    // In an empty tree 0 is missing too, so it behaves like a negative number or one past the end.
    for (int item : {-1, 0, 5}) {
        EXPECT_EQ(RtTreeItemText(tree, item), "");
        EXPECT_EQ(RtTreeItemValue(tree, item), 0);
        EXPECT_EQ(RtTreeParent(tree, item), -1);
        EXPECT_FALSE(RtTreeSetItemText(tree, item, "x"));
        EXPECT_FALSE(RtTreeDeleteItem(tree, item));
        EXPECT_FALSE(RtTreeExpand(tree, item));
    }
    EXPECT_EQ(RtTreeSelection(tree), -1);
    // A parent that does not exist makes a top-level item.
    EXPECT_EQ(RtTreeAddItem(tree, 7, "top", 1), 0);
    EXPECT_EQ(RtTreeAddItem(tree, 7, "top2", 1), 1);
    EXPECT_EQ(RtTreeParent(tree, 1), -1);
}

TEST(TreeBox, KeepsValueImageAndSelectedImage) {
    RtTreeBox tree;
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0, 0, -1);
    RtTreeAddItem(tree, 0, "cat", 1, 1, 0);
    // The last three arguments are image, selected image and value; three different numbers show
    // whether any were swapped.
    RtTreeAddItem(tree, 1, "cmd", 2, 3, 1);
    EXPECT_EQ(RtTreeItemValue(tree, 0), -1);
    EXPECT_EQ(RtTreeItemImage(tree, 2), 2);
    EXPECT_EQ(RtTreeItemSelectedImage(tree, 2), 3);
    EXPECT_EQ(RtTreeItemValue(tree, 2), 1);
}

TEST(TreeBox, DeletesAnItemWithEverythingUnderIt) {
    RtTreeBox tree;
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    const int a = RtTreeAddItem(tree, 0, "a", 1);
    RtTreeAddItem(tree, a, "a1", 2);
    RtTreeAddItem(tree, a, "a2", 2);
    const int b = RtTreeAddItem(tree, 0, "b", 1);
    RtTreeAddItem(tree, b, "b1", 2);
    RtTreeSetSelection(tree, 5);  // b1
    // Removes numbers 1 to 3, that is a, a1 and a2. b moves from 4 to 1 and b1 from 5 to 2, so
    // both the parent numbers and the selection have to be shifted by 3.
    ASSERT_TRUE(RtTreeDeleteItem(tree, a));
    EXPECT_EQ(Texts(tree), (std::vector<Text>{"lib", "b", "b1"}));
    EXPECT_EQ(RtTreeParent(tree, 2), 1);
    EXPECT_EQ(RtTreeSelection(tree), 2);  // still b1, renumbered
    // Adding under the library after a deletion still appends at its end.
    EXPECT_EQ(RtTreeAddItem(tree, 0, "c", 1), 3);
    // lib holds everything that is left, so its deletion empties the tree and takes the selected
    // b1 with it.
    ASSERT_TRUE(RtTreeDeleteItem(tree, 0));
    EXPECT_EQ(RtTreeItemCount(tree), 0);
    EXPECT_EQ(RtTreeSelection(tree), -1);
}

TEST(TreeBox, SelectionFollowsInsertionsAndIsLostWithItsItem) {
    RtTreeBox tree;
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    RtTreeAddItem(tree, 0, "a", 1);
    RtTreeAddItem(tree, 0, "b", 1);
    RtTreeSetSelection(tree, 2);
    RtTreeAddItem(tree, 1, "a1", 2);  // inserted before b
    EXPECT_EQ(RtTreeSelection(tree), 3);
    EXPECT_EQ(RtTreeItemText(tree, RtTreeSelection(tree)), "b");
    // A number without an item clears the selection and does not keep the old one.
    RtTreeSetSelection(tree, 99);
    EXPECT_EQ(RtTreeSelection(tree), -1);
    RtTreeSetSelection(tree, 1);
    // The selected item itself goes, and the selection does not pass to b, which now has its
    // number.
    RtTreeDeleteItem(tree, 1);
    EXPECT_EQ(RtTreeSelection(tree), -1);
    RtTreeSetSelection(tree, 0);
    RtTreeClear(tree);
    EXPECT_EQ(RtTreeSelection(tree), -1);
    EXPECT_EQ(RtTreeItemCount(tree), 0);
}

TEST(TreeBox, ManyAdditionsKeepNumbersAndParents) {
    RtTreeBox tree;
    const int lib = RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    int expected = 1;
    for (int c = 0; c < 200; ++c) {
        const int cat = RtTreeAddItem(tree, lib, "cat", 0);
        // Items are added in depth-first order here, so each one gets the next free number.
        ASSERT_EQ(cat, expected++);
        for (int k = 0; k < 100; ++k) {
            ASSERT_EQ(RtTreeAddItem(tree, cat, "cmd", 1), expected++);
        }
    }
    EXPECT_EQ(RtTreeItemCount(tree), 1 + 200 * 101);
    // A category and its 100 commands take 101 numbers. Category 7, counted from 0, is at 1 + 707
    // = 708, and item 713 is one of its commands.
    EXPECT_EQ(RtTreeParent(tree, 1 + 101 * 7 + 5), 1 + 101 * 7);
    EXPECT_EQ(RtTreeParent(tree, 1 + 101 * 7), 0);
}

// Turns each call of the tree into a short text, so that one comparison checks the kind, the
// numbers and the order of the events.
struct Recorder : RtTreeObserver {
    std::vector<std::string> events;
    void OnTreeItemInserted(int item, int parent, const RtTreeItem& d) override {
        events.push_back("add " + std::to_string(item) + " " + std::to_string(parent) + " " + d.text);
    }
    void OnTreeItemsRemoved(int first, int count) override {
        events.push_back("remove " + std::to_string(first) + " " + std::to_string(count));
    }
    void OnTreeItemChanged(int item, const RtTreeItem& d) override {
        events.push_back("change " + std::to_string(item) + " " + d.text);
    }
    void OnTreeCleared() override { events.push_back("clear"); }
    void OnTreeExpandChanged(int item, bool e) override {
        events.push_back("expand " + std::to_string(item) + (e ? " 1" : " 0"));
    }
    void OnTreeSelectionChanged(int item) override { events.push_back("select " + std::to_string(item)); }
};

TEST(TreeBox, TellsObserversOfEveryChange) {
    RtTreeBox tree;
    Recorder r;
    tree.AddObserver(&r);
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", 0);
    RtTreeAddItem(tree, 0, "a", 1);
    RtTreeSetItemText(tree, 1, "b");
    RtTreeExpand(tree, 0);
    RtTreeSetSelection(tree, 1);
    RtTreeDeleteItem(tree, 1);
    RtTreeClear(tree);
    // The item added after this must leave no event. The tree holds a pointer to r, and r is
    // destroyed before the tree.
    tree.RemoveObserver(&r);
    RtTreeAddItem(tree, kRtTreeTopLevel, "x", 0);
    // Deleting the selected item tells of the removal first and then of the selection, now -1. The
    // clear comes alone, with nothing selected any more.
    EXPECT_EQ(r.events, (std::vector<std::string>{"add 0 -1 lib", "add 1 0 a", "change 1 b", "expand 0 1",
                                                  "select 1", "remove 1 1", "select -1", "clear"}));
}

// Each added item has a value equal to its number, so the reader can recognize a wrong or
// half-written item. The reader sets a flag, and the main thread checks it after the join.
TEST(TreeBox, WorkerReadsWhileTheOwnerAdds) {
    RtTreeBox tree;
    RtTreeAddItem(tree, kRtTreeTopLevel, "lib", -1);
    std::atomic<bool> done{false};
    std::atomic<bool> consistent{true};
    std::thread reader([&] {
        while (!done.load()) {
            // The checks run on a copy taken at one moment, so additions during the loop can't
            // disturb them.
            const std::vector<RtTreeItem> snap = tree.Snapshot();
            for (size_t i = 1; i < snap.size(); ++i) {
                if (snap[i].parent != 0 || snap[i].text != "cmd" || snap[i].value != static_cast<int>(i)) {
                    consistent = false;
                }
            }
            const int n = RtTreeItemCount(tree);
            // The tree may have grown since n was read, but items are only appended, so item n - 1
            // keeps its number and value. Item 0 is left out because its value is -1.
            if (n > 1 && RtTreeItemValue(tree, n - 1) != n - 1) {
                consistent = false;
            }
        }
    });
    for (int i = 1; i <= 20000; ++i) {
        RtTreeAddItem(tree, 0, "cmd", i);
    }
    // Must come before join, as the reader loops until it sees this.
    done = true;
    reader.join();
    EXPECT_TRUE(consistent.load());
    EXPECT_EQ(RtTreeItemCount(tree), 20001);
}

}  // namespace
