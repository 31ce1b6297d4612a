// Qt's own texts in Chinese: the buttons and labels of the file, message and
// input boxes that Qt draws itself, for both programs.
//
// User-interface thread, after the QApplication exists.
#pragma once

// Installs Qt's Chinese translations (qtbase_zh_CN.qm from Qt's translations
// folder) in the running application, whatever the system's language; they
// stay installed as long as the application. Calling it again changes
// nothing. False when there is no application or the translations are not
// installed (Qt's texts then stay English).
bool RtLoadQtTranslations();
