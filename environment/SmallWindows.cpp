#include "SmallWindows.h"

void OpenExamplesWindow() {}

void OpenAboutWindow() {}

void OpenSiteSettingsWindow() {}

void OpenPhpSetupPage() {}

RtWindowClass& ExamplesWindowClass() {
    static RtWindowClass window{"窗口_例程", [](QWidget* owner) { return new RtForm(owner); }, {}};
    return window;
}
