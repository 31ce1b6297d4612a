// Arbitrary library contents through PackLibrary and back through decryption.
//
// The input is split at 0x00 into fields: library name, description, then
// categories up to an empty field, then commands of four fields each (name,
// English name, comment, category). Every field is a text (no zero bytes), as
// the library tool gives them.
//
// A library the environment can use (names the reader accepts, categories
// and command names distinct and no other name's twin, texts of whole GBK
// characters) must load, and the reader must give back every name, English
// name, comment and the description.
#include "LibraryKeys.h"
#include "PackedLibrary.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"gb18030\"?>";

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Whole GBK characters: a lead byte 0x81..0xFE with a trail byte 0x40..0xFE
// other than 0x7F; single bytes below 0x80.
bool WholeGbk(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            continue;
        }
        if (b == 0x80 || b == 0xFF || i + 1 >= text.size()) {
            return false;
        }
        const auto t = static_cast<unsigned char>(text[++i]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) {
            return false;
        }
    }
    return true;
}

bool Usable(const Text& name, const Text& description, const TextArray& categories,
            const CommandList& commands) {
    if (!ElementNameLoads(name) || name == "F1" || !WholeGbk(name) || !WholeGbk(description)) {
        return false;
    }
    std::set<Text> seenCategories;
    for (const Text& c : categories) {
        if (!ElementNameLoads(c) || !WholeGbk(c) || !seenCategories.insert(c).second) {
            return false;
        }
    }
    std::set<std::pair<Text, Text>> seenCommands;
    for (const CommandEntry& e : commands) {
        if (!ElementNameLoads(e.name) || !WholeGbk(e.name) || !WholeGbk(e.englishName) ||
            !WholeGbk(e.comment) || !seenCommands.insert({e.category, e.name}).second) {
            return false;
        }
    }
    return true;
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

    if (Usable(name, description, categories, commands)) {
        RtXmlDocument doc;
        Check(RtXmlLoad(doc, plain));
        Check(RtXmlRootName(doc) == name);
        Check(RtXmlNodeText(doc, "@1") == "\r\n" + description);
        TextArray names;
        Check(RtXmlChildNames(doc, name, names) == static_cast<int>(categories.size()) &&
              names == categories);
        for (const Text& category : categories) {
            const Text path = name + "/" + category;
            TextArray expected;
            for (const CommandEntry& e : commands) {
                if (e.category == category) {
                    expected.push_back(e.name);
                    Check(RtXmlNodeText(doc, path + "/" + e.name) == e.englishName);
                    Check(RtXmlNodeText(doc, path + "/" + e.name + "/F1") == e.comment);
                }
            }
            RtXmlChildNames(doc, path, names);
            Check(names == expected);
        }
    }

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
