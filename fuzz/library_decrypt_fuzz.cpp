// Arbitrary bytes through the library readers' path: decryption under the
// library key and the XML reading of what comes out.
//
// First byte even: the rest is taken as a file and decrypted. First byte odd:
// the rest is taken as a document, enciphered, and must decrypt back to itself
// before it is read, so the XML reader sees fuzzer-chosen documents.
#include "LibraryKeys.h"
#include "RtCrypt.h"
#include "RtXml.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Read(const Bytes& plain) {
    RtXmlDocument doc;
    if (!RtXmlLoad(doc, plain)) {
        if (!RtXmlRootName(doc).empty()) {
            std::abort();  // a failed load leaves no document
        }
        return;
    }
    const Text root = RtXmlRootName(doc);
    TextArray categories;
    RtXmlChildNames(doc, root, categories);
    (void)RtXmlNodeText(doc, "@1");
    int budget = 64;
    for (const Text& category : categories) {
        TextArray commands;
        RtXmlChildNames(doc, root + "/" + category + "/", commands);
        for (const Text& command : commands) {
            if (--budget < 0) {
                return;
            }
            const Text path = root + "/" + category + "/" + command;
            (void)RtXmlNodeText(doc, path + "/");
            (void)RtXmlNodeText(doc, path + "/F1/");
        }
    }
    // Paths made of the document's own bytes.
    (void)RtXmlNodeText(
        doc, Text(reinterpret_cast<const char*>(plain.data()), plain.size() < 64 ? plain.size() : 64));
    RtXmlFree(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Bytes rest(data + 1, data + size);
    if ((data[0] & 1) == 0) {
        const Bytes plain = RtCryptDecrypt(rest, LibraryKey());
        if (!plain.empty() && (plain.size() > rest.size() - 4 || rest.size() >= plain.size() + 12)) {
            std::abort();  // accepted a length word that does not fit the input
        }
        Read(plain);
        return 0;
    }
    const Bytes cipher = RtCryptEncrypt(rest, LibraryKey());
    if (rest.empty() != cipher.empty() || cipher.size() % 8 != 0 ||
        RtCryptDecrypt(cipher, LibraryKey()) != rest) {
        std::abort();
    }
    Read(rest);
    return 0;
}
