// The editor's lexer over arbitrary bytes and keyword lists: no input may
// crash it or make it write a style outside its pass. Where no keyword starts
// with a byte of 0x80 or more it must give what the component's own Visual
// Basic lexer gives, in UTF-8 and in a single-byte code page.
//
// Input: one flag byte (bit 0: single-byte code page; bits 1 to 6: the
// length of the keyword text), the keyword text, then the document.
#include "VbLexer.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

QsciScintillaBase* gReference[2] = {};  // UTF-8, single-byte code page

constexpr std::uint8_t kGuard = 0xEE;

// The words of the text whose first byte is ASCII, separated as given.
std::string AsciiStartingWords(std::string_view words) {
    std::string kept;
    bool wordStart = true;
    bool keep = true;
    for (char c : words) {
        const bool separator = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (c == '\0')
            break;
        if (separator) {
            kept += c;
            wordStart = true;
            continue;
        }
        if (wordStart)
            keep = static_cast<unsigned char>(c) < 0x80;
        wordStart = false;
        if (keep)
            kept += c;
    }
    return kept;
}

std::vector<std::uint8_t> Styled(const VbKeywords& keywords, std::string_view text, bool endsDocument,
                                 std::size_t length, int initStyle) {
    std::vector<std::uint8_t> styles(length + 8, kGuard);
    VbStyleRange(keywords, text, endsDocument, length, initStyle, styles.data());
    for (std::size_t i = length; i < styles.size(); ++i) {
        if (styles[i] != kGuard)
            std::abort();  // wrote past its pass
    }
    styles.resize(length);
    return styles;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt's font database (fontconfig) leaks a little when it is set up; that
    // happens here, once, and is no leak of a run.
    __lsan_disable();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    for (int singleByte = 0; singleByte < 2; ++singleByte) {
        auto* reference = new QsciScintillaBase;
        reference->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, singleByte ? 0UL : 65001UL);
        reference->SendScintilla(QsciScintillaBase::SCI_SETLEXER, 8UL);
        reference->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
        reference->SendScintilla(QsciScintillaBase::SCI_CLEARALL);  // the component realises its fonts
        reference->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 3UL, "a\nb");
        reference->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        gReference[singleByte] = reference;
    }
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    const bool singleByte = (data[0] & 1) != 0;
    const std::size_t keywordLength = std::min<std::size_t>((data[0] >> 1) & 63, size - 1);
    const std::string_view keywordText(reinterpret_cast<const char*>(data) + 1, keywordLength);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + keywordLength,
                                size - 1 - keywordLength);

    // Any keywords, any pass: stays inside the pass.
    VbKeywords any;
    any.Set(0, keywordText);
    Styled(any, text, true, text.size(), 0);
    if (!text.empty()) {
        const std::size_t length = data[0] % text.size();
        Styled(any, text.substr(0, std::min(text.size(), length + 2)), length + 2 >= text.size(), length,
               static_cast<std::uint8_t>(data[size - 1]));
    }

    // Keywords the component can match: the same styles as its lexer.
    const std::string ascii = AsciiStartingWords(keywordText);
    VbKeywords keywords;
    keywords.Set(0, ascii);
    const std::vector<std::uint8_t> ours = Styled(keywords, text, true, text.size(), 0);
    QsciScintillaBase* reference = gReference[singleByte ? 1 : 0];
    reference->SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, 0UL, ascii.c_str());
    reference->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    reference->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()),
                             text.data());
    reference->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long style =
            reference->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(i));
        if (static_cast<std::uint8_t>(style) != ours[i])
            std::abort();  // differs from the component's lexer
    }
    return 0;
}
