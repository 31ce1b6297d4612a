// The translator over arbitrary source bytes with a small catalogue: no input
// may crash it, hang it or make the passes read out of bounds. The bytes go in
// once as the editor's UTF-8 text and once, unconverted, as GBK text (which
// then need not be valid GBK). Small inputs must give the plain reference's
// text and SDK list on both paths, and GBK bytes that are a text must give
// the same translation as that text given as UTF-8.
#include "Translator.h"

#include "Encoding.h"
#include "translator_catalogue.h"
#include "translator_reference.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

translator_test::TestCatalogue* gCatalogue = nullptr;

// The reference is slow (a new search per replaced name): only inputs up to
// this size are compared with it.
constexpr std::size_t kReferenceBytes = 256;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "translator_fuzz: %s\n", what);
        std::abort();
    }
}

bool Same(const PhpTranslation& a, const PhpTranslation& b) {
    return a.php == b.php && a.sdkFolders == b.sdkFolders;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gCatalogue = new translator_test::TestCatalogue();
    gCatalogue->Load({
        {"core.zvl",
         "核心支持库",
         {{"如果", "if"},
          {"输出", "echo"},
          {"输出行", "echo_line"},
          {"甲_乙", "jiayi"},
          {"甲", "jia"},
          {"Abc", "abc"},
          {"全角Ａ", "fw"},
          {"内部替换替换", "x"},
          {"空名", ""}}},
        {"b.zvl", "扩展库", {{"引入", "内部ZAV引入SDK(\"db\")"}, {"实体", "a\"b<c>&d"}, {"如果", "other"}}},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const OutputEncoding encoding = size % 2 ? OutputEncoding::Utf8 : OutputEncoding::Gbk;
    const PhpTranslation a = TranslateToPhp(bytes, encoding);
    // The GBK passes on raw bytes (zero bytes cut off, as a text never holds one).
    const std::string_view gbk = bytes.substr(0, bytes.find('\0'));
    const PhpTranslation b = translator::TranslateGbk(gbk, encoding);
    Check(a.php.find('\0') == Text::npos && b.php.find('\0') == Text::npos, "a zero byte in the PHP text");
    if (size <= kReferenceBytes) {
        Check(Same(a, reference::TranslateToPhp(bytes, encoding, reference::KeywordSearch::Compiled)),
              "UTF-8 path differs from the reference");
        Check(Same(b, reference::TranslateGbk(gbk, encoding, reference::KeywordSearch::Compiled)),
              "GBK path differs from the reference");
    }
    const Bytes utf8 = GbkToUtf8(gbk);
    std::string_view asUtf8(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    asUtf8 = asUtf8.substr(0, asUtf8.find('\0'));
    if (Utf8ToGbk(asUtf8) == gbk) {
        Check(Same(b, TranslateToPhp(asUtf8, encoding)), "GBK path differs from the UTF-8 path");
    }
    return 0;
}
