// The update check and the data synchronisation against a site on
// 127.0.0.1 over TLS, with a host that records every window operation and
// checks that it runs on its user-interface thread.
#include "DataSignature.h"
#include "FolderSnapshot.h"
#include "GbkLiteral.h"
#include "HttpRequest.h"
#include "LocalServer.h"
#include "RtCodeSet.h"
#include "RtDialogs.h"
#include "RtProgram.h"
#include "UpdateSync.h"
#include "ZipMaker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using testserver::Connection;
using testserver::Request;
using zipmaker::Entry;

namespace {

// A thread that stands in for the user-interface thread.
class UiThread {
  public:
    UiThread() : thread_([this] { Loop(); }) {}
    // Ends the thread in order: Loop sees stop_ but returns only once the queue is empty, so work
    // handed over earlier is still carried out before join() comes back.
    ~UiThread() {
        {
            // The flag is set under the mutex that Loop's wait uses. Set outside it, the change
            // could fall between Loop's test of the condition and its going to sleep, and the
            // notification would be lost.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Hands f to Loop and blocks until it has run, so the caller can rely on its effects. It must
    // be called from another thread: on this thread it would wait for a job that only the waiting
    // thread could run.
    void Run(const std::function<void()>& f) {
        bool done = false;
        {
            std::lock_guard lock(mutex_);
            // The job refers to f and done by reference. That holds because Run does not return,
            // and so keeps both alive, until the job has set done.
            queue_.push_back([&] {
                f();
                // f runs without the lock, so it may take its time or queue nothing and
                // everything. The lock is taken just for done, which the waiting caller reads
                // under the same mutex.
                std::lock_guard inner(mutex_);
                done = true;
                // Several callers may wait on this one condition variable, each for its own done.
                // Waking a single one could wake the wrong caller, which would go back to sleep
                // and leave the right one waiting.
                finished_.notify_all();
            });
        }
        wake_.notify_all();
        std::unique_lock lock(mutex_);
        // The job may already be finished when this line is reached; the condition is tested
        // before sleeping, so an early notification does no harm.
        finished_.wait(lock, [&] { return done; });
    }
    bool OnThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    // Runs the jobs one at a time in the order they were queued. The lock is held at the top of
    // each round and given up while waiting and while a job runs.
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // The wait ends for a job or for stop_, so an empty queue at this point means that the
            // end was asked for.
            if (queue_.empty())
                return;
            auto job = std::move(queue_.front());
            queue_.pop_front();
            // The job queued by Run locks mutex_ itself to set done. Calling it with the lock
            // still held would block this thread on its own mutex.
            lock.unlock();
            job();
            lock.lock();
        }
    }
    // Guards queue_, stop_ and the done flags that live in the running calls of Run.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    // Stays the last member: members are initialised in the order of declaration, and Loop may
    // start using the mutex, the queue and stop_ as soon as the thread is created.
    std::thread thread_;
};

// Records the window operations as lines, UTF-8 texts converted from GBK.
class RecordingHost {
  public:
    // Fills the host with callbacks that write a line each instead of acting. They capture this,
    // so the recorder has to stay where it is for as long as a command uses its host.
    RecordingHost() {
        host.runOnUiThread = [this](const std::function<void()>& f) { ui_.Run(f); };
        host.appendOutput = [this](const Text& text) { Log("output " + text); };
        host.showBottomPage = [this](int page) { Log("page " + std::to_string(page)); };
        host.messageBox = [this](const Text& text, int flags, const Text& title) {
            // The line has the order text, title, flags, with the flags in decimal: flags 0x40 and
            // the title 提示 give "box ... | 提示 | 64". The expected lines of the tests follow this
            // form.
            Log("box " + text + " | " + title + " | " + std::to_string(flags));
            return answer;
        };
        host.promptSaveIfModified = [this] {
            Log("ask to save");
            return saveAgreed;
        };
        // Only notes the code and returns, so the test goes on after the command has asked for the
        // end.
        host.endProgram = [this](int code) { LogFromWorker("end " + std::to_string(code)); };
        host.openUrl = [this](const Text& url) {
            Log("open " + url);
            return opens;
        };
        host.restartAtExit = [this] {
            LogFromWorker("restart");
            return true;
        };
    }

    // Returns a copy taken under the lock, so a test may look at the lines while a command is
    // still running on another thread.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Every operation ran on the thread it must run on.
    bool AllOnUiThread() const { return !offThread_; }

    UpdateSyncHost host;
    // The callbacks read this and the two flags below without a lock, so a test sets them before
    // it starts a command. With No as the default, a restart happens only in tests that ask for
    // it.
    int answer = kRtIdNo;
    bool saveAgreed = true;
    bool opens = true;  // what the browser's opening answers

