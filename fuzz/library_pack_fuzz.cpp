// Arbitrary library contents through PackLibrary and back through decryption.
//
// The input is split at 0x00 into fields: library name, description, then
// categories up to an empty field, then commands of four fields each (name,
// English name, comment, category). Every field is a text (no zero bytes), as
// the library tool gives them.
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"gb18030\"?>";

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TextArray fields;
    Text current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            fields.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    fields.push_back(current);

    std::size_t f = 0;
    auto next = [&]() -> Text { return f < fields.size() ? fields[f++] : Text{}; };
    const Text name = next();
    const Text description = next();
    TextArray categories;
    while (f < fields.size()) {
        Text c = next();
        if (c.empty()) {
            break;
        }
        categories.push_back(c);
    }
    CommandList commands;
    while (f < fields.size() && commands.size() < 256) {
        CommandEntry e;
        e.name = next();
        e.englishName = next();
        e.comment = next();
        e.category = next();
        commands.push_back(e);
    }

    const Bytes file = PackLibrary(name, description, categories, commands);
    Check(file.empty() == name.empty());
    if (file.empty()) {
        return 0;
    }
    Check(file.size() % 8 == 0);
    const Bytes plain = RtCryptDecrypt(file, LibraryKey());
    Check(plain == LayOutLibrary(name, description, categories, commands));
    Check(plain.size() > kDecl.size() + 2 &&
          std::string_view(reinterpret_cast<const char*>(plain.data()), kDecl.size()) == kDecl);
    Check(plain[kDecl.size()] == '\r' && plain[kDecl.size() + 1] == '\n' && plain.back() == '>');

    // Whatever was written, reading it must be safe.
    RtXmlDocument doc;
    if (RtXmlLoad(doc, plain)) {
        TextArray names;
        RtXmlChildNames(doc, RtXmlRootName(doc), names);
        for (const Text& n : names) {
            (void)RtXmlNodeText(doc, RtXmlRootName(doc) + "/" + n);
        }
        (void)RtXmlNodeText(doc, "@1");
    }
    return 0;
}
