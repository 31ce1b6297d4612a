#include "RtFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void RtUseFontSubstitutes() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // Monospaced CJK fonts whose ASCII is exactly half as wide as their
    // Chinese characters, the one the install script gives first.
    const QStringList substitutes = {QStringLiteral("WenQuanYi Zen Hei Mono"),
                                     QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("NSimSun")};
    for (const QString& family : {QStringLiteral("宋体"), QStringLiteral("SimSun")}) {
        if (!QFontDatabase::hasFamily(family)) {
            QFont::insertSubstitutions(family, substitutes);
        }
    }
}