  private:
    // A call on the wrong thread is remembered rather than reported here; the line is still added,
    // and TearDown turns the flag into a failure of the test.
    void Log(const std::string& gbk) {
        if (!ui_.OnThisThread())
            offThread_ = true;
        Append(gbk);
    }
    // The end and the restart are asked for by the worker, never from inside
    // work it handed to the user-interface thread.
    void LogFromWorker(const std::string& gbk) {
        if (ui_.OnThisThread())
            offThread_ = true;
        Append(gbk);
    }
    void Append(const std::string& gbk) {
        std::lock_guard lock(mutex_);
        // The commands pass GBK texts while the expected lines are UTF-8 literals, so the
        // conversion is made once, here.
        lines_.push_back(RtGbkToUtf8Text(gbk));
    }
    UiThread ui_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    // Written on whichever thread a callback runs and read by the test's own thread, hence atomic.
    std::atomic<bool> offThread_{false};
};

// Made on first use and then shared by the tests of the process. Being static, it also outlives
// the servers, which are given a pointer to its server certificate.
testserver::Certificates& Certs() {
    static testserver::Certificates certs = testserver::MakeCertificates();
    return certs;
}

// A fixed key, from which SetUp derives the public key that the settings carry. Archives signed
// with another key, such as 32 bytes of 8, must therefore fail.
const Bytes kPrivateKey(32, 7);

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string ToString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The product's site: what it serves under /zavsoft/.
struct Site {
    // Guards the fields below once requests can arrive: Serve runs for the server while a test may
    // be changing what the site offers.
    std::mutex mutex;
    std::string versionFile;
    bool hasVersionFile = true;
    std::string archive;
    bool hasArchive = true;
    bool cutArchive = false;  // announce the whole archive, send half, hang up
    std::string signature;
    bool hasSignature = true;
    // While set, the answers of the version file and the archive wait (to
    // hold a command), for at most 10 seconds.
    bool holdArchive = false;
    std::condition_variable released;
    // When set, answers the request in place of the above.
    std::function<void(const Request&, Connection&)> special;

    void Serve(const Request& r, Connection& c) {
        // A unique_lock, because the waits below must be able to release it, and the special
        // answer is given without it.
        std::unique_lock lock(mutex);
        if (special) {
            // Copied and called after unlocking, since such an answer may write for seconds; with
            // the mutex held, another request would have to wait for it.
            const auto answer = special;
            lock.unlock();
            answer(r, c);
            return;
        }
        if (r.target == "/zavsoft/bb.txt" && hasVersionFile) {
            // The wait gives up the mutex, so the site can still take other requests and a test
            // can clear holdArchive. After 10 seconds the answer is sent even if nobody released
            // it, which keeps a failed test from hanging.
            released.wait_for(lock, std::chrono::seconds(10), [&] { return !holdArchive; });
            c.Respond("200 OK", "", versionFile);
        } else if (r.target == "/zavsoft/data.zip" && hasArchive) {
            released.wait_for(lock, std::chrono::seconds(10), [&] { return !holdArchive; });
            // The header promises the full size, so a client can tell that the half it received is
            // not everything. With 1000 bytes it would announce 1000, send 500 and close.
            if (cutArchive) {
                c.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(archive.size()) + "\r\n\r\n" +
                        archive.substr(0, archive.size() / 2));
                c.Close();
            } else {
                c.Respond("200 OK", "", archive);
            }
        } else if (r.target == "/zavsoft/data.zip.sig" && hasSignature) {
            c.Respond("200 OK", "", signature);
        } else {
            // Also the answer when one of the has... flags is false, because each flag is part of
            // the condition of its branch.
            c.Respond("404 Not Found", "", "not here");
        }
    }
    // Sets archive and signature together so that they match. A test that wants a mismatch changes
    // one of them after this call; changed before, it would be overwritten.
    void SetArchive(const Bytes& bytes) {
        std::lock_guard lock(mutex);
        archive = ToString(bytes);
        signature = ToString(SignData(kPrivateKey, bytes));
    }
};

// Gives each test its own site, recorder and program folder, and points the settings at them. A
// test arranges site_, recorder_ and settings_, runs Check or Sync, then compares the recorded
// lines and the folder.
class UpdateSyncTest : public testing::Test {
  protected:
    void SetUp() override {
        HttpTrustCertificatesForTests(Certs().authority.certificatePem);
        // Process number and test name keep test programs that run side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() / ("update_sync_" + std::to_string(getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        // The parents are created too, which parametrised tests need: their names contain a slash,
        // as in "Answers/SameVersion", and so give a nested folder.
        fs::create_directories(folder_ / "zav" / "lib");
        fs::create_directories(folder_ / "zav_l");
        // The old content lets a test tell an applied archive from an untouched folder:
        // kGoodArchive replaces this very file with "new library".
        std::ofstream(folder_ / "zav" / "lib" / "base.zvl") << "old library";
        // A file beside the two data folders. No synchronisation may change it, and the case
        // OutsideDataFolders tries to.
        std::ofstream(folder_ / "zavide") << "program";
        // Starts from the build's settings and then replaces those that depend on the build or the
        // machine. The rest, such as the limits and the request time, keep the build's values
        // unless a test changes them.
        settings_ = UpdateSyncSettings::FromBuild();
        settings_.siteUrl = "https://127.0.0.1:" + std::to_string(server_.Port());
        settings_.publicKeyHex = DataKeyToHex(DataPublicKeyOf(kPrivateKey));
        settings_.programFolder = folder_.string();
        // Answers for the machine, so that the result does not depend on whether it has a network
        // connection.
        settings_.isOnline = [] { return true; };
    }
    void TearDown() override {
        // Checked after each test of this fixture, so a window operation on the wrong thread fails
        // a test that looks only at the lines.
        EXPECT_TRUE(recorder_.AllOnUiThread());
        HttpTrustCertificatesForTests({});
        fs::remove_all(folder_);
    }

