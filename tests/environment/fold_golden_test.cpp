// Golden files of the main editor's folding: each tests/editor/golden/
// <name>.zh (the programs whose colouring the .styles files hold) is put in
// the main editor, the update handler computes the fold levels, and the level
// of every line is written to <name>.folds: one line per program line, the
// level in hex ("h" after it for a fold header), a tab, the line itself.
//
// Run with ZAV_REGEN_GOLDEN=1 (scripts/regen-golden does) to write the
// expected files from the current handler instead of comparing.
#include "ZavideEditorFixture.h"

#include "EditorEvents.h"
#include "FoldReference.h"
#include "GoldenFiles.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(ZAV_TEST_DATA).parent_path().parent_path() / "editor" / "golden";

std::string FoldsOf(const std::string& program) {
    gMainEditor->GetEditorHandle()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, program.c_str());
    OnEditorUpdateUi(0);
    std::string out;
    for (int line = 0; line < gMainEditor->GetLineCount(); ++line) {
        const int level = gMainEditor->GetFoldLevel(line);
        char number[16];
        std::snprintf(number, sizeof number, "%03x", level & 0xFFF);
        out += number;
        out += (level & 0x2000) ? "h" : "";
        out += '\t';
        std::string text = gMainEditor->GetLine(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        out += text + "\n";
    }
    return out;
}

TEST_F(ZavideEditorTest, FoldLevelsMatchTheGoldenFiles) {
    ASSERT_NE(StartEditor(), nullptr);
    const auto inputs = golden::Inputs(kGolden, ".zh");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string folds = FoldsOf(golden::ReadAll(input));
        std::filesystem::path expected = input;
        expected.replace_extension(".folds");
        if (golden::Regenerating()) {
            golden::WriteAll(expected, folds);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(expected)) << "run scripts/regen-golden";
        EXPECT_EQ(folds, golden::ReadAll(expected));
    }
}

// The expected files are written from the handler under test, so each is also
// checked against the line-by-line computation: a regenerated file that took
// over a fault of the handler fails here.
TEST_F(ZavideEditorTest, GoldenFoldLevelsAgreeWithTheLineByLineComputation) {
    ASSERT_NE(StartEditor(), nullptr);
    const auto inputs = golden::Inputs(kGolden, ".zh");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string program = golden::ReadAll(input);
        gMainEditor->GetEditorHandle()->SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, program.c_str());
        std::vector<int> reference;
        for (int level : ReferenceLevels(*gMainEditor)) {
            reference.push_back(level & 0x2FFF);
        }
        std::filesystem::path expected = input;
        expected.replace_extension(".folds");
        std::istringstream lines(golden::ReadAll(expected));
        std::vector<int> stored;
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << line;
            const bool header = tab > 0 && line[tab - 1] == 'h';
            stored.push_back(std::stoi(line.substr(0, header ? tab - 1 : tab), nullptr, 16) |
                             (header ? 0x2000 : 0));
        }
        EXPECT_EQ(stored, reference);
    }
}

}  // namespace
