// GBK texts in and out of Qt's strings, through the runtime's one converter
// (RtCodeSet.h, with its rules for bad bytes and characters without a GBK
// form). Every widget, dialog and tree binding of the runtime converts here.
// Safe from any thread.
#pragma once

#include "RtText.h"

#include <optional>

class QString;

QString RtQString(std::string_view gbk);
// Characters without a GBK form become "?".
Text RtFromQString(const QString& text);
// nullopt when a character has no GBK form (a file name that must not be
// replaced by another).
std::optional<Text> RtFromQStringStrict(const QString& text);
