// The reverse translator: turns a PHP file back into Chinese-keyword code by
// putting, for every English name of the catalogue that stands as a whole
// word, the Chinese name of its first command in its place; where several
// names fit at one place the longest wins. A name is kept in
// English everywhere from its place on when it stands between two equal
// quotes or touches a "_"; a name written in another letter case than in the
// catalogue is kept as written. "date_default_timezone_set" becomes "设置时区"
// before anything else. The contents of quoted literals, found by the
// translator's rule (translator::FindLiteralContents), stay byte for byte, so
// that a literal comes back unchanged when the code is translated again.
//
// Thread rules: ReverseTranslate may run on any thread; it only reads the
// catalogue, which does not change after start-up, and keeps one thing across
// calls: the name tables of the catalogue as it stands, an immutable object
// swapped under a lock when the catalogue changes. The two commands run on
// the user-interface thread and reach the environment through their BuildHost.
#pragma once

#include "BuildHost.h"
#include "NameMatcher.h"
#include "RtText.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Never fails; the result is GBK.
Text ReverseTranslate(std::string_view gbk);

// The click handlers of "打开PHP文件(GBK)" and "打开PHP文件(UFT-8)": ask to save,
// let the user choose a PHP file, and put its reverse translation into the
// main editor. A file that cannot be read leaves the editor as it is and
// shows a message that names it. A GBK file loses the charset settings that a
// GBK build put in (GbkPage.h) before it is translated.
void OpenPhpFileGbk(BuildHost& host);
void OpenPhpFileUtf8(BuildHost& host);

// The English names of a catalogue with the Chinese name of each, for the
// name pass. Immutable after construction; may be shared by threads.
class ReverseNames {
  public:
    // Parallel lists, in catalogue order; empty English names are left out.
    ReverseNames(const TextArray& englishNames, const TextArray& chineseNames);

    const NameMatcher& Matcher() const { return matcher_; }
    // The Chinese name of the first command whose English name is exactly
    // written (found by the matcher as terminal); nullptr when there is none
    // or it is empty.
    const Text* ChineseFor(int terminal, std::string_view written) const;

  private:
    // One exact English name (its bytes in pool_; none yet while length is 0).
    struct Entry {
        std::uint32_t english = 0, englishLength = 0;
        std::int32_t next = -1;  // the next form of the same terminal
    };
    NameMatcher matcher_;
    std::vector<Entry> entries_;  // the first form of terminal t at t, further forms after them
    std::vector<Text> chinese_;   // by entry
    Text pool_;
};

namespace reverse {

// The name pass over a GBK text (after the time-zone rule).
Text ReplaceNames(std::string_view text, const ReverseNames& names);
// The tables of the catalogue as it stands (built when it changed).
std::shared_ptr<const ReverseNames> CurrentNames();

}  // namespace reverse
