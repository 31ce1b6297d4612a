// Ed25519 signatures of the data archive, and the zavsign program.
#include "DataSignature.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// RFC 8032, test 2: a one-byte message.
const char* const kPrivateHex = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
// Belongs to kPrivateHex. It is in lower case because DataKeyToHex is compared with it as text.
const char* const kPublicHex = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
// The two literals join into 128 digits, the 64 bytes of an Ed25519 signature.
const char* const kSignatureHex =
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
    "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00";

// Decodes the signature, which DataKeyFromHex cannot do: that one takes exactly 64 digits. An odd
// last digit would be dropped here.
Bytes Hex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST(DataSignature, KnownVector) {
    const Bytes privateKey = DataKeyFromHex(kPrivateHex);
    ASSERT_EQ(privateKey.size(), 32u);
    EXPECT_EQ(DataKeyToHex(DataPublicKeyOf(privateKey)), kPublicHex);
    // Ed25519 signing is deterministic, so the result can be compared byte for byte.
    EXPECT_EQ(SignData(privateKey, Bytes{0x72}), Hex(kSignatureHex));
    EXPECT_TRUE(VerifyDataSignature(Bytes{0x72}, Hex(kSignatureHex), DataKeyFromHex(kPublicHex)));
}

TEST(DataSignature, RefusesAnythingElse) {
    const Bytes key = DataKeyFromHex(kPublicHex);
    const Bytes signature = Hex(kSignatureHex);
    // From here on each check departs from the valid triple in one place: the message, its length,
    // one signature bit, the signature length, or the key.
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x73}, signature, key));
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72, 0}, signature, key));
    Bytes flipped = signature;
    flipped[10] ^= 1;
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72}, flipped, key));
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72}, Bytes(signature.begin(), signature.end() - 1), key));
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72}, {}, key));
    // The private key is also 32 bytes long, so its length alone cannot cause the refusal.
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72}, signature, DataKeyFromHex(kPrivateHex)));
    EXPECT_FALSE(VerifyDataSignature(Bytes{0x72}, signature, {}));
}

TEST(DataSignature, HexKeys) {
    // 62 digits are one byte short and the next line is one byte too long; both give an empty key
    // instead of a cut or padded one.
    EXPECT_EQ(DataKeyFromHex(std::string(kPublicHex).substr(0, 62)), Bytes());
    EXPECT_EQ(DataKeyFromHex(std::string(kPublicHex) + "00"), Bytes());
    // The two bad digits replace good ones, so the length stays 64 and only the digits are wrong.
    EXPECT_EQ(DataKeyFromHex("zz" + std::string(kPublicHex).substr(2)), Bytes());
    EXPECT_EQ(
        DataKeyToHex(DataKeyFromHex("3D4017C3E843895A92B70AA74D1B7EBC9C982CCF2EC4968CC0CD55F12AF4660C")),
        kPublicHex);
    // 31 and 33 bytes lie on either side of the required 32.
    EXPECT_TRUE(DataPublicKeyOf(Bytes(31)).empty());
    EXPECT_TRUE(SignData(Bytes(33), Bytes{1}).empty());
}

// Runs the built zavsign program through the shell, with a directory of its own for each test,
// removed afterwards.
class Zavsign : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time apart.
        dir_ = fs::temp_directory_path() / ("zavsign_test_" + std::to_string(getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program; its standard output, and the exit code in status.
    std::string Run(const std::string& arguments, int& status) {
        // ZAV_BIN_DIR is a string set at build time. The shell splits the arguments at blanks, so
        // the paths passed in must hold none.
        const std::string command = std::string(ZAV_BIN_DIR) + "/zavsign " + arguments + " 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        std::string output;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        // pclose waits for the program and gives its wait status. It comes after the output was
        // read to the end; a program ended by a signal yields -1.
        const int raw = pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return output;
    }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(Zavsign, KeygenSignVerify) {
    int status = -1;
    const std::string publicKey = Run("keygen " + Path("site.key"), status);
    ASSERT_EQ(status, 0);
    // 64 hex digits and one more character after them, which is why the key is cut with substr(0,
    // 64) below.
    ASSERT_EQ(publicKey.size(), 65u);
    // The private key file must be readable and writable by its owner and by nobody else.
    EXPECT_EQ(fs::status(Path("site.key")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // program runs.
    std::ofstream(Path("data.zip"), std::ios::binary) << "archive bytes";
    Run("sign " + Path("site.key") + " " + Path("data.zip"), status);
    ASSERT_EQ(status, 0);
    std::ifstream sigFile(Path("data.zip.sig"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string signature((std::istreambuf_iterator<char>(sigFile)), std::istreambuf_iterator<char>());
    const std::string data = "archive bytes";
    // The library checks what the program signed, so the .sig file must hold the raw signature
    // bytes, not hex.
    EXPECT_TRUE(VerifyDataSignature(Bytes(data.begin(), data.end()),
                                    Bytes(signature.begin(), signature.end()),
                                    DataKeyFromHex(publicKey.substr(0, 64))));
    Run("verify " + publicKey.substr(0, 64) + " " + Path("data.zip"), status);
    EXPECT_EQ(status, 0);
    // The .sig file still belongs to the old content, so verify must now fail with 1.
    std::ofstream(Path("data.zip"), std::ios::binary) << "archive bytes changed";
    Run("verify " + publicKey.substr(0, 64) + " " + Path("data.zip"), status);
    EXPECT_EQ(status, 1);
}

TEST_F(Zavsign, RefusesToOverwriteKeyAndBadArguments) {
    int status = -1;
    std::ofstream(Path("site.key")) << "keep me";
    Run("keygen " + Path("site.key"), status);
    // Exit code 1 stands for an operation that failed, 2 for a command the program does not know.
    EXPECT_EQ(status, 1);
    std::ifstream in(Path("site.key"));
    // The exit code alone would not show that the old file survived, so its content is read back.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep me");
    Run("sign " + Path("site.key") + " " + Path("missing.zip"), status);
    EXPECT_EQ(status, 1);
    Run("frobnicate", status);
    EXPECT_EQ(status, 2);
}

}  // namespace