    // Check and Sync run the command on the calling thread, which plays the worker; the recorder's
    // own thread plays the user interface.
    void Check() { UpdateCheck(recorder_.host, settings_); }
    void Sync() { DataSync(recorder_.host, settings_); }

    // Declared before server_, whose handler uses it: members are destroyed in reverse order, so
    // the server is gone before the site it serves from.
    Site site_;
    testserver::Server server_{[this](const Request& r, Connection& c) { site_.Serve(r, c); },
                               &Certs().server};
    RecordingHost recorder_;
    UpdateSyncSettings settings_;
    fs::path folder_;
};

using Lines = std::vector<std::string>;

const std::string kNewVersionBox = "box 检测到新版本请立即更新 | 有新版本 | 64";

struct VersionCase {
    const char* name;
    const char* versionFile;  // UTF-8; "-" for none on the site
    // May contain ADDRESS, which the test replaces, as in the version file, because the server's
    // port is known only at run time.
    Lines expected;
};

// GoogleTest finds this through the parameter's type and prints the case by its name. It has to
// stand in the same namespace as the type.
void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionFileTest : public UpdateSyncTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionFileTest, Answers) {
    const std::string file = GetParam().versionFile;
    // For "-" the site answers 404. The text is still stored below, but Serve does not send it.
    site_.hasVersionFile = file != "-";
    std::string address = "https://127.0.0.1:" + std::to_string(server_.Port()) + "/download";
    // Converted first and completed afterwards; the address is plain ASCII, which has the same
    // bytes in GBK.
    std::string text = RtGbkFromUtf8Literal(file);
    const size_t at = text.find("ADDRESS");
    if (at != std::string::npos)
        text.replace(at, 7, address);
    site_.versionFile = text;
    Check();
    Lines expected = GetParam().expected;
    for (std::string& line : expected) {
        const size_t p = line.find("ADDRESS");
        if (p != std::string::npos)
            line.replace(p, 7, address);
    }
    EXPECT_EQ(recorder_.Lines(), expected);
}

// The whole course of an accepted update, in order: the notice, the browser, the question about
// saving, the end. Tests that stop earlier expect a beginning of this list.
const Lines kUpdate = {kNewVersionBox, "open ADDRESS", "ask to save", "end 0"};

