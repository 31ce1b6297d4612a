// What a GBK build adds to its PHP file so that PHP 8 with its default settings
// serves and counts the file as GBK. PHP 8 takes every text for UTF-8: it
// declares each page "charset=UTF-8", its mb_* functions count UTF-8 and its
// htmlspecialchars, which knows no GBK, turns every Chinese character into
// U+FFFD. Three settings made by the file itself mend that:
//   - default_charset GBK: the page declares GBK, so a browser shows it and
//     posts its forms back in GBK;
//   - internal_encoding ISO-8859-1: the charset htmlspecialchars and its kin
//     fall back to; escaping byte by byte keeps GBK whole, since no trail
//     byte of a GBK character is one of < > & " ';
//   - mb_internal_encoding GBK (when mbstring is there): mb_* count GBK
//     characters.
//
// The statements go where PHP allows them first: directly after the file's
// opening "<?php" on its first line, or after the declare and namespace
// statements that must open the file; a file that does not begin with "<?php"
// gets a PHP block of its own in front ("<?php" settings "?>"). A "#!" line
// that opens the file stays first. The output stays as the program has it,
// and so do the line numbers, but for a file that begins with a line end
// (it gets one more, since "?>" swallows one).
//
// Thread rules: pure functions, callable from any thread.
#pragma once

#include "RtText.h"

#include <string_view>

// The statements, as one line without a line end.
extern const std::string_view kGbkPageSettings;

// The PHP text (GBK) with kGbkPageSettings put in.
Text WithGbkPageSettings(std::string_view php);
// The PHP text without what WithGbkPageSettings put in (the text itself when
// it holds no settings), so that a built file opens as the program it was.
Text WithoutGbkPageSettings(std::string_view php);
