// The reverse translator's name pass over arbitrary bytes with a small
// catalogue taken from the input: no input may crash it, hang it or make it
// read out of bounds. Input: a byte whose low bits give the number of names,
// then that many names each ended by a zero byte, then the text. When every
// Chinese name equals its English name the text must come back unchanged;
// on small inputs whose names hold no quote mark the pass must give the plain
// reference's text.
#include "ReverseTranslator.h"

#include "reverse_reference.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The reference is slow (a new search per replaced name): only inputs up to
// this size are compared with it.
constexpr std::size_t kReferenceBytes = 256;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "reverse_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int count = data[0] & 7;
    const bool same = (data[0] & 8) != 0;
    TextArray english;
    TextArray chinese;
    for (int i = 0; i < count; ++i) {
        const size_t end = bytes.find('\0');
        if (end == std::string_view::npos)
            break;
        english.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    for (size_t i = 0; i < english.size(); ++i) {
        // Another name of the input, or the name itself.
        chinese.push_back(same ? english[i] : english[(i + 1) % english.size()] + "\xD6\xD0");
    }
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const ReverseNames names(english, chinese);
    const Text out = reverse::ReplaceNames(text, names);
    Check(!same || out == text, "names that stand for themselves changed the text");
    Check(out.find('\0') == Text::npos, "a zero byte in the text");
    // A name with a quote mark in it can reach across the edge of a quoted
    // literal, where the pass and the reference cut the text differently;
    // English names never hold one.
    const bool quoteless = std::none_of(english.begin(), english.end(), [](const Text& name) {
        return name.find_first_of("\"'") != Text::npos;
    });
    if (size <= kReferenceBytes && quoteless) {
        Check(
            out == reference::ReverseNames(Text(text), english, chinese, reference::KeywordSearch::Compiled),
            "the name pass differs from the reference");
    }
    return 0;
}
