#include "SmallWindows.h"

#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Pictures.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtFiles.h"
#include "RtIni.h"
#include "RtProgram.h"
#include "RtWidgets.h"
#include "Settings.h"
#include "UpdateSync.h"

#include <QKeyEvent>
#include <QPixmap>

namespace {

// OpenSiteFolder in Shell.cpp spells out this section and the folder key itself, so a changed name
// has to change there too.
const Text& SiteSection() {
    return GBK("环境设置");
}
const Text& SiteFolderKey() {
    return GBK("站点目录");
}
const Text& SiteDomainKey() {
    return GBK("站点域名");
}

Text SiteSettingsFile() {
    return RtGetProgramFolder() + "/zavck.ini";
}

// Null when the class has no instance or one of another type; callers check before they touch a
// control.
template <typename Form>
Form* FormOf(RtWindowClass& window) {
    return dynamic_cast<Form*>(window.instance.data());
}

// A fixed frame of the design's outer size, centred on the primary screen.
void SetFixedDesign(RtForm* form, int width, int height) {
    // On a screen of 1920 by 1080, a window of 400 by 250 gets left 760 and top 415.
    form->SetDesignFrame((RtScreenWidth() - width) / 2, (RtScreenHeight() - height) / 2, width, height);
}

void ShowBanner(QLabel* box) {
    box->setPixmap(QPixmap::fromImage(BannerImage()));
}

}  // namespace

ExamplesWindow::ExamplesWindow(QWidget* owner) : RtForm(owner) {
    ui.setupUi(this);
    setObjectName(QStringLiteral("窗口_例程"));
    SetFixedDesign(this, 402, 363);
    ShowBanner(ui.图片框1);
    RtSetListViewImageList(ui.超级列表框1, ExampleListPictures());
    // Qt emits clicked for a user's click but not for setChecked, so filling in the box from the
    // settings need not write the entry back.
    QObject::connect(ui.选择框1, &QCheckBox::clicked, this, [] { OnRunAtStartClicked(); });
    QObject::connect(ui.按钮1, &QPushButton::clicked, this, [] { OpenSelectedExample(); });
    QObject::connect(ui.超级列表框1, &QListWidget::itemDoubleClicked, this, [] { OpenSelectedExample(); });
}

void ExamplesWindow::OnCreated() {
    SetFixedBorder();
    OnExamplesWindowCreated();
}

AboutWindow::AboutWindow(QWidget* owner) : RtForm(owner) {
    ui.setupUi(this);
    setObjectName(QStringLiteral("窗口_关于"));
    SetFixedDesign(this, 400, 250);
    ShowBanner(ui.图片框1);
    RtEditSetContent(
        ui.编辑框1,
        GBK("    本软件为记不住PHP命令者提供快速开发PHP HTML，使用本软件必须有一点点HTML和PHP基础者才上手快"
            "\r\n\r\n名称：ZAV快速开发框架\r\n版本：") +
            UpdateSyncSettings().version + "\r\n");
    QObject::connect(ui.按钮1, &QPushButton::clicked, this, [] { RtCloseWindow(AboutWindowClass()); });
    ui.按钮1->setDefault(true);
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    // Enter presses the default button wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ui.按钮1->click();
        return;
    }
    RtForm::keyPressEvent(event);
}

void AboutWindow::OnCreated() {
    // The platform's own style is already in use: nothing to switch on.
    SetFixedBorder();
    RtSetFocus(ui.按钮1);
}

SiteSettingsWindow::SiteSettingsWindow(QWidget* owner) : RtForm(owner) {
    ui.setupUi(this);
    setObjectName(QStringLiteral("窗口_配置站点"));
    SetFixedDesign(this, 259, 149);
    QObject::connect(ui.按钮1, &QPushButton::clicked, this, [] { SaveSiteSettings(); });
}

void SiteSettingsWindow::OnCreated() {
    SetFixedBorder();
    LoadSiteSettings();
}

RtWindowClass& ExamplesWindowClass() {
    // Made on the first call and the same object ever after: opening, closing and FormOf must all
    // use it to mean the same window.
    static RtWindowClass window{"窗口_例程", [](QWidget* owner) { return new ExamplesWindow(owner); }, {}};
    return window;
}

RtWindowClass& AboutWindowClass() {
    static RtWindowClass window{"窗口_关于", [](QWidget* owner) { return new AboutWindow(owner); }, {}};
    return window;
}

