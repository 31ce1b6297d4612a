// The project file type registered with the user's desktop in a temporary
// HOME, checked with the desktop's own tools (xdg-mime, desktop-file-validate,
// gio launch); its removal, which leaves other programs' registrations alone;
// the menu item that toggles it.
#include "EnvironmentFixture.h"

#include "FileType.h"
#include "GbkLiteral.h"
#include "Pictures.h"
#include "Projects.h"
#include "RtIni.h"
#include "RtQtText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Runs a tool by argument vector; its trimmed standard output.
QString RunTool(const QString& program, const QStringList& args, int* code = nullptr) {
    // Started without a shell, so blanks, "$" and quotes in an argument reach the tool unchanged.
    // The tests depend on that for paths such as "/a b/x y.zav".
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    // A tool that ends by a crash gives -1, so a caller that compares the code with 0 does not
    // take it for success.
    if (code) {
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Error output goes to the test log only. The result holds standard output alone, and a tool's
    // warnings cannot spoil a comparison such as the one with "application/x-zav".
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(err));
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Gives the first name in the list that is not found on PATH, or an empty string when all are
// there. Callers test with isEmpty().
QString MissingTool(const QStringList& tools) {
    for (const QString& t : tools) {
        if (QStandardPaths::findExecutable(t).isEmpty()) {
            return t;
        }
    }
    return QString();
}

// Makes the parent folders first and replaces what the file held; the file is closed on return, so
// a tool started next sees the whole content. ASSERT_TRUE needs a function that returns void, and
// on failure it leaves only this function, not the calling test.
void WriteText(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A file that cannot be opened reads as empty, the same as an empty file. The wait for the
// launched program uses this: it polls until there is content.
QByteArray ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test a home folder with its own data folder, templates folder and icon, and hides the
// desktop session's variables until TearDown. The paths are plain strings built from Home(), so
// they are valid only after the base SetUp has run.
class FileTypeTest : public EnvironmentTest {
  protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        // The generic desktop, whatever session the tests run in.
        for (const char* v :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
            // qgetenv gives a null array for a variable that is not set; TearDown relies on this
            // to tell it from one that is set but empty.
            saved_.emplace_back(v, qgetenv(v));
            qunsetenv(v);
        }
        home_ = QString::fromStdString(Home());
        data_ = home_ + "/.local/share";
        templates_ = home_ + QStringLiteral("/模板");
        QDir().mkpath(templates_);
        // The templates folder is named in the user's own settings and has a Chinese name, so a
        // fixed "Templates" folder would not pass the template checks.
        WriteText(home_ + "/.config/user-dirs.dirs", "XDG_TEMPLATES_DIR=\"$HOME/模板\"\n");
        icon_ = home_ + "/icon.png";
        const Bytes png = ProjectIconPng();
        WriteText(icon_,
                  QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // A null value was never set, so it stays unset; an empty one is put back as empty.
            if (!value.isNull()) {
                qputenv(name, value);
            }
        }
        EnvironmentTest::TearDown();
    }
    static void RequireTools(const QStringList& tools) {
        const QString missing = MissingTool(tools);
        if (!missing.isEmpty()) {
            GTEST_SKIP() << missing.toStdString() << " is not installed (Debian packages xdg-utils, "
                         << "shared-mime-info, desktop-file-utils, libfile-mimeinfo-perl, libglib2.0-bin)";
        }
    }
    // A stand-in for the program, in a folder with a blank and a "$" in its
    // name, that records the arguments it is started with.
    QString FakeProgram() {
        const QString folder = home_ + "/my $prog dir";
        QDir().mkpath(folder);
        const QString program = folder + "/zavide";
        // The first line written is the number of arguments, then comes one line for each: a
        // single path gives "1", then the path. The shell expands $HOME when the script runs, so
        // the record lands in the home folder of the process that launched it.
        WriteText(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$HOME/arguments\"\n");
        // A newly written file has no execute permission, and without it the launcher could not
        // start the script.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    // The type the desktop gives a file of that name (an empty one when it is not there).
    QString FileTypeOf(const QString& file) {
        // The file made here is empty, so its type has to come from its name. A file that already
        // exists keeps its content, and then both name and content can count.
        if (!QFile::exists(file)) {
            WriteText(file, QByteArray());
        }
        return RunTool("xdg-mime", {"query", "filetype", file});
    }
    QString DefaultOf(const QString& type) { return RunTool("xdg-mime", {"query", "default", type}); }

    std::vector<std::pair<const char*, QByteArray>> saved_;
    QString home_, data_, templates_, icon_;
};

// Two layers of escaping add up. Inside the quotes a "$" becomes \$, and the entry file's string
// rules then double the backslash, so the file holds \\$. A backslash in the path goes from one to
// two to four. "%" is doubled for another reason: a single one would start a field code like the
// %f at the end.
TEST_F(FileTypeTest, ExecLineQuotesThePathByTheDesktopEntryRules) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/zav/zavide", "\"/opt/zav/zavide\" %f"},
        {"/opt/my zav/zavide", "\"/opt/my zav/zavide\" %f"},
        {"/a$b/z", "\"/a\\\\$b/z\" %f"},
        {"/a\"b/z", "\"/a\\\\\"b/z\" %f"},
        {"/a`b/z", "\"/a\\\\`b/z\" %f"},
        {"/a\\b/z", "\"/a\\\\\\\\b/z\" %f"},
        {"/100%/z", "\"/100%%/z\" %f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopExecLine(c.path), c.exec) << c.path;
    }
}

