// Project files: the format, save and reopen with the output lines and the
// caption, the question to save and when it stops its caller, refused files,
// a save that cannot be written, line ends.
#include "EnvironmentFixture.h"

#include "CodeEditor.h"
#include "Encoding.h"
#include "GbkLiteral.h"
#include "LibraryKeys.h"
#include "Projects.h"
#include "RtControls.h"
#include "RtCrypt.h"
#include "RtIni.h"
#include "RtWidgets.h"
#include "UnwritableFolder.h"

namespace {

// Runs the project commands against real files in the program's folder and checks four things
// after each: the dialogs recorded, the output box, the caption with gCurrentProjectPath, and the
// bytes on disk. Answers to message boxes and file dialogs are laid down first, then the command
// runs, then the log is read. Start empties that log, so a test counts just its own dialogs. Text
// is compared as GBK, while SaveProject is handed the editor's UTF-8.
Text Caption() {
    return RtCaption(MainWindowForm());
}

Text Output() {
    return RtEditContent(MainWindowForm()->ui.编辑框_输出);
}

// The main editor's text as GBK.
Text EditorGbk() {
    return Utf8ToGbk(gMainEditor->GetText(gMainEditor->GetTextLength()));
}

// "<refused>" stands in for a failed decoding, so a damaged file shows up as a plain text mismatch
// in the comparison.
Text FileText(const std::string& path) {
    return DecodeProjectFile(RtReadFile(path)).value_or("<refused>");
}

// Takes a view with its length, so zero bytes inside the data are kept.
Bytes Bytes_(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

class ProjectsTest : public EnvironmentTest {
  protected:
    MainWindow* Start(std::vector<std::string> args = {}) {
        // The setting has to be in the file before StartEnvironment runs.
        RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
        MainWindow* w = StartEnvironment(std::move(args));
        // The editor holds UTF-8, as its set-up makes it.
        gMainEditor->SetUtf8Mode(true);
        // Drops whatever the start recorded. A test about a message shown during the start
        // therefore cannot use this method.
        RtTestClearDialogs();
        return w;
    }
    // SetText takes GBK although GetText gives back UTF-8, which is why EditorGbk converts and
    // this does not.
    static void Type(std::string_view gbk) { gMainEditor->SetText(gbk); }
    std::string Path(std::string_view name) const { return ProgramFolder() + "/" + std::string(name); }
    // Leaves out the file dialogs, so that questions and messages can be counted on their own.
    static std::vector<RtDialogRecord> Messages() {
        std::vector<RtDialogRecord> out;
        for (const RtDialogRecord& r : RtTestDialogLog()) {
            if (r.kind == RtDialogKind::MessageBox) {
                out.push_back(r);
            }
        }
        return out;
    }
};

TEST(ProjectFormatTest, EmptyTextIsAnEmptyFileAndTextsRoundTrip) {
    EXPECT_TRUE(EncodeProjectFile("").empty());
    EXPECT_EQ(DecodeProjectFile(Bytes()), Text());
    const Text text = GBK("输出 \"你好\"\r\n");
    const Bytes file = EncodeProjectFile(text);
    // Except for the empty text, a file is the GBK text encrypted as a whole with the project key;
    // there is no header around it.
    EXPECT_EQ(file, RtCryptEncrypt(Bytes_(text), ProjectKey(), 1));
    EXPECT_EQ(DecodeProjectFile(file), text);
    // Cut at the first zero byte.
    EXPECT_EQ(DecodeProjectFile(RtCryptEncrypt(Bytes_(std::string("ab\0cd", 5)), ProjectKey(), 1)), "ab");
    // Another key, damaged or short data: no project file.
    EXPECT_EQ(DecodeProjectFile(RtCryptEncrypt(Bytes_(text), "abc", 1)), std::nullopt);
    EXPECT_EQ(DecodeProjectFile(Bytes_("1234567")), std::nullopt);
    Bytes damaged = file;
    // One missing byte refuses the whole file; no partial text comes back.
    damaged.pop_back();
    EXPECT_EQ(DecodeProjectFile(damaged), std::nullopt);
}

TEST_F(ProjectsTest, SaveNewTextThenSaveAgainAndReopen) {
    MainWindow* w = Start();
    const std::string path = Path("我的 工程.zav");
    // The blank after 乙 is deliberate: the file must hold the text untrimmed, even though the
    // check for changes ignores blanks at the ends.
    Type(GBK("输出 \"甲\"\r\n乙 "));
    RtTestAnswerFileDialog(true, path);
    SaveCurrentProject();
    std::vector<RtDialogRecord> log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::FileDialog);
    // The flags tell the two file dialogs apart: 1 for saving here, 0 for opening further down.
    EXPECT_EQ(log[0].flags, 1);
    EXPECT_EQ(log[0].title, GBK("保存工程"));
    EXPECT_EQ(log[0].filter, GBK("ZAV工程（*.ZAV）|*.zav"));
    EXPECT_EQ(log[0].defaultExtension, "zav");
    // Page 1 is the output page, which a save brings to the front.
    EXPECT_EQ(RtTabPage(w->ui.高级选择夹1), 1);
    EXPECT_EQ(Output(), GBK("文件路径：") + path + GBK("\r\n保存工程文件成功....\r\n"));
    EXPECT_EQ(gCurrentProjectPath, path);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - ") + path);
    EXPECT_EQ(FileText(path), GBK("输出 \"甲\"\r\n乙 "));

    // The second save goes to the same file without a dialog.
    RtTestClearDialogs();
    Type(GBK("第二版"));
    SaveCurrentProject();
    EXPECT_TRUE(RtTestDialogLog().empty());
    // Output is appended, not replaced. The first save writes the path and a line with four dots;
    // a save to a known path adds one line without them.
    EXPECT_EQ(Output(), GBK("文件路径：") + path + GBK("\r\n保存工程文件成功....\r\n保存工程文件成功\r\n"));
    EXPECT_EQ(FileText(path), GBK("第二版"));

    // Nothing changed: a new project asks nothing.
    NewProject();
    EXPECT_TRUE(RtTestDialogLog().empty());
    EXPECT_EQ(gCurrentProjectPath, "");
    EXPECT_EQ(EditorGbk(), "");
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - 未保存工程文件"));

    // Open through the dialog.
    RtTestAnswerFileDialog(true, path);
    OpenProjectDialog();
    log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].flags, 0);
    EXPECT_EQ(log[0].title, GBK("请选择ZAV工程打开"));
    EXPECT_EQ(EditorGbk(), GBK("第二版"));
    EXPECT_EQ(gCurrentProjectPath, path);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - ") + path);
}

