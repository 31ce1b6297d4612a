// The shipped example projects: each opens in the editor, translates to PHP
// that "php -l" accepts, and those that need no database server print what
// tests/environment/data/examples/<name>.out holds.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "Projects.h"
#include "RtIni.h"
#include "RtQtText.h"
#include "Translator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A file that cannot be opened reads as empty. The test therefore checks that the expected output
// exists before it compares.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs php in the folder; its exit code and its output (both channels).
int RunPhp(const QString& folder, const QStringList& args, QByteArray& output) {
    QProcess p;
    p.setWorkingDirectory(folder);
    // Both channels are merged so that PHP's messages show up in the output whichever channel they
    // use.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("php"), args);
    p.waitForFinished(60000);
    output = p.readAll();
    // A crash gives -1, which no caller can take for the exit code 0 of a success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST_F(EnvironmentTest, EveryExampleOpensTranslatesAndRuns) {
    if (QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty()) {
        GTEST_SKIP() << "php is not installed (Debian package php-cli)";
    }
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    StartEnvironment();
    gMainEditor->SetUtf8Mode(true);
    const QString examples = QStringLiteral(ZAV_BIN_DIR "/zav_l");
    const QString expected = QStringLiteral(ZAV_TEST_DATA "/examples");
    const QStringList files = QDir(examples).entryList({QStringLiteral("*.zav")}, QDir::Files);
    EXPECT_GE(files.size(), 4);
    EXPECT_LE(files.size(), 6);
    int ran = 0;
    bool referencesSdk = false;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(OpenProject(RtFromQString(examples + "/" + file)));
        const Text source = gMainEditor->GetText(gMainEditor->GetTextLength());
        ASSERT_FALSE(source.empty());
        // The first line feed must directly follow a carriage return: "\r\n" found at 5 means "\n"
        // at 6. A source without any line break fails too, because npos + 1 is 0.
        EXPECT_EQ(source.find('\n'), source.find("\r\n") + 1);  // CR LF line ends

        const PhpTranslation translation = TranslateToPhp(source, OutputEncoding::Utf8);
        // Collected over all examples: one with an SDK folder is enough.
        referencesSdk = referencesSdk || !translation.sdkFolders.empty();
        const std::string php = RtGbkToUtf8Text(translation.php);
        // Each example gets a fresh folder, which is removed at the end of its turn.
        QTemporaryDir site;
        ASSERT_TRUE(site.isValid());
        QFile out(site.path() + "/demo.php");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(php.data(), static_cast<qint64>(php.size()));
        // Closing writes the buffered text out before php reads the file.
        out.close();
        QByteArray output;
        // The syntax check applies to every example, including those that are not run; the failure
        // message carries the whole translation.
        ASSERT_EQ(RunPhp(site.path(), {QStringLiteral("-l"), QStringLiteral("demo.php")}, output), 0)
            << output.toStdString() << "\n"
            << php;

        const QString promised = expected + "/" + QFileInfo(file).completeBaseName() + ".out";
        if (!QFile::exists(promised)) {
            continue;  // needs a database server
        }
        ++ran;
        EXPECT_EQ(RunPhp(site.path(), {QStringLiteral("demo.php")}, output), 0) << output.toStdString();
        EXPECT_EQ(output.toStdString(), ReadAll(promised).toStdString()) << php;
    }
    // Keeps the test from passing when expected files are missing and every run is skipped.
    EXPECT_GE(ran, 3);
    EXPECT_TRUE(referencesSdk);  // one example shows an SDK reference
}

}  // namespace
