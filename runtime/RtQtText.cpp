/*
 * Passes texts between Qt and RtCodeSet by viewing UTF-16 units as char16_t or QChar, without
 * converting any character here.
 */
#include "RtQtText.h"

#include "RtCodeSet.h"

#include <QString>

namespace {

// The view borrows text's memory, so it must not outlive text.
std::u16string_view Units(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

}  // namespace

QString RtQString(std::string_view gbk) {
    const std::u16string wide = RtGbkToUtf16(gbk);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

Text RtFromQString(const QString& text) {
    return RtUtf16ToGbk(Units(text));
}

std::optional<Text> RtFromQStringStrict(const QString& text) {
    return RtUtf16ToGbkStrict(Units(text));
}