// The version is compared as text: 1.9 and "2.0 " with a blank both count as new, and only the
// exact 2.0 as current. A value needs its end mark "==", and an empty one counts as missing. Each
// case name becomes part of a test name, so it must be unique and consist of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFileTest,
    testing::Values(
        VersionCase{
            "SameVersion", "最新版本=2.0==下载地址=ADDRESS==", {"box 当前已是最新版本！ | 无新版本 | 64"}},
        VersionCase{"OlderVersionCountsAsNew", "最新版本=1.9==下载地址=ADDRESS==", kUpdate},
        VersionCase{"KeysInAnyOrder", "x\r\n下载地址=ADDRESS==\r\n最新版本=3.0==\r\n", kUpdate},
        VersionCase{"TrailingBlankCountsAsNew", "最新版本=2.0 ==下载地址=ADDRESS==", kUpdate},
        VersionCase{"NoEndMark", "最新版本=2.0", {"box 未检测到官方的最新版本！ | 提示 | 64"}},
        VersionCase{
            "EmptyValue", "最新版本===下载地址=ADDRESS==", {"box 未检测到官方的最新版本！ | 提示 | 64"}},
        VersionCase{"NoVersionFile", "-", {"box 未检测到官方的最新版本！ | 提示 | 64"}},
        VersionCase{
            "PlainHttpAddress",
            "最新版本=3.0==下载地址=http://127.0.0.1/download==",
            {kNewVersionBox,
             "box 下载地址不是官方网站的安全地址，未打开：http://127.0.0.1/download | 有新版本 | 48"}},
        VersionCase{
            "OtherHost",
            "最新版本=3.0==下载地址=https://example.org/download==",
            {kNewVersionBox,
             "box 下载地址不是官方网站的安全地址，未打开：https://example.org/download | 有新版本 | 48"}},
        VersionCase{"NoAddress",
                    "最新版本=3.0==",
                    {kNewVersionBox, "box 下载地址不是官方网站的安全地址，未打开： | 有新版本 | 48"}}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// The browser has already been given the address when saving is asked for, so cancelling takes
// back nothing but the end: "end 0" is missing, "open" is not.
TEST_F(UpdateSyncTest, NewVersionKeepsRunningWhenSavingIsCancelled) {
    site_.versionFile = GBK("最新版本=3.0==下载地址=") + settings_.siteUrl + "/d==";
    recorder_.saveAgreed = false;
    Check();
    EXPECT_EQ(recorder_.Lines(), (Lines{kNewVersionBox, "open " + settings_.siteUrl + "/d", "ask to save"}));
}

// The browser cannot open a trusted address: the user is told so and the
// program goes on.
TEST_F(UpdateSyncTest, AddressThatDoesNotOpenEndsNothing) {
    const Text address = settings_.siteUrl + "/d";
    site_.versionFile = GBK("最新版本=3.0==下载地址=") + address + "==";
    recorder_.opens = false;
    Check();
    // The refusal has the same text as for an untrusted address. Saving is not asked for, since
    // the program is not going to end.
    EXPECT_EQ(recorder_.Lines(),
              (Lines{kNewVersionBox, "open " + address,
                     "box 下载地址不是官方网站的安全地址，未打开：" + address + " | 有新版本 | 48"}));
}

// A long refused address is shown cut, so that the box stays small.
TEST_F(UpdateSyncTest, LongRefusedAddressIsShownCut) {
    const std::string address = "https://example.org/" + std::string(60000, 'x');
    site_.versionFile = GBK("最新版本=3.0==下载地址=") + address + "==";
    Check();
    EXPECT_EQ(recorder_.Lines(), (Lines{kNewVersionBox, "box 下载地址不是官方网站的安全地址，未打开：" +
                                                            address.substr(0, 100) + "... | 有新版本 | 48"}));
}

// A version file up to 64 KiB is read; a longer one, one without end or one
// that trickles past the deadline counts as none.
struct VersionAnswerCase {
    const char* name;
    // Installed as the site's special answer, so it takes the place of all the normal ones,
    // whatever the request asks for.
    std::function<void(const Request&, Connection&)> answer;
    Lines expected;
};

void PrintTo(const VersionAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class VersionAnswerTest : public UpdateSyncTest, public testing::WithParamInterface<VersionAnswerCase> {};

TEST_P(VersionAnswerTest, Answers) {
    site_.special = GetParam().answer;
    // Shortens the wait for the answers that never finish in time. The bound of 20 seconds below
    // leaves room for a slow machine and still shows that the command gave up by itself.
    settings_.requestSeconds = 1;
    const auto start = std::chrono::steady_clock::now();
    Check();
    EXPECT_EQ(recorder_.Lines(), GetParam().expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A version file of the given size that names version 3.0 and no address.
std::string VersionFileOfSize(size_t size) {
    // These are 14 bytes in GBK, so a size of 1000 adds 986 blanks. They come after the end mark
    // and do not belong to the version. The size must be at least 14, because the subtraction is
    // unsigned and would wrap round.
    const std::string text = GBK("最新版本=3.0==");
    return text + std::string(size - text.size(), ' ');
}

const Lines kNoVersion = {"box 未检测到官方的最新版本！ | 提示 | 64"};

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionAnswerTest,
    testing::Values(VersionAnswerCase{"AtTheLimit",
                                      [](const Request&, Connection& c) {
                                          // The file has exactly the largest size allowed. The
                                          // refusal of an empty address in the expected lines
                                          // proves that its version was read.
                                          c.Respond("200 OK", "", VersionFileOfSize(kVersionFileMaxBytes));
                                      },
                                      {kNewVersionBox,
                                       "box 下载地址不是官方网站的安全地址，未打开： | 有新版本 | 48"}},
                    VersionAnswerCase{"PastTheLimit",
                                      [](const Request&, Connection& c) {
                                          // One byte more. The version stands complete in the
                                          // first 14 bytes, yet the result is "none", so the
                                          // beginning of an oversized file must not be used.
                                          c.Respond("200 OK", "",
                                                    VersionFileOfSize(kVersionFileMaxBytes + 1));
                                      },
                                      kNoVersion},
                    VersionAnswerCase{"WithoutEnd",
                                      [](const Request&, Connection& c) {
                                          // No length is announced, so the client cannot refuse
                                          // the answer from its header and has to stop while
                                          // reading.
                                          testserver::WriteEndlessly(c, "HTTP/1.1 200 OK\r\n\r\n", false);
                                      },
                                      kNoVersion},
                    VersionAnswerCase{"Trickles",
                                      [](const Request&, Connection& c) {
                                          // The announced 1000 bytes are well within the size
                                          // limit, so here it is the deadline that has to end the
                                          // request.
                                          c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                                          testserver::Trickle(c, VersionFileOfSize(1000));
                                      },
                                      kNoVersion}),
    [](const testing::TestParamInfo<VersionAnswerCase>& info) { return std::string(info.param.name); });

TEST_F(UpdateSyncTest, OfflineContactsNothing) {
    settings_.isOnline = [] { return false; };
    Check();
    EXPECT_EQ(recorder_.Lines(), (Lines{"box 当前没有网络！ | 无新版本 | 64"}));
    // The message alone would not prove this; the server's own record shows that no request
    // reached it.
    EXPECT_TRUE(server_.Requests().empty());
}

// Both commands look for the site before anything else and give the same message. Connections are
// counted, not requests, so even one opened without a request would be noticed.
TEST_F(UpdateSyncTest, WithoutSiteBothCommandsContactNothing) {
    settings_.siteUrl.clear();
    Check();
    Sync();
    const std::string box = "box 本版本未设置官方网站，不能联网检测版本或同步数据。 | 提示 | 64";
    EXPECT_EQ(recorder_.Lines(), (Lines{box, box}));
    EXPECT_EQ(server_.ConnectionCount(), 0);
}

// The missing key is found before the download starts: an archive that cannot be verified is not
// fetched at all.
TEST_F(UpdateSyncTest, WithoutKeyNothingIsDownloaded) {
    settings_.publicKeyHex.clear();
    Sync();
    EXPECT_EQ(recorder_.Lines(), (Lines{"box 本版本未设置官方数据的公钥，不能同步数据。 | 提示 | 64"}));
    EXPECT_EQ(server_.ConnectionCount(), 0);
}

struct AddressCase {
    const char* site;
    const char* address;  // UTF-8
    bool trusted;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.site << " " << c.address;
}

class TrustedAddressTest : public testing::TestWithParam<AddressCase> {};

// The opener is handed exactly the checked text: it opens that or nothing.
TEST_P(TrustedAddressTest, OneRuleForCheckAndOpener) {
    // An address that is no UTF-8 stands in the table as its bytes.
    const std::optional<std::string> gbk = RtUtf8ToGbkStrict(GetParam().address);
    // The strict conversion yields nothing for bytes that are not UTF-8, such as the \xFF case.
    // Those bytes are then passed unchanged, so the check itself has to refuse them.
    const Text address = gbk ? *gbk : Text(GetParam().address);
    EXPECT_EQ(IsTrustedDownloadAddress(address, GetParam().site), GetParam().trusted);
    if (GetParam().trusted) {
        RtTestRecordUrls(true);
        if (RtOpenUrl(address))
            EXPECT_EQ(RtTestOpenedUrls(), TextArray{address});
        RtTestRecordUrls(false);
    }
}

// Scheme and host are compared without regard to case, the port as written: even the usual :443 is
// refused when the site does not name it. The path of the site plays no part, but the address
// needs a slash after the host. An @ is accepted in the path, where it cannot change the host, and
// refused before it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, TrustedAddressTest,
    testing::Values(AddressCase{"https://example.org", "https://example.org/x.zip", true},
                    AddressCase{"https://example.org", "https://Example.org/x.zip", true},
                    AddressCase{"https://example.org", "HTTPS://EXAMPLE.ORG/x.zip", true},
                    AddressCase{"https://example.org", "https://example.org/", true},
                    AddressCase{"https://example.org", "https://example.org/dl/setup.exe?v=2#top", true},
                    AddressCase{"https://example.org", "https://example.org/dl/@evil.com", true},
                    AddressCase{"https://example.org", "https://example.org/下载/安装.exe", true},
                    AddressCase{"https://example.org/zavsoft", "https://example.org/x.zip", true},
                    AddressCase{"https://example.org:8443", "https://example.org:8443/x", true},
                    // Not on the site.
                    AddressCase{"https://example.org", "http://example.org/x", false},
                    AddressCase{"https://example.org", "https://example.org:8443/x", false},
                    AddressCase{"https://example.org", "https://example.org:443/x", false},
                    AddressCase{"https://example.org:8443", "https://example.org/x", false},
                    AddressCase{"https://example.org:8443", "https://example.org:84430/x", false},
                    AddressCase{"https://example.org", "https://example.org.evil.com/x", false},
                    AddressCase{"https://example.org", "https://evil.com/@example.org", false},
                    AddressCase{"https://example.org", "https://example.org@evil.com/", false},
                    AddressCase{"https://example.org", "https://user:pw@example.org/x", false},
                    // Read as another host by a browser, or repaired by a parser.
                    AddressCase{"https://example.org", "https://evil.example\\@example.org/setup.exe", false},
                    AddressCase{"https://example.org", "https://evil.example @example.org/x", false},
                    AddressCase{"https://example.org", "https:///example.org/x", false},
                    AddressCase{"https://example.org", "https://%65xample.org/x", false},
                    AddressCase{"https://example.org", "https://example.org%2Fx", false},
                    AddressCase{"https://example.org", "https:/example.org/x", false},
                    AddressCase{"https://example.org", "https:example.org/x", false},
                    AddressCase{"https://example.org", " https://example.org/x", false},
                    AddressCase{"https://example.org", "https://example.org", false},
                    AddressCase{"https://example.org", "https://example.org?x=1", false},
                    AddressCase{"https://example.org", "https://example.org#x", false},
                    // Blanks, control characters, backslashes, bytes that are no GBK.
                    AddressCase{"https://example.org", "https://example.org/a b", false},
                    AddressCase{"https://example.org", "https://example.org/x ", false},
                    AddressCase{"https://example.org", "https://example.org/a\tb", false},
                    AddressCase{"https://example.org", "https://example.org/a\x7F", false},
                    AddressCase{"https://example.org", "https://example.org/a\\b", false},
                    AddressCase{"https://example.org", "https://example.org/\xFF", false},
                    AddressCase{"https://example.org", "", false},
                    // No site, or none over https.
                    AddressCase{"", "https://example.org/", false},
                    AddressCase{"http://example.org", "http://example.org/x", false},
                    AddressCase{"http://example.org", "https://example.org/x", false}));

TEST(VersionFile, ReadsFirstOccurrences) {
    // A value runs from its key to the next "==", and a second occurrence of a key is ignored: 2.1
    // wins over 9, and a over b.
    const VersionInfo info = ReadVersionFile(GBK("最新版本=2.1==最新版本=9==下载地址=a==下载地址=b=="));
    EXPECT_EQ(info.latest, "2.1");
    EXPECT_EQ(info.downloadAddress, "a");
    EXPECT_EQ(ReadVersionFile("").latest, "");
}

// The first entry replaces a file that SetUp wrote, the second adds a folder and a file, so one
// archive covers both kinds of change.
const std::vector<Entry> kGoodArchive = {{"zav/lib/base.zvl", "new library"},
                                         {"zav_l/demo/demo.zav", "example"}};

TEST_F(UpdateSyncTest, SignedArchiveIsAppliedAndRestartFollowsYes) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    recorder_.answer = kRtIdYes;
    Sync();
    // The question has an empty title, hence the two blanks between the bars. The restart is
    // arranged before the end is asked for.
    EXPECT_EQ(recorder_.Lines(), (Lines{"output 同步数据完成！\r\n", "box 同步完成！是否重启软件 |  | 4",
                                        "ask to save", "restart", "end 0"}));
    auto tree = FolderSnapshot(folder_);
    EXPECT_EQ(tree["zav/lib/base.zvl"], "new library");
    EXPECT_EQ(tree["zav_l/demo/demo.zav"], "example");
    EXPECT_EQ(tree["zavide"], "program");
    // Folders count as well: zav, zav/lib, base.zvl, zav_l, zav_l/demo, demo.zav and zavide make
    // seven. A forgotten temporary file or folder would raise the number.
    EXPECT_EQ(tree.size(), 7u);  // no archive or staging folder left behind
}

// Relies on the recorder's default answer, No: the data stays installed, and neither saving nor a
// restart follows.
TEST_F(UpdateSyncTest, NoToRestartEndsNothing) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    Sync();
    EXPECT_EQ(recorder_.Lines(), (Lines{"output 同步数据完成！\r\n", "box 同步完成！是否重启软件 |  | 4"}));
}

