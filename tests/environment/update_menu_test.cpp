// The menu commands "检测版本" and "同步官方数据" in the running main window:
// workers that reach the window only through the user-interface thread.
#include "DataSignature.h"
#include "EnvironmentFixture.h"
#include "GbkLiteral.h"
#include "HttpRequest.h"
#include "LocalServer.h"
#include "RtProcess.h"
#include "SiteSettings.h"
#include "Update.h"
#include "UpdateSync.h"
#include "ZipMaker.h"

#include <QPlainTextEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Lets the message loop run until the workers have returned (bounded).
void WaitForWorkers() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The workers hand their window operations to this thread, so it has to keep handling events;
    // simply blocking until they end could leave both sides waiting. Each pass handles events for
    // at most about 10 ms, then the thread count is looked at again.
    while (RtRunningThreads() > 0 && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Tells a finished wait from one that ran into the 30 seconds.
    EXPECT_EQ(RtRunningThreads(), 0);
}

TEST_F(EnvironmentTest, BuildWithoutSiteSaysSoAndContactsNothing) {
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    // The address is fixed in the build, so the message can be tested only where it is empty.
    if (!SiteUrl().empty())
        GTEST_SKIP() << "this build has a site";
    w->ui.actionUpdateCheck->trigger();
    // The first command is finished before the second starts, so the two cannot overlap and each
    // has to add its own dialog.
    WaitForWorkers();
    w->ui.actionDataSync->trigger();
    WaitForWorkers();
    const auto log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 2u);
    for (const RtDialogRecord& r : log) {
        EXPECT_EQ(r.text, GBK("本版本未设置官方网站，不能联网检测版本或同步数据。"));
        EXPECT_EQ(r.title, GBK("提示"));
        EXPECT_EQ(r.flags, 0x40);
    }
    EXPECT_TRUE(endCodes_.empty());
}

TEST_F(EnvironmentTest, SynchronisationReportsInOutputPaneAndRestarts) {
    const testserver::Certificates certs = testserver::MakeCertificates();
    // The client must know the authority made for this test, or it would refuse the server's
    // certificate. The setting outlives the test body, so the last line takes it back.
    HttpTrustCertificatesForTests(certs.authority.certificatePem);
    const Bytes privateKey(32, 3);
    const Bytes archive = zipmaker::Make({{"zav_l/demo/demo.zav", "example"}});
    // The signature covers the exact bytes of the archive, so the server has to send them
    // unchanged. Both are declared before the server, whose handler refers to them, and so outlive
    // it.
    const Bytes signature = SignData(privateKey, archive);
    testserver::Server site(
        [&](const testserver::Request& r, testserver::Connection& c) {
            if (r.target == "/zavsoft/data.zip")
                c.Respond("200 OK", "", std::string(archive.begin(), archive.end()));
            else if (r.target == "/zavsoft/data.zip.sig")
                c.Respond("200 OK", "", std::string(signature.begin(), signature.end()));
            else
                c.Respond("404 Not Found", "", "");
        },
        &certs.server);
    // The data goes to a folder of its own: the program folder links the build's zav/ and zav_l/.
    QTemporaryDir dataFolder;
    // The restart needs the program's file in the program folder.
    const fs::path program = fs::path(ProgramFolder()) / RtGetProgramFileName();
    // A real executable that ends at once with success, should it ever be started.
    fs::copy_file("/bin/true", program);

    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    // Page 0 is chosen so that the switch to page 1 after the failure can be seen.
    w->ui.高级选择夹1->setCurrentIndex(0);
    UpdateSyncSettings settings = UpdateSyncSettings::FromBuild();
    settings.siteUrl = "https://127.0.0.1:" + std::to_string(site.Port());
    settings.publicKeyHex = DataKeyToHex(DataPublicKeyOf(privateKey));
    settings.programFolder = dataFolder.path().toStdString();
    // The answer is laid down before the worker starts, as nobody is there to press a button.
    RtTestAnswerMessageBox(kRtIdYes);
    // The settings are captured by copy, so the worker neither depends on this scope nor sees the
    // key that is changed further down.
    RtStartThread([settings] { DataSync(MainWindowUpdateHost(), settings); });
    WaitForWorkers();
    // Handles what the workers posted just before they returned.
    QApplication::processEvents();

    // The plain text widget gives its line ends back as a single \n, whatever was appended.
    EXPECT_EQ(w->ui.编辑框_输出->toPlainText(), QString::fromUtf8("同步数据完成！\n"));
    const auto log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("同步完成！是否重启软件"));
    EXPECT_EQ(log[0].flags, 4);
    EXPECT_EQ(endCodes_, std::vector<int>{0});
    EXPECT_EQ(RtPendingRestart(), ProgramFolder() + "/" + RtGetProgramFileName());
    // Withdraws the request, so that the end of the test process does not act on it.
    RtCancelRestart();
    std::ifstream installed(dataFolder.path().toStdString() + "/zav_l/demo/demo.zav");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(installed)), std::istreambuf_iterator<char>()),
              "example");

    // A failure brings the output page to the front (in a program that is
    // not ending).
    RtTestResetProgram();
    // This public key belongs to another private key, while the site still serves the signature
    // made with the first one. The archive itself is unchanged, so only the signature check can
    // fail.
    settings.publicKeyHex = DataKeyToHex(DataPublicKeyOf(Bytes(32, 4)));
    RtStartThread([settings] { DataSync(MainWindowUpdateHost(), settings); });
    WaitForWorkers();
    QApplication::processEvents();
    // The pane still holds the line of the successful run, which is why the text check looks only
    // at its end.
    EXPECT_EQ(w->ui.高级选择夹1->currentIndex(), 1);
    EXPECT_TRUE(
        w->ui.编辑框_输出->toPlainText().endsWith(QString::fromUtf8("官方数据包签名无效，同步失败！\n")));
    HttpTrustCertificatesForTests({});
}

