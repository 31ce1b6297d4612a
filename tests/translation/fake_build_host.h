// A BuildHost for tests: records what the commands do (output lines, dialogs,
// message boxes, addresses, windows opened) and answers their questions from
// what the test set up.
#pragma once

#include "BuildHost.h"

#include <deque>
#include <string>
#include <vector>

namespace build_test {

class FakeHost : public BuildHost {
  public:
    struct Dialog {
        FileDialogRequest request;
    };
    struct Box {
        Text text;
        int flags = 0;
        Text title;
    };

    // Set up by the test.
    std::string editorText;  // UTF-8
    OutputEncoding encoding = OutputEncoding::Gbk;
    Text siteFolder;
    Text siteDomain;
    std::deque<std::pair<bool, Text>> dialogAnswers;  // confirmed, file name; none left: cancelled
    std::deque<std::int64_t> ticks;                   // none left: the last one again
    bool saveDone = true;                             // the answer of the ask-to-save step
    bool urlOpens = true;                             // whether a browser takes the address

    // Recorded.
    std::vector<Text> output;  // one element per append
    std::vector<Dialog> dialogs;
    std::vector<Box> boxes;
    std::vector<Text> urls;
    std::vector<Text> editorTexts;  // GBK, one per OpenUnsavedProgram
    int siteSettingsOpened = 0;
    int savePrompts = 0;
    int eventsProcessed = 0;

    std::string EditorText() override { return editorText; }
    void OpenUnsavedProgram(std::string_view gbk) override { editorTexts.emplace_back(gbk); }
    void AppendOutput(std::string_view gbk) override { output.emplace_back(gbk); }
    OutputEncoding Encoding() override { return encoding; }
    bool ShowFileDialog(const FileDialogRequest& request, Text& fileName) override {
        dialogs.push_back(Dialog{request});
        if (dialogAnswers.empty())
            return false;
        const auto [confirmed, name] = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (confirmed)
            fileName = name;
        return confirmed;
    }
    void ReadSiteSettings(Text& folder, Text& domain) override {
        folder = siteFolder;
        domain = siteDomain;
    }
    bool PromptSaveIfModified() override {
        ++savePrompts;
        return saveDone;
    }
    void OpenSiteSettings() override { ++siteSettingsOpened; }
    bool OpenUrl(std::string_view url, std::string_view failureLine) override {
        urls.emplace_back(url);
        if (!urlOpens) {
            output.emplace_back(failureLine);
        }
        return urlOpens;
    }
    int MessageBox(std::string_view text, int flags, std::string_view title) override {
        boxes.push_back(Box{Text(text), flags, Text(title)});
        return 1;
    }
    void ProcessEvents() override { ++eventsProcessed; }
    std::int64_t TickCount() override {
        if (ticks.empty())
            return last_;
        last_ = ticks.front();
        ticks.pop_front();
        return last_;
    }

  private:
    std::int64_t last_ = 0;
};

}  // namespace build_test