// Saving is asked for after Yes but before the restart is arranged, so a cancel leaves both
// "restart" and "end 0" out.
TEST_F(UpdateSyncTest, CancelledSaveStopsTheRestart) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    recorder_.answer = kRtIdYes;
    recorder_.saveAgreed = false;
    Sync();
    EXPECT_EQ(recorder_.Lines(),
              (Lines{"output 同步数据完成！\r\n", "box 同步完成！是否重启软件 |  | 4", "ask to save"}));
}

// A synchronisation that fails: the output page comes to the front with the
// line, no question is asked and the program folder stays as it was.
struct SyncFailureCase {
    const char* name;
    // Called after the good archive has been signed and put on the site, so a case needs to spoil
    // only the one thing it is about.
    std::function<void(Site&, UpdateSyncSettings&)> arrange;
    const char* line;  // UTF-8
};

void PrintTo(const SyncFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SyncFailureTest : public UpdateSyncTest, public testing::WithParamInterface<SyncFailureCase> {};

TEST_P(SyncFailureTest, ChangesNothing) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    GetParam().arrange(site_, settings_);
    // Taken after the case is arranged and just before the command, so a difference can come only
    // from the command. It covers the whole program folder, and leftovers of a download or an
    // unpacking would show too.
    const auto before = FolderSnapshot(folder_);
    // With Yes prepared, a question asked by mistake would also lead to the lines about saving and
    // the restart.
    recorder_.answer = kRtIdYes;
    Sync();
    EXPECT_EQ(recorder_.Lines(), (Lines{"page 1", std::string("output ") + GetParam().line}));
    EXPECT_EQ(FolderSnapshot(folder_), before);
}