// A new version in the running window: the browser's opener gets the
// download address exactly as checked, and the program ends only when it
// opened; an address refused by the check or by the opener is said, cut when
// long, and the program goes on.
TEST_F(EnvironmentTest, NewVersionOpensOnlyWhatWasCheckedAndSaysWhenNot) {
    const testserver::Certificates certs = testserver::MakeCertificates();
    HttpTrustCertificatesForTests(certs.authority.certificatePem);
    std::string versionFile;
    testserver::Server site(
        [&](const testserver::Request&, testserver::Connection& c) { c.Respond("200 OK", "", versionFile); },
        &certs.server);
    MainWindow* w = StartEnvironment();
    ASSERT_NE(w, nullptr);
    UpdateSyncSettings settings = UpdateSyncSettings::FromBuild();
    settings.siteUrl = "https://127.0.0.1:" + std::to_string(site.Port());
    settings.isOnline = [] { return true; };
    const std::string refused = GBK("下载地址不是官方网站的安全地址，未打开：");
    struct Case {
        std::string address;
        std::string shown;  // in the refusal; "" when it opens
    } cases[] = {
        {settings.siteUrl + "/setup.exe", ""},
        // Trusted, but no valid address as it stands: the opener refuses it.
        {settings.siteUrl + "/a|b", settings.siteUrl + "/a|b"},
        {"https://evil.example\\@127.0.0.1:" + std::to_string(site.Port()) + "/setup.exe",
         "https://evil.example\\@127.0.0.1:" + std::to_string(site.Port()) + "/setup.exe"},
        {"https://example.org/" + std::string(5 << 10, 'x'),
         "https://example.org/" + std::string(80, 'x') + "..."},
    };
    for (const Case& c : cases) {
        versionFile = GBK("最新版本=3.0==下载地址=") + c.address + "==";
        RtTestClearDialogs();
        endCodes_.clear();
        RtStartThread([settings] { UpdateCheck(MainWindowUpdateHost(), settings); });
        WaitForWorkers();
        QApplication::processEvents();
        const auto log = RtTestDialogLog();
        const TextArray opened = RtTestOpenedUrls();
        if (c.shown.empty()) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(opened, TextArray{c.address});
            EXPECT_EQ(endCodes_, std::vector<int>{0});
        } else {
            ASSERT_EQ(log.size(), 2u) << c.address;
            EXPECT_EQ(log[1].text, refused + c.shown);
            EXPECT_EQ(log[1].flags, 0x30);
            EXPECT_TRUE(opened.empty());
            EXPECT_TRUE(endCodes_.empty());
        }
        EXPECT_EQ(log[0].text, GBK("检测到新版本请立即更新"));
        RtTestResetProgram();
    }
    HttpTrustCertificatesForTests({});
}

}  // namespace
