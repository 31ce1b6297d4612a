// The translator over arbitrary source bytes with a small catalogue: no input
// may crash it, hang it or make the passes read out of bounds. The bytes go in
// once as the editor's UTF-8 text and once, unconverted, as GBK text (which
// then need not be valid GBK).
#include "Translator.h"

#include "translator_catalogue.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

translator_test::TestCatalogue* gCatalogue = nullptr;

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
    if (a.php.find('\0') != Text::npos || b.php.find('\0') != Text::npos)
        __builtin_trap();
    return 0;
}