// The three lines tell how far a synchronisation got: the archive did not arrive complete, its
// signature is missing or does not fit, or it is correctly signed but its contents are refused.
const char* const kNotUploaded = "官方数据包未上传同步失败！\r\n";
const char* const kBadSignature = "官方数据包签名无效，同步失败！\r\n";
const char* const kUnsafe = "官方数据包无法安全解压，同步失败！\r\n";

// Signs even bad entries with the right key. The signature then passes, and the refusal has to
// come from the examination of the contents.
void SignedArchive(Site& site, const std::vector<Entry>& entries) {
    site.SetArchive(zipmaker::Make(entries));
}

// A download cut short and a shortened archive end differently: the first breaks the announced
// length and counts as not uploaded, the second arrives whole as served and is caught by its
// signature. The cases about contents put a good entry first, so that installing entry by entry
// would leave a visible change in the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncFailureTest,
    testing::Values(
        SyncFailureCase{"NoArchive", [](Site& s, auto&) { s.hasArchive = false; }, kNotUploaded},
        SyncFailureCase{"TruncatedDownload", [](Site& s, auto&) { s.cutArchive = true; }, kNotUploaded},
        SyncFailureCase{"ShortenedArchive",
                        [](Site& s, auto&) { s.archive = s.archive.substr(0, s.archive.size() - 20); },
                        kBadSignature},
        SyncFailureCase{"NoSignature", [](Site& s, auto&) { s.hasSignature = false; }, kBadSignature},
        SyncFailureCase{
            "SignatureOfOtherData",
            [](Site& s, auto&) { s.signature = ToString(SignData(kPrivateKey, ToBytes("other"))); },
            kBadSignature},
        SyncFailureCase{"OtherKey",
                        [](Site&, UpdateSyncSettings& u) {
                            u.publicKeyHex = DataKeyToHex(DataPublicKeyOf(Bytes(32, 8)));
                        },
                        kBadSignature},
        SyncFailureCase{"ZipSlip",
                        [](Site& s, auto&) {
                            // The name starts with an allowed folder and then climbs two levels,
                            // which leads out of the program folder. Looking at the beginning of
                            // the name is therefore not enough.
                            SignedArchive(s, {kGoodArchive[0], {"zav/../../escaped.txt", "x"}});
                        },
                        kUnsafe},
        SyncFailureCase{"LinkEntry",
                        [](Site& s, auto&) {
                            // The third value is the entry's file mode: this is a symbolic link
                            // whose content, /etc, is its target.
                            SignedArchive(s, {kGoodArchive[0], {"zav/lib/link", "/etc", S_IFLNK}});
                        },
                        kUnsafe},
        SyncFailureCase{"AbsoluteName",
                        [](Site& s, auto&) {
                            SignedArchive(s, {kGoodArchive[0], {"/tmp/escaped.txt", "x"}});
                        },
                        kUnsafe},
        SyncFailureCase{"OutsideDataFolders",
                        [](Site& s, auto&) {
                            SignedArchive(s, {kGoodArchive[0], {"zavide", "replaced"}});
                        },
                        kUnsafe},
        SyncFailureCase{"Oversized",
                        [](Site& s, UpdateSyncSettings& u) {
                            // The limit is 64 KiB and the one file has 65 KiB, so it is too large
                            // by itself, even without the small entry before it.
                            u.limits.maxTotalBytes = 64 << 10;
                            SignedArchive(s, {kGoodArchive[0], {"zav/big", std::string(65 << 10, '\0')}});
                        },
                        kUnsafe},
        SyncFailureCase{"SignedGarbage", [](Site& s, auto&) { s.SetArchive(ToBytes("not a zip archive")); },
                        kUnsafe},
        // Names the file system cannot hold: 300 bytes, and 88 Chinese
        // characters (268 bytes once decoded to UTF-8).
        SyncFailureCase{"NameTooLong",
                        [](Site& s, auto&) {
                            SignedArchive(s, {kGoodArchive[0], {"zav/" + std::string(300, 'n'), "x"}});
                        },
                        kUnsafe},
        SyncFailureCase{"ChineseNameTooLong",
                        [](Site& s, auto&) {
                            std::string name = "zav/";
                            // Each character takes two bytes here and three in UTF-8. With ".zvl"
                            // the name has 180 bytes in the archive but 268 on disk, so a length
                            // check before the conversion would let it through.
                            for (int i = 0; i < 88; ++i) name += "\xD6\xD0";
                            SignedArchive(s, {kGoodArchive[0], {name + ".zvl", "x"}});
                        },
                        kUnsafe},
        // Past the archive's limit, or slower than its deadline (1 s here).
        SyncFailureCase{"ArchiveWithoutEnd",
                        [](Site& s, UpdateSyncSettings& u) {
                            // Lowered to 1 MiB so that an answer without end reaches the limit
                            // soon.
                            u.limits.maxTotalBytes = 1 << 20;
                            s.special = [](const Request&, Connection& c) {
                                testserver::WriteEndlessly(c, "HTTP/1.1 200 OK\r\n\r\n", false);
                            };
                        },
                        kNotUploaded},
        SyncFailureCase{"ArchiveTrickles",
                        [](Site& s, UpdateSyncSettings& u) {
                            u.requestSeconds = 1;
                            u.limits.maxTotalBytes = 1 << 20;
                            // At 2 MiB a second the largest archive allowed here, 1 MiB, needs
                            // half a second. The time granted for its size thus stays small, and
                            // the slow answer runs into the deadline.
                            u.slowestBytesPerSecond = 2 << 20;
                            s.special = [](const Request&, Connection& c) {
                                c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                                testserver::Trickle(c, std::string(1000, 'x'));
                            };
                        },
                        kNotUploaded},
        SyncFailureCase{"SignatureTrickles",
                        [](Site& s, UpdateSyncSettings& u) {
                            // The valid signature, 3.2 s in coming: only the
                            // deadline keeps the archive out.
                            u.requestSeconds = 1;
                            // Copies, captured by value below, because the special answer runs
                            // without the site's mutex and should not read the site's fields.
                            const std::string archive = s.archive;
                            const std::string signature = s.signature;
                            s.special = [archive, signature](const Request& r, Connection& c) {
                                // Everything but the signature is answered at once, so the delay
                                // falls on the signature's request alone.
                                if (r.target != "/zavsoft/data.zip.sig") {
                                    c.Respond("200 OK", "", archive);
                                    return;
                                }
                                c.Write("HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n");
                                testserver::Trickle(c, signature);
                            };
                        },
                        kBadSignature}),
    [](const testing::TestParamInfo<SyncFailureCase>& info) { return std::string(info.param.name); });

