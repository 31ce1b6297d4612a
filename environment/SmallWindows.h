// The examples, about and site-settings windows, and the PHP setup page.
//
// 窗口_例程 lists the example projects of the program folder's zav_l/ and
// opens the chosen one; its check box decides whether it opens at start.
// 窗口_关于 shows the product and its version (modal). 窗口_配置站点 edits the
// local web site's domain and folder of zavck.ini ("环境设置"). Each window
// exists once (its RtWindowClass).
//
// User-interface thread only.
#pragma once

#include "RtText.h"
#include "RtWindow.h"
#include "ui_AboutWindow.h"
#include "ui_ExamplesWindow.h"
#include "ui_SiteSettingsWindow.h"

class ExamplesWindow : public RtForm {
  public:
    explicit ExamplesWindow(QWidget* owner = nullptr);
    void OnCreated() override;
    Ui::窗口_例程 ui;
};

class AboutWindow : public RtForm {
  public:
    explicit AboutWindow(QWidget* owner = nullptr);
    void OnCreated() override;
    Ui::窗口_关于 ui;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class SiteSettingsWindow : public RtForm {
  public:
    explicit SiteSettingsWindow(QWidget* owner = nullptr);
    void OnCreated() override;
    Ui::窗口_配置站点 ui;
};

// The examples window 窗口_例程 (one instance).
RtWindowClass& ExamplesWindowClass();
RtWindowClass& AboutWindowClass();
RtWindowClass& SiteSettingsWindowClass();

// The PHP setup page: PHP's installation manual for Debian and Ubuntu.
const Text& PhpSetupPageAddress();

// Menu items.
void OpenExamplesWindow();
void OpenAboutWindow();
void OpenSiteSettingsWindow();
void OpenPhpSetupPage();

// 窗口_例程's handlers.
void OnExamplesWindowCreated();
void OnRunAtStartClicked();
// Opens the selected example (after the question to save) and closes the
// window; with no row selected it only closes the window. When the user
// asked to save and the save did not happen, nothing is opened and the
// window stays.
void OpenSelectedExample();

// 窗口_配置站点's handlers.
void LoadSiteSettings();
void SaveSiteSettings();
