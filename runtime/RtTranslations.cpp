/*
 * Installs Qt's own Chinese texts on the application object. The translator becomes its child
 * under a fixed name, by which a later call finds it and loads nothing again.
 */
#include "RtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
constexpr const char* kTranslatorName = "rtQtTranslations";
}

bool RtLoadQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return false;
    }
    if (app->findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly)) {
        return true;
    }
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Nothing stays behind after a failure, so a later call tries again.
        delete translator;
        return false;
    }
    translator->setObjectName(QLatin1String(kTranslatorName));
    return true;
}