// The program starts to end while a command waits for the site: the command
// stops at once and shows, installs and asks nothing.
TEST_F(UpdateSyncTest, EndingProgramStopsCommandsSilently) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    site_.versionFile = GBK("最新版本=3.0==下载地址=") + settings_.siteUrl + "/d==";
    recorder_.answer = kRtIdYes;
    const auto before = FolderSnapshot(folder_);
    {
        std::lock_guard lock(site_.mutex);
        site_.holdArchive = true;
    }
    // Both commands run at the same time on threads of their own and share the recorder, whose
    // lines are guarded by its mutex.
    std::thread sync([this] { Sync(); });
    std::thread check([this] { Check(); });
    // Waits at most about 10 seconds until both requests have arrived. Ending the program earlier
    // could stop a command before it contacted the site, and the test would not cover a command
    // that is waiting.
    for (int i = 0; i < 1000 && server_.Requests().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server_.Requests().size(), 2u);
    // The hook is in place before the end is asked for, because this process has to go on and join
    // the two threads.
    RtTestSetEndHook([](int) {});
    RtEndProgram(0);
    // The threads are joined while the site still holds its answers, so the commands have to stop
    // because of the ending program and not because an answer came.
    sync.join();
    check.join();
    {
        std::lock_guard lock(site_.mutex);
        site_.holdArchive = false;
    }
    site_.released.notify_all();
    RtTestSetEndHook({});
    // The ending state belongs to the whole process; left in place, it would stop the commands of
    // later tests as well.
    RtTestResetProgram();
    EXPECT_EQ(recorder_.Lines(), Lines{});
    EXPECT_EQ(FolderSnapshot(folder_), before);
}