TEST_F(FileTypeTest, RegisteredTypeIsWhatTheDesktopToolsSee) {
    RequireTools(
        {"xdg-mime", "update-mime-database", "update-desktop-database", "desktop-file-validate", "mimetype"});
    const QString program = FakeProgram();
    ASSERT_TRUE(RegisterFileType(RtFromQString(program), "zav", RtFromQString(icon_), GBK("ZAV工程文档"),
                                 GBK("新建zav工程")));
    const QString project = home_ + "/a b/x y.zav";
    const Bytes content = EncodeProjectFile("abc");
    WriteText(project, QByteArray(reinterpret_cast<const char*>(content.data()),
                                  static_cast<qsizetype>(content.size())));
    EXPECT_EQ(FileTypeOf(project), "application/x-zav");
    // The project above has real content; this one is made empty, so here the name alone must give
    // the type.
    EXPECT_EQ(FileTypeOf(home_ + "/x.zav"), "application/x-zav");
    EXPECT_EQ(DefaultOf("application/x-zav"), "zavide.desktop");
    const QString entry = data_ + "/applications/zavide.desktop";
    int code = -1;
    const QString validation = RunTool("desktop-file-validate", {entry}, &code);
    EXPECT_EQ(code, 0) << validation.toStdString();
    EXPECT_TRUE(validation.isEmpty()) << validation.toStdString();
    // The desktop knows the program's windows by their class.
    EXPECT_TRUE(ReadText(entry).contains("\nStartupWMClass=TavoWindow\n"));
    // The type's description and icon.
    EXPECT_TRUE(
        ReadText(data_ + "/mime/application/x-zav.xml").contains(QStringLiteral("ZAV工程文档").toUtf8()));
    EXPECT_TRUE(QFile::exists(data_ + "/icons/hicolor/48x48/mimetypes/application-x-zav.png"));
    // The command line, however the extension is written.
    const Text expected = RtFromQString("\"" + home_ + "/my \\$prog dir/zavide\" %f");
    EXPECT_EQ(QueryOpenCommand("zav"), expected);
    EXPECT_EQ(QueryOpenCommand("*.zav"), expected);
    EXPECT_EQ(QueryOpenCommand(".zav"), expected);
    EXPECT_EQ(QueryOpenCommand("zzz"), "");

    // A launcher starts the program with the path as one argument.
    if (QStandardPaths::findExecutable("gio").isEmpty()) {
        // Placed after the other checks, so a machine without gio still runs them all and leaves
        // out just the launch.
        GTEST_SKIP() << "gio is not installed (Debian package libglib2.0-bin): the launch is not checked";
    }
    RunTool("gio", {"launch", entry, project}, &code);
    ASSERT_EQ(code, 0);
    QByteArray arguments;
    // The launch command may return before the script has written its record, so this waits in
    // steps of 50 ms, about 5 seconds at most.
    for (int i = 0; i < 100 && arguments.isEmpty(); ++i) {
        QTest::qWait(50);
        arguments = ReadText(home_ + "/arguments");
    }
    // The path has a blank in its folder and one in its name; split at blanks it would arrive as
    // several arguments and the count would not be 1.
    EXPECT_EQ(arguments, "1\n" + project.toUtf8() + "\n");
}