TEST_F(ProjectsTest, EmptyTextSavesAsAnEmptyFileAndReadsBack) {
    Start();
    const std::string path = Path("empty.zav");
    RtTestAnswerFileDialog(true, path);
    SaveCurrentProject();
    EXPECT_EQ(RtFileSize(path), 0);
    // Puts something in the editor, so that the empty text found afterwards must come from the
    // file. OpenProject replaces it without a question; asking is left to callers such as
    // OpenProjectDialog.
    Type("x");
    ASSERT_TRUE(OpenProject(path));
    EXPECT_EQ(EditorGbk(), "");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectsTest, CancelledSaveDialogReportsAndKeepsNoPath) {
    Start();
    Type("abc");
    RtTestAnswerFileDialog(false);
    // The result is false although nothing went wrong on disk: to a caller, a cancelled dialog is
    // a save that did not happen.
    EXPECT_FALSE(SaveProject(gMainEditor->GetText(gMainEditor->GetTextLength())));
    EXPECT_EQ(Output(), GBK("保存文件失败（用户取消保存）....\r\n"));
    EXPECT_EQ(gCurrentProjectPath, "");
}

// The question to save: whether it is asked, and whether the caller goes on.
TEST_F(ProjectsTest, PromptCases) {
    // Two different comparisons are covered. Without a path any text that is not empty counts as
    // unsaved, even two blanks. With a path, blanks at both ends are ignored: "  abc   " against
    // the saved "abc " asks nothing, while "abd" does.
    struct Case {
        const char* name;
        bool saved;            // a project file exists with "abc "
        const char* edited;    // the editor's text (UTF-8) before the question
        const char* question;  // "" = nothing asked
        int answer;
        bool dialogConfirmed;  // the save dialog, for an unsaved text
        bool goesOn;
    } cases[] = {
        {"no path, empty editor", false, "", "", 0, false, true},
        {"no path, text, 取消", false, "x", "是否保存文件-以便下次开发？", kRtIdCancel, false, false},
        {"no path, text, 否", false, "x", "是否保存文件-以便下次开发？", kRtIdNo, false, true},
        {"no path, text, 是, dialog cancelled", false, "x", "是否保存文件-以便下次开发？", kRtIdYes, false,
         false},
        {"no path, text, 是, saved", false, "x", "是否保存文件-以便下次开发？", kRtIdYes, true, true},
        {"no path, only blanks", false, "  ", "是否保存文件-以便下次开发？", kRtIdNo, false, true},
        {"saved, only blanks added", true, "  abc   ", "", 0, false, true},
        {"saved, unchanged", true, "abc ", "", 0, false, true},
        {"saved, changed, 取消", true, "abd", "文件已修改是否保存？", kRtIdCancel, false, false},
        {"saved, changed, 否", true, "abd", "文件已修改是否保存？", kRtIdNo, false, true},
        {"saved, changed, 是", true, "abd", "文件已修改是否保存？", kRtIdYes, false, true},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window and one file name, so the path and the file left by the case
        // before have to go first.
        gCurrentProjectPath.clear();
        const std::string path = Path("prompt.zav");
        RtDeleteFile(path);
        if (c.saved) {
            ASSERT_TRUE(RtWriteFile(path, EncodeProjectFile("abc ")));
            ASSERT_TRUE(OpenProject(path));
        }
        // Comes after OpenProject, which would otherwise overwrite the edited text.
        gMainEditor->SetText(Utf8ToGbk(c.edited));
        RtTestClearDialogs();
        if (*c.question) {
            RtTestAnswerMessageBox(c.answer);
        }
        // Laid down in every case, though only an unsaved text answered with 是 gets as far as the
        // dialog.
        RtTestAnswerFileDialog(c.dialogConfirmed, path);
        EXPECT_EQ(PromptSaveIfModified(), c.goesOn);
        const std::vector<RtDialogRecord> asked = Messages();
        if (*c.question) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text, Utf8ToGbk(c.question));
            EXPECT_EQ(asked[0].flags, 3);
            EXPECT_EQ(asked[0].title, "");
        } else {
            EXPECT_TRUE(asked.empty());
        }
        // 是 writes a known project straight to its file, but a new text only if the dialog is
        // confirmed. With 是 and a cancelled dialog this is false, and no file may exist.
        const bool wroteNew = c.answer == kRtIdYes && (c.saved || c.dialogConfirmed);
        if (wroteNew) {
            EXPECT_EQ(FileText(path), Utf8ToGbk(c.edited));
        } else if (c.saved) {
            // Also holds when only blanks were added: nothing is asked and nothing is written, so
            // the file keeps its old blanks.
            EXPECT_EQ(FileText(path), "abc ");
        } else {
            EXPECT_FALSE(RtFileExists(path));
        }
    }
}