RtWindowClass& SiteSettingsWindowClass() {
    static RtWindowClass window{
        "窗口_配置站点", [](QWidget* owner) { return new SiteSettingsWindow(owner); }, {}};
    return window;
}

const Text& PhpSetupPageAddress() {
    static const Text address = "https://www.php.net/manual/en/install.unix.debian.php";
    return address;
}

void OpenExamplesWindow() {
    RtLoadWindow(ExamplesWindowClass(), MainWindowForm(), false);
}

void OpenAboutWindow() {
    // No owner, and modal, unlike the examples window, which belongs to the main window and leaves
    // it usable.
    RtLoadWindow(AboutWindowClass(), nullptr, true);
}

void OpenSiteSettingsWindow() {
    RtLoadWindow(SiteSettingsWindowClass(), nullptr, false);
}

void OpenPhpSetupPage() {
    RtOpenUrl(PhpSetupPageAddress());
}

void OnExamplesWindowCreated() {
    ExamplesWindow* w = FormOf<ExamplesWindow>(ExamplesWindowClass());
    if (!w) {
        return;
    }
    RtSetButtonChecked(w->ui.选择框1,
                       RtIniRead(gSettingsFilePath, ExamplesSection(), RunAtStartKey()) == GBK("真"));
    const Text folder = RtGetProgramFolder() + "/zav_l/";
    gExampleProjectNames = RtListFolder(folder, "*.zav");
    gExampleProjectPaths.clear();
    for (const Text& name : gExampleProjectNames) {
        gExampleProjectPaths.push_back(folder + name);
    }
    RtListViewClear(w->ui.超级列表框1);
    for (const Text& name : gExampleProjectNames) {
        RtListViewInsert(w->ui.超级列表框1, -1, name, 0);
    }
    // The keys choose an example from the start.
    RtSetFocus(w->ui.超级列表框1);
}

// Stores the choice at each click. Unchecked is written as "假" rather than left empty, because
// SaveWindowConfig takes an empty entry for a first run, sets it to "真" and opens the window.
void OnRunAtStartClicked() {
    ExamplesWindow* w = FormOf<ExamplesWindow>(ExamplesWindowClass());
    if (!w) {
        return;
    }
    RtIniWrite(gSettingsFilePath, ExamplesSection(), RunAtStartKey(),
               RtButtonChecked(w->ui.选择框1) ? GBK("真") : GBK("假"));
}

void OpenSelectedExample() {
    ExamplesWindow* w = FormOf<ExamplesWindow>(ExamplesWindowClass());
    if (!w) {
        return;
    }
    const int row = RtListViewSelection(w->ui.超级列表框1);
    // A negative row means no selection. The upper bound guards the path list, which is kept apart
    // from the control.
    if (row >= 0 && static_cast<size_t>(row) < gExampleProjectPaths.size()) {
        if (!PromptSaveIfModified()) {
            return;
        }
        const Text path = gExampleProjectPaths[static_cast<size_t>(row)];
        // The result is not needed here: a refused file has already been named in OpenProject's
        // own message, and the window closes either way.
        OpenProject(path);
    }
    RtCloseWindow(ExamplesWindowClass());
}

void LoadSiteSettings() {
    SiteSettingsWindow* w = FormOf<SiteSettingsWindow>(SiteSettingsWindowClass());
    if (!w) {
        return;
    }
    const Text file = SiteSettingsFile();
    // 编辑框2 holds the folder and 编辑框1 the domain. SaveSiteSettings uses the same pairing; swapping
    // one side alone would exchange the two entries.
    RtEditSetContent(w->ui.编辑框2, RtIniRead(file, SiteSection(), SiteFolderKey()));
    RtEditSetContent(w->ui.编辑框1, RtIniRead(file, SiteSection(), SiteDomainKey()));
}

void SaveSiteSettings() {
    SiteSettingsWindow* w = FormOf<SiteSettingsWindow>(SiteSettingsWindowClass());
    if (!w) {
        return;
    }
    const Text file = SiteSettingsFile();
    // Stored as typed, without a check. OpenSiteFolder tests at use whether the folder is set and
    // exists.
    RtIniWrite(file, SiteSection(), SiteFolderKey(), RtEditContent(w->ui.编辑框2));
    RtIniWrite(file, SiteSection(), SiteDomainKey(), RtEditContent(w->ui.编辑框1));
    RtCloseWindow(SiteSettingsWindowClass());
}