TEST_F(FileTypeTest, RemovalLeavesAnotherProgramsRegistrationAlone) {
    RequireTools({"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype"});
    // Another program: its type for *.zotherx, its entry, its default, and its
    // share of the added associations of our type.
    WriteText(data_ + "/mime/packages/other.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-other\"><comment>Other</comment>"
              "<glob pattern=\"*.zotherx\"/></mime-type>\n</mime-info>\n");
    WriteText(
        data_ + "/applications/other.desktop",
        "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=application/x-other;\n");
    ASSERT_TRUE(
        RegisterFileType(RtFromQString(FakeProgram()), "zav", RtFromQString(icon_), GBK("ZAV工程文档")));
    RunTool("xdg-mime", {"default", "other.desktop", "application/x-other"});
    const QString list = home_ + "/.config/mimeapps.list";
    // The old content is read before WriteText truncates the file, so the new group is appended to
    // the defaults already there.
    WriteText(list,
              ReadText(list) + "[Added Associations]\napplication/x-zav=other.desktop;zavide.desktop;\n");
    // Makes sure our entry is the default before the removal; otherwise the checks after it would
    // prove nothing.
    ASSERT_EQ(DefaultOf("application/x-zav"), "zavide.desktop");

    // An empty program path asks for removal instead of registration.
    EXPECT_TRUE(RegisterFileType("", "zav"));
    EXPECT_FALSE(QFile::exists(data_ + "/mime/packages/zavide-x-zav.xml"));
    EXPECT_FALSE(QFile::exists(data_ + "/applications/zavide.desktop"));
    EXPECT_FALSE(QFile::exists(data_ + "/icons/hicolor/48x48/mimetypes/application-x-zav.png"));
    // Only our type is ruled out: what the tools call an empty file of unknown extension is up to
    // them.
    EXPECT_NE(FileTypeOf(home_ + "/x.zav"), "application/x-zav");
    EXPECT_EQ(QueryOpenCommand("zav"), "");
    // The other program keeps everything.
    EXPECT_TRUE(QFile::exists(data_ + "/mime/packages/other.xml"));
    EXPECT_TRUE(QFile::exists(data_ + "/applications/other.desktop"));
    EXPECT_EQ(FileTypeOf(home_ + "/y.zotherx"), "application/x-other");
    EXPECT_EQ(DefaultOf("application/x-other"), "other.desktop");
    const QByteArray left = ReadText(list);
    // Of "other.desktop;zavide.desktop;" only our entry goes, and the line stays for the other
    // program. The next check covers the whole file, the default included.
    EXPECT_TRUE(left.contains("application/x-zav=other.desktop;\n")) << left.toStdString();
    EXPECT_FALSE(left.contains("zavide.desktop")) << left.toStdString();
}

TEST_F(FileTypeTest, DefaultChosenForAnotherProgramStaysOnRemoval) {
    RequireTools({"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype"});
    // Here the other program handles our own type, and the user makes it the default after we have
    // registered. Removal may take back only a default that still names our entry.
    WriteText(data_ + "/applications/other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=application/x-zav;\n");
    ASSERT_TRUE(
        RegisterFileType(RtFromQString(FakeProgram()), "zav", RtFromQString(icon_), GBK("ZAV工程文档")));
    RunTool("xdg-mime", {"default", "other.desktop", "application/x-zav"});
    RegisterFileType("", "zav");
    EXPECT_EQ(DefaultOf("application/x-zav"), "other.desktop");
    EXPECT_TRUE(ReadText(home_ + "/.config/mimeapps.list").contains("application/x-zav=other.desktop"));
}

TEST_F(FileTypeTest, FirstRunRegistersAndTheMenuItemToggles) {
    RequireTools({"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype", "xdg-user-dir"});
    MainWindow* w = StartEnvironment();
    const QString templ = templates_ + QStringLiteral("/新建zav工程.zav");
    EXPECT_EQ(DefaultOf("application/x-zav"), "zavide.desktop");
    EXPECT_NE(QueryOpenCommand("zav"), "");
    ASSERT_TRUE(QFile::exists(templ));
    EXPECT_EQ(QFileInfo(templ).size(), 0);

    // Cleared before each trigger, so the log size of 1 counts the messages of that trigger alone.
    RtTestClearDialogs();
    // Starting the program has already registered the type, so the first trigger removes it, the
    // second registers it again and the third removes it.
    w->ui.actionFileAssociation->trigger();
    std::vector<RtDialogRecord> log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("删除关联成功！"));
    EXPECT_EQ(log[0].flags, 64);
    EXPECT_EQ(QueryOpenCommand("zav"), "");
    // The template was still empty, as created, so it goes with the association; the last step
    // shows that one with content is kept.
    EXPECT_FALSE(QFile::exists(templ));

    RtTestClearDialogs();
    w->ui.actionFileAssociation->trigger();
    log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, GBK("文件关联成功！"));
    EXPECT_EQ(DefaultOf("application/x-zav"), "zavide.desktop");
    EXPECT_TRUE(QFile::exists(templ));

    // A template the user has filled stays when the association goes.
    WriteText(templ, "mine");
    RtTestClearDialogs();
    w->ui.actionFileAssociation->trigger();
    EXPECT_EQ(ReadText(templ), "mine");
}

TEST_F(FileTypeTest, WithoutTheToolsTheFilesAreStillWritten) {
    const QByteArray path = qgetenv("PATH");
    // This folder is never created, so no tool can be found through PATH. FakeProgram, called
    // after this, only writes files and needs none.
    qputenv("PATH", QFile::encodeName(home_ + "/empty-bin"));
    const bool done =
        RegisterFileType(RtFromQString(FakeProgram()), "zav", RtFromQString(icon_), GBK("ZAV工程文档"));
    // Asked while PATH is still changed; after the restore the query could find xdg-mime again.
    // PATH is put back before the checks, so a failing one cannot leave it changed for later
    // tests.
    const Text command = QueryOpenCommand("zav");
    qputenv("PATH", path);
    EXPECT_TRUE(done);
    EXPECT_TRUE(QFile::exists(data_ + "/mime/packages/zavide-x-zav.xml"));
    EXPECT_TRUE(QFile::exists(data_ + "/applications/zavide.desktop"));
    EXPECT_EQ(command, "");  // no xdg-mime to ask
}

}  // namespace
