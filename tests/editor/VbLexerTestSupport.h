// Helpers of the VbLexer tests: the component's own Visual Basic lexer as the
// reference, and styles written as runs of text.
#pragma once

#include "VbLexer.h"

#include <Qsci/qsciscintillabase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vb_test {

using Styles = std::vector<std::uint8_t>;

// Runs of (style, text) as one style per byte.
inline Styles FromRuns(const std::vector<std::pair<int, std::string>>& runs) {
    Styles styles;
    for (const auto& [style, text] : runs) {
        styles.insert(styles.end(), text.size(), static_cast<std::uint8_t>(style));
    }
    return styles;
}

// One style per byte as readable runs, for failure messages.
inline std::string ShowRuns(std::string_view text, const Styles& styles) {
    std::string shown;
    for (std::size_t i = 0; i < styles.size();) {
        std::size_t j = i;
        while (j < styles.size() && styles[j] == styles[i]) ++j;
        shown += std::to_string(styles[i]) + ":[";
        for (std::size_t k = i; k < j && k < text.size(); ++k) {
            const unsigned char c = static_cast<unsigned char>(text[k]);
            if (c < 0x20 || c == 0x7f) {
                static const char* hex = "0123456789abcdef";
                shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
            } else {
                shown += static_cast<char>(c);
            }
        }
        shown += "] ";
        i = j;
    }
    return shown;
}

inline Styles StyleWhole(const VbKeywords& keywords, std::string_view text) {
    Styles styles(text.size());
    VbStyleRange(keywords, text, true, text.size(), 0, styles.data());
    return styles;
}

// A component window that is never shown, so that it styles only when told
// to: one of its own, or the editor window of a CodeEditor.
class Component {
  public:
    explicit Component(int lexer, bool utf8 = true) : owned_(new QsciScintillaBase), sci(*owned_) {
        SetUp(lexer, utf8);
    }
    explicit Component(QsciScintillaBase* window) : sci(*window) {}
    void SetUp(int lexer, bool utf8) {
        Send(QsciScintillaBase::SCI_SETCODEPAGE, utf8 ? 65001 : 0);
        Send(QsciScintillaBase::SCI_SETLEXER, lexer);
    }
    long Send(unsigned message, long wParam = 0, long lParam = 0) {
        return sci.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }
    // The keywords as they reach the component: bytes of the document's code page.
    void SetKeyWords(int set, const std::string& words) {
        sci.SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words.c_str());
    }
    void SetText(std::string_view text) {
        Send(QsciScintillaBase::SCI_CLEARALL);
        sci.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(text.size()),
                          text.data());
    }
    void Insert(long at, std::string_view text) {
        Send(QsciScintillaBase::SCI_SETTARGETRANGE, at, at);
        sci.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(text.size()),
                          text.data());
    }
    void Delete(long at, long count) { Send(QsciScintillaBase::SCI_DELETERANGE, at, count); }
    long Length() { return Send(QsciScintillaBase::SCI_GETLENGTH); }
    long EndStyled() { return Send(QsciScintillaBase::SCI_GETENDSTYLED); }
    long LineStartOf(long position) {
        return Send(QsciScintillaBase::SCI_POSITIONFROMLINE,
                    Send(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    }
    Styles AllStyles() {
        Styles styles(static_cast<std::size_t>(Length()));
        for (std::size_t i = 0; i < styles.size(); ++i) {
            styles[i] =
                static_cast<std::uint8_t>(Send(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<long>(i)));
        }
        return styles;
    }
    std::string Text() {
        std::string text(static_cast<std::size_t>(Length()), '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char>(Send(QsciScintillaBase::SCI_GETCHARAT, static_cast<long>(i)));
        }
        return text;
    }

  private:
    std::unique_ptr<QsciScintillaBase> owned_;

  public:
    QsciScintillaBase& sci;
};

// The styles the component's Visual Basic lexer gives a whole text.
inline Styles ReferenceStyles(const std::vector<std::string>& keywordSets, std::string_view text,
                              bool utf8 = true) {
    Component vb(8, utf8);
    for (std::size_t set = 0; set < keywordSets.size(); ++set) {
        vb.SetKeyWords(static_cast<int>(set), keywordSets[set]);
    }
    vb.SetText(text);
    vb.Send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    return vb.AllStyles();
}

}  // namespace vb_test
