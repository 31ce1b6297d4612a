// 窗口_库开发, the library tool's window, and its handlers.
//
// The window edits one library: the tree 树型框1 (item 0 the library, its
// children the categories), the command list 列表框1 mirroring gToolCommands,
// the four command boxes kept in step by the comment template, and the
// description box. It saves and opens project files (*.zva) and packs the
// library file (*.zvl). Handlers go through the runtime's control operations
// and dialogs, so the runtime's dialog test hook answers them in tests.
// A handler that cannot do its work does nothing; the window speaks only to
// ask before work is lost (unsaved work on closing, deleting the library item
// or a category that holds commands), to say which file it refused to open
// and why, and to refuse, with the reason, a name the library file cannot
// hold (when it is entered, and when packing a project that holds one) or a
// pack without a library name.
//
// User-interface thread only.
#pragma once

#include "ProjectFile.h"
#include "RtDialogs.h"
#include "RtDropTarget.h"
#include "RtText.h"
#include "RtTree.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class LibraryToolWindow : public QWidget {
  public:
    explicit LibraryToolWindow(QWidget* parent = nullptr);
    ~LibraryToolWindow() override;

    // --- handlers ---
    void OnToolWindowCreated();
    void OnToolWindowDestroyed();
    void RefreshCategoryBox();
    void OnTreeRightDown();
    void AddCategory();
    void DeleteCategory();
    void SetLibraryName();
    void ClearLibraryTree();
    void AddCommand();
    void OnListRightDown();
    void ReadSelectedCommand();
    void DeleteSelectedCommand();
    void DeleteAllCommands();
    void OnNameBoxLostFocus();
    void OnCallFormatBoxLostFocus();
    void OnEnglishNameBoxLostFocus();
    void OnPackButton();
    void OnSaveButton();
    void OnOpenButton();
    void OnTreeFileDropped(const Text& path);
    // Opens a project file; when it is refused, nothing changes and a message
    // names the file and the reason. True when opened.
    bool OpenProjectFile(const Text& path);
    // Opens project file content; false (and nothing changed) when refused.
    bool OpenProjectBytes(const Bytes& bytes);

    // True when the library differs from what was last saved or opened (or
    // from the start state): closing then asks whether to save.
    bool IsModified() const;

    RtTreeBox& Tree() { return tree_; }
    RtFileDialog& FileDialog() { return fileDialog_; }
    QMenu* CategoryMenu() const { return categoryMenu_; }
    QMenu* CommandMenu() const { return commandMenu_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void CreateMenus();
    // Runs the lost-focus handling of the box that has the focus, if any.
    void FlushFocusedBox();
    bool SaveThroughDialog();
    // The save dialog with the tool's settings for one file type; true with a
    // file name chosen.
    bool AskSaveFileName(const char* extension, const Text& filter);
    // The file name a file command proposes: the last file of its own kind
    // (extension), else the last of the other kind with this extension.
    Text ProposedFileName(const char* extension) const;
    // True when the library file can hold the name; otherwise a message says
    // why the name (of the kind given, GBK) is refused.
    bool AcceptName(const Text& name, const Text& kind);
    // True when every name that a pack writes can be held; the message names
    // the first one that cannot.
    bool AcceptNamesForPacking();
    // Whether deleting the tree item may go ahead; asks first for the library
    // item and for a category whose commands would be left without one.
    bool ConfirmDeletion(int item);
    // Commands of the category text, when no category item of that text is left.
    int OrphanedCommandCount(const Text& category, int ignoredItem) const;
    LibraryProject CurrentProject() const;
    void MarkUnmodified();

    RtTreeBox tree_;
    RtFileDialog fileDialog_;  // 通用对话框1
    RtDropTarget dropTarget_;  // 拖放对象1
    Text savedPlainText_;
    Text lastProjectFile_;           // the project file last saved or opened
    Text lastLibraryFile_;           // the library file last packed
    QWidget* focusedBox_ = nullptr;  // the command box whose lost-focus handling is due

    QTreeWidget* treeBox_ = nullptr;
    QListWidget* listBox_ = nullptr;
    QGroupBox* groupBox_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QLineEdit* nameBox_ = nullptr;
    QLineEdit* callFormatBox_ = nullptr;
    QLineEdit* englishBox_ = nullptr;
    QPlainTextEdit* commentBox_ = nullptr;
    QPlainTextEdit* descriptionBox_ = nullptr;
    QMenu* categoryMenu_ = nullptr;
    QMenu* commandMenu_ = nullptr;
};
