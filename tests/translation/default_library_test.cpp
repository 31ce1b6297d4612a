// The core library and the SDKs that ship in zav/ beside the programs.
#include "Catalogue.h"
#include "GbkLiteral.h"
#include "Lookups.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtTree.h"
#include "SdkLoader.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// These tests load the library folder of the build output and check what users of the programs
// get: the core commands with their names in both languages, the layout of the help texts, and the
// SDKs. The folder must have been built first. SetUp fills the catalogue and tree_ before each
// test, while SDKs are loaded only by the test that needs them. The catalogue is global, so it is
// reset both before and after a test.
class DefaultLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetCatalogue();
        RtTestClearDialogs();
        RtTestEnableDialogHook(true);
        // A fatal failure here makes the test framework skip the test body, so a missing build
        // gives this one message and not a row of failed lookups.
        ASSERT_TRUE(RtFileExists(Text(ZAV_BIN_DIR) + "/zav/core.zvl")) << "build the default target first";
        LoadLibrariesFrom(Text(ZAV_BIN_DIR) + "/zav/", nullptr, tree_);
    }
    void TearDown() override {
        ResetCatalogue();
        RtTestEnableDialogHook(false);
    }
    RtTreeBox tree_;
};

TEST_F(DefaultLibraryTest, CoreLibraryLoadsFirstWithItsCommands) {
    // The loader names forged files in a message box, so an empty log means that none was
    // reported.
    EXPECT_TRUE(RtTestDialogLog().empty());
    ASSERT_GE(gCommandNames.size(), 200u);
    EXPECT_EQ(RtTreeItemText(tree_, 0), GBK("核心支持库"));
    EXPECT_EQ(RtTreeItemValue(tree_, 0), -1);
    EXPECT_EQ(ChineseNameOf("date_default_timezone_set"), GBK("设置时区"));
    const struct {
        const char* chinese;
        const char* english;
    } keywords[] = {{"如果", "if"},
                    {"否则", "else"},
                    {"否则如果", "elseif"},
                    {"判断循环", "while"},
                    {"计次循环", "for"},
                    {"遍历循环", "foreach"},
                    {"函数", "function"},
                    {"返回", "return"},
                    {"类", "class"},
                    {"新建", "new"},
                    {"输出", "echo"},
                    {"数组", "array"},
                    {"设置时区", "date_default_timezone_set"},
                    {"JSON编码", "json_encode"},
                    {"开始会话", "session_start"},
                    {"设置Cookie", "setcookie"},
                    {"发送头信息", "header"},
                    {"连接数据库", "mysqli_connect"},
                    {"数据库对象", "PDO"}};
    CatalogueSnapshot snapshot = BeginTranslation();
    for (const auto& k : keywords) {
        // Catalogue names are GBK while the literals above are UTF-8, so a lookup without this
        // conversion would not match.
        const Text name = RtGbkFromUtf8Literal(k.chinese);
        // Number 1 is the core library, so the keyword must come from it and not from another
        // library in the folder.
        EXPECT_EQ(LookupLibraryNumber(name), 1) << k.english;
        EXPECT_EQ(snapshot.EnglishNameFor(name), k.english);
    }
}

// Every command's comment follows the template: the call-format line, the
// English-name line with its own English name, then the explanation.
TEST_F(DefaultLibraryTest, EveryCommentFollowsTheTemplate) {
    std::set<Text> categories;
    for (int item = 0; item < RtTreeItemCount(tree_); ++item) {
        // Value 0 marks a category; the set counts a repeated name once.
        if (RtTreeItemValue(tree_, item) == 0)
            categories.insert(RtTreeItemText(tree_, item));
        // Only commands of library 1 are checked, which leaves out library items and the commands
        // of other libraries.
        if (RtTreeItemValue(tree_, item) != 1)
            continue;
        Text english, comment;
        ASSERT_TRUE(ReadCommandHelp(tree_, item, english, comment));
        const Text name = RtTreeItemText(tree_, item);
        EXPECT_FALSE(english.empty()) << name;
        // Positions count from 1, so the call-format label must open the comment; further down,
        // anything above 0 just means found.
        EXPECT_EQ(RtFindText(comment, GBK("调用格式： ")), 1) << name;
        EXPECT_FALSE(TextBetween(comment, GBK("调用格式： "), "\r\n").empty()) << name;
        EXPECT_EQ(TextBetween(comment, GBK("英文名称： "), "\r\n"), english) << name;
        EXPECT_GT(RtFindText(comment, GBK("\r\n解释：\r\n")), 0) << name;
    }
    EXPECT_GE(categories.size(), 10u);
}

TEST_F(DefaultLibraryTest, ShippedSdksLoad) {
    // The SDKs go into the tree that already holds the libraries, so the last check can compare
    // both sets of names.
    LoadSdkFrom(Text(ZAV_BIN_DIR) + "/zav/SDK/", nullptr, tree_);
    ASSERT_GE(gSdkFunctionNames.size(), 4u);
    // Names and descriptions are parallel arrays, so one index must fit both.
    EXPECT_EQ(gSdkFunctionNames.size(), gSdkDescriptions.size());
    for (const Text& description : gSdkDescriptions) EXPECT_FALSE(description.empty());
    for (const char* sdk : {"db", "tools"}) {
        for (const char* entry : {"/Init.php", "/Init_utf8.php"})
            EXPECT_TRUE(RtFileExists(Text(ZAV_BIN_DIR) + "/zav/SDK/" + sdk + entry)) << sdk << entry;
    }
    // SDK functions are called by their own names: no library command hides them.
    for (const Text& function : gSdkFunctionNames) EXPECT_EQ(LookupLibraryPath(function), "") << function;
}

}  // namespace
