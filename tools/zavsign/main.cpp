// zavsign: makes the Ed25519 key pair of the data archive and signs archives.
//
//   zavsign keygen KEYFILE          writes a new private key (64 hexadecimal
//                                   digits, readable by the owner only) and
//                                   prints the public key for the build
//                                   setting ZAV_DATA_PUBLIC_KEY
//   zavsign sign KEYFILE ARCHIVE    writes ARCHIVE.sig (64 bytes)
//   zavsign verify PUBLICKEY ARCHIVE
//                                   checks ARCHIVE.sig against the public key
//
// Exit code 0 on success, 1 on a failure (reported on standard error), 2 on
// a wrong command line.
#include "DataSignature.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps the bytes unchanged, which signing and verifying depend on. Earlier content is
// replaced.
bool ReadAll(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Returns the exit code for a failure, so commands can report and leave in one statement.
int Fail(const std::string& message) {
    std::cerr << "zavsign: " << message << "\n";
    return 1;
}

// The random bytes are drawn before the file is created, so a failure there leaves no file behind.
// The public key is printed only after the private one has been written and closed.
int Keygen(const std::string& keyFile) {
    Bytes privateKey(kDataKeySize);
    // A short count is a failure too; otherwise the rest of the key would stay zero.
    if (getrandom(privateKey.data(), privateKey.size(), 0) != static_cast<ssize_t>(privateKey.size()))
        return Fail("no random bytes");
    // O_EXCL refuses an existing file, so no earlier key is overwritten, and mode 0600 applies
    // from the moment of creation.
    const int fd = open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Fail("cannot create " + keyFile + " (it must not exist yet)");
    const std::string hex = DataKeyToHex(privateKey) + "\n";
    // The digits and the line feed must go out in one write; a partial write counts as failed.
    const bool written = write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    if (close(fd) != 0 || !written) {
        // Removes only the file created above, since O_EXCL rules out one that was there before.
        unlink(keyFile.c_str());
        return Fail("cannot write " + keyFile);
    }
    std::cout << DataKeyToHex(DataPublicKeyOf(privateKey)) << "\n";
    return 0;
}

// An unreadable file gives an empty result, which Sign takes as having no key.
Bytes ReadPrivateKey(const std::string& keyFile) {
    std::string content;
    if (!ReadAll(keyFile, content))
        return {};
    // Drops the line feed Keygen adds, and line ends or spaces an editor may leave. Leading blanks
    // and tabs stay.
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r' || content.back() == ' '))
        content.pop_back();
    return DataKeyFromHex(content);
}

int Sign(const std::string& keyFile, const std::string& archive) {
    const Bytes privateKey = ReadPrivateKey(keyFile);
    if (privateKey.empty())
        return Fail("no private key in " + keyFile);
    std::string data;
    if (!ReadAll(archive, data))
        return Fail("cannot read " + archive);
    const Bytes signature = SignData(privateKey, ToBytes(data));
    std::ofstream out(archive + ".sig", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signature.data()),
              static_cast<std::streamsize>(signature.size()));
    // Closing flushes the buffer, so a write error that shows only then is still caught by the
    // test below.
    out.close();
    if (!out)
        return Fail("cannot write " + archive + ".sig");
    return 0;
}

int Verify(const std::string& publicKeyHex, const std::string& archive) {
    const Bytes publicKey = DataKeyFromHex(publicKeyHex);
    if (publicKey.empty())
        return Fail("the public key must be 64 hexadecimal digits");
    // Both files are compared as raw bytes, with no trimming as for the key file.
    std::string data;
    std::string signature;
    if (!ReadAll(archive, data) || !ReadAll(archive + ".sig", signature))
        return Fail("cannot read " + archive + " and " + archive + ".sig");
    if (!VerifyDataSignature(ToBytes(data), ToBytes(signature), publicKey))
        return Fail("the signature does not match");
    std::cout << "good signature\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the command is empty, matches nothing and falls through to the usage text.
    // The counts below include the program name, so extra arguments end there as well.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3)
        return Keygen(argv[2]);
    if (command == "sign" && argc == 4)
        return Sign(argv[2], argv[3]);
    if (command == "verify" && argc == 4)
        return Verify(argv[2], argv[3]);
    std::cerr << "usage: zavsign keygen KEYFILE | sign KEYFILE ARCHIVE | verify PUBLICKEY ARCHIVE\n";
    return 2;
}