TEST_F(UpdateSyncTest, OneSynchronisationAtATime) {
    site_.SetArchive(zipmaker::Make(kGoodArchive));
    {
        std::lock_guard lock(site_.mutex);
        site_.holdArchive = true;
    }
    std::thread first([this] { Sync(); });
    // Wait (bounded) until the first one asks for the archive.
    for (int i = 0; i < 1000 && server_.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server_.Requests().size(), 1u);
    // Runs on the test's own thread while the first command waits for the archive. The request
    // count and the empty record below show that the second call neither contacted the site nor
    // told the user anything.
    Sync();  // returns at once: the first one still runs
    EXPECT_EQ(server_.Requests().size(), 1u);
    EXPECT_TRUE(recorder_.Lines().empty());
    {
        std::lock_guard lock(site_.mutex);
        site_.holdArchive = false;
    }
    // Wakes the held answer now; without it the request would sleep until its 10 seconds are over.
    site_.released.notify_all();
    first.join();
    EXPECT_EQ(recorder_.Lines(), (Lines{"output 同步数据完成！\r\n", "box 同步完成！是否重启软件 |  | 4"}));
    // Finished, the next one runs again.
    Sync();
    // Two lines from the first run and two from this one: the mark of a running synchronisation is
    // taken back when it finishes, so it blocks only overlapping calls.
    EXPECT_EQ(recorder_.Lines().size(), 4u);
}

}  // namespace