TEST_F(ProjectsTest, NewStopsWhenTheSaveTheUserAskedForDidNotHappen) {
    Start();
    Type("keep me");
    RtTestAnswerMessageBox(kRtIdYes);
    RtTestAnswerFileDialog(false);
    NewProject();
    EXPECT_EQ(EditorGbk(), "keep me");
    // OpenProjectDialog stops before its dialog.
    RtTestClearDialogs();
    // 是 followed by a cancelled save dialog must end the command. Had it gone on, the dialog for
    // opening would be recorded as a second file dialog.
    RtTestAnswerMessageBox(kRtIdYes);
    RtTestAnswerFileDialog(false);
    OpenProjectDialog();
    int dialogs = 0;
    for (const RtDialogRecord& r : RtTestDialogLog()) {
        dialogs += r.kind == RtDialogKind::FileDialog;
    }
    EXPECT_EQ(dialogs, 1);  // the save dialog only
    EXPECT_EQ(EditorGbk(), "keep me");
    // 取消 stops too; 否 goes on without saving.
    RtTestClearDialogs();
    // The text is still unsaved here, because none of the earlier attempts wrote it; each
    // NewProject therefore asks again.
    RtTestAnswerMessageBox(kRtIdCancel);
    NewProject();
    EXPECT_EQ(EditorGbk(), "keep me");
    RtTestAnswerMessageBox(kRtIdNo);
    NewProject();
    EXPECT_EQ(EditorGbk(), "");
}

// Characters GBK cannot spell: the save names the first few with their lines
// and asks; 否 writes nothing. Texts GBK spells ("€" is 0x80) ask nothing.
TEST_F(ProjectsTest, CharactersGbkCannotSpellAreNamedAndTheSaveAsks) {
    Start();
    const std::string path = Path("spell.zav");
    ASSERT_TRUE(RtWriteFile(path, EncodeProjectFile("old")));
    ASSERT_TRUE(OpenProject(path));
    const Bytes before = RtReadFile(path);
    const struct {
        const char* name;
        const char* text;   // UTF-8
        const char* shown;  // the lines naming the characters; "" = no question
    } cases[] = {
        {"GBK spells it", "输出 \"€ ①ａ\"\r\n", ""},
        {"one line", "// 한국어 €", "第 1 行：한 국 어"},
        {"two lines, beyond the BMP", "a\r\nb 😀\r\nc 한", "第 2 行：😀\n第 3 行：한"},
        {"more than five", "é\r\n한국어한국어", "第 2 行：한 국 어 한 국\n……（共 6 个）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int answer : {kRtIdNo, kRtIdYes}) {
            // With no question there is nothing to refuse, so such a text runs once, under 是, and
            // the check that the save succeeded still fits.
            if (!*c.shown && answer == kRtIdNo) {
                continue;
            }
            // Puts the old bytes back, since the round before may have saved; the comparison with
            // `before` depends on it.
            ASSERT_TRUE(RtWriteFile(path, before));
            RtTestClearDialogs();
            RtTestAnswerMessageBox(answer);
            const bool saved = SaveProject(c.text);
            const std::vector<RtDialogRecord> asked = Messages();
            if (!*c.shown) {
                EXPECT_TRUE(asked.empty());
                RtTestClearDialogs();
            } else {
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_EQ(asked[0].flags, 4 + 48);
                // Compared in UTF-8, because the characters named are the very ones that GBK text
                // would lose.
                EXPECT_NE(asked[0].utf8Text.find(std::string("“?”：\n") + c.shown + "\n\n是否仍然保存？"),
                          std::string::npos)
                    << asked[0].utf8Text;
            }
            EXPECT_EQ(saved, answer == kRtIdYes);
            EXPECT_EQ(RtReadFile(path) == before, answer == kRtIdNo);
            if (saved) {
                // Going on stores the text as the conversion to GBK leaves it, so the characters
                // named in the question are lost from the file.
                EXPECT_EQ(FileText(path), Utf8ToGbk(c.text));
            }
        }
    }
}

TEST_F(ProjectsTest, RefusedFilesKeepTextPathAndCaption) {
    Start();
    const std::string mine = Path("mine.zav");
    ASSERT_TRUE(RtWriteFile(mine, EncodeProjectFile("mine")));
    ASSERT_TRUE(OpenProject(mine));
    const Text caption = Caption();
    const std::string foreign = Path("foreign.zav");
    const std::string junk = Path("junk.zav");
    const std::string folder = Path("folder.zav");
    ASSERT_TRUE(RtWriteFile(foreign, RtCryptEncrypt(Bytes_("secret"), "abc", 1)));
    ASSERT_TRUE(RtWriteFile(junk, Bytes_("not a project")));
    ASSERT_TRUE(RtCreateFolder(folder));
    // Three ways to be refused: encrypted with another key, not encrypted at all, and a folder in
    // place of a file. Each must give one message naming the path and leave the open project
    // alone.
    for (const std::string& path : {foreign, junk, folder}) {
        SCOPED_TRACE(path);
        RtTestClearDialogs();
        EXPECT_FALSE(OpenProject(path));
        const std::vector<RtDialogRecord> asked = Messages();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].text.find(path), Text::npos);
        EXPECT_EQ(EditorGbk(), "mine");
        EXPECT_EQ(gCurrentProjectPath, mine);
        EXPECT_EQ(Caption(), caption);
    }
    // The refused file is as it was.
    EXPECT_EQ(RtReadFile(junk), Bytes_("not a project"));
}

TEST_F(ProjectsTest, MissingFileOpensAsAnEmptyProjectUnderItsPath) {
    Start();
    Type("old");
    const std::string path = Path("new.zav");
    // A path without a file is accepted and remembered, but nothing is created until the first
    // save, which then goes to that path.
    EXPECT_TRUE(OpenProject(path));
    EXPECT_EQ(EditorGbk(), "");
    EXPECT_EQ(gCurrentProjectPath, path);
    EXPECT_FALSE(RtFileExists(path));
    Type("now");
    SaveCurrentProject();
    EXPECT_EQ(FileText(path), "now");
}

TEST_F(ProjectsTest, ForeignFileOnTheCommandLineIsRefusedAtStart) {
    const std::string path = Path("foreign.zav");
    ASSERT_TRUE(RtWriteFile(path, RtCryptEncrypt(Bytes_("secret"), "abc", 1)));
    // Start is not used here: it empties the dialog log, and with it the message counted below,
    // which appears while the environment starts.
    RtIniWrite(SettingsFile(), GBK("例程提示"), GBK("是否启动"), GBK("假"));
    StartEnvironment({path});
    EXPECT_EQ(gCurrentProjectPath, "");
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - 未保存工程文件"));
    ASSERT_EQ(Messages().size(), 1u);
}

TEST_F(ProjectsTest, LineEndsBecomeCrLfOnOpen) {
    Start();
    const std::string path = Path("lf.zav");
    // Holds a lone LF, a lone CR, a CR LF pair and a final LF. Each becomes one CR LF, and the
    // existing pair is not doubled.
    ASSERT_TRUE(RtWriteFile(path, EncodeProjectFile("a\nb\rc\r\nd\n")));
    ASSERT_TRUE(OpenProject(path));
    EXPECT_EQ(EditorGbk(), "a\r\nb\r\nc\r\nd\r\n");
    // The text as opened counts as unchanged.
    RtTestClearDialogs();
    // The reference for changes must be the converted text; measured against the text in the file,
    // an untouched project would ask to be saved.
    EXPECT_TRUE(PromptSaveIfModified());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ProjectsTest, SaveIntoAnUnwritableFolderKeepsTheOldFileAndOffersTheDialog) {
    Start();
    const std::string folder = Path("ro");
    ASSERT_TRUE(RtCreateFolder(folder));
    const std::string path = folder + "/p.zav";
    ASSERT_TRUE(RtWriteFile(path, EncodeProjectFile("old")));
    ASSERT_TRUE(OpenProject(path));
    const Text caption = Caption();
    Type("new text");
    // Declared outside the block so that the result can be checked after the guard has gone; the
    // value true makes sure the false below comes from the save.
    bool saved = true;
    {
        UnwritableFolder guard(folder);
        // Some users, such as root, can write regardless of permissions, and then the failure
        // cannot be brought about.
        if (!guard.ok()) {
            GTEST_SKIP() << "this file system cannot make a folder unwritable for this user";
        }
        RtTestAnswerFileDialog(false);
        saved = SaveProject(gMainEditor->GetText(gMainEditor->GetTextLength()));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(FileText(path), "old");
    // Both lines belong to one call: the write to the known path fails first, then the dialog
    // offered in its place is cancelled.
    EXPECT_EQ(Output(), GBK("保存文件失败（无法写入文件：") + path +
                            GBK("）....\r\n保存文件失败（用户取消保存）....\r\n"));
    // After the failed write the save dialog was offered, with the path that failed.
    std::vector<RtDialogRecord> log = RtTestDialogLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, RtDialogKind::FileDialog);
    EXPECT_EQ(log[0].flags, 1);
    EXPECT_EQ(log[0].initialText, path);
    // The failed save leaves path and caption as they were, so the next save tries the same file
    // again.
    EXPECT_EQ(gCurrentProjectPath, path);
    EXPECT_EQ(Caption(), caption);
    // A new project then stops: the text is not lost.
    RtTestClearDialogs();
    {
        UnwritableFolder guard(folder);
        // 是 leads to another failing write, so NewProject has to stop before it empties the
        // editor.
        RtTestAnswerMessageBox(kRtIdYes);
        NewProject();
    }
    EXPECT_EQ(EditorGbk(), "new text");
    // The same path again fails again and the dialog comes back; another path
    // takes the text and becomes the project.
    const std::string other = Path("other.zav");
    RtTestClearDialogs();
    {
        UnwritableFolder guard(folder);
        // The answers are used in the order given. The known path fails, the first dialog names it
        // again and fails too, and the second names a file outside the locked folder: two dialogs
        // for three attempts to write.
        RtTestAnswerFileDialog(true, path);
        RtTestAnswerFileDialog(true, other);
        EXPECT_TRUE(SaveProject(gMainEditor->GetText(gMainEditor->GetTextLength())));
    }
    EXPECT_EQ(RtTestDialogLog().size(), 2u);
    EXPECT_EQ(FileText(path), "old");
    EXPECT_EQ(FileText(other), "new text");
    EXPECT_EQ(gCurrentProjectPath, other);
    EXPECT_EQ(Caption(), GBK("ZAV中文开发PHP程序 - ") + other);
}

}  // namespace
