#include "BuildCommands.h"

#include "Encoding.h"
#include "GbkLiteral.h"
#include "GbkPage.h"
#include "RtCodeSet.h"
#include "RtFiles.h"
#include "TextUtil.h"
#include "Translator.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

// The file-system form of a GBK path; nullopt when it has none.
std::optional<fs::path> FsPath(std::string_view path) {
    if (path.empty())
        return std::nullopt;
    const auto utf8 = RtGbkToUtf8Strict(path);
    if (!utf8)
        return std::nullopt;
    return fs::path(*utf8);
}

// Whether a path has ".." among its components.
bool LeavesFolder(std::string_view path) {
    // Compares whole components: "a/../b" is caught, "a..b" is not.
    for (const Text& part : RtSplitText(path, "/")) {
        if (part == "..")
            return true;
    }
    return false;
}

// Takes two tick counts in milliseconds; a difference of 1500 is shown as 1.5 seconds.
Text Seconds(std::int64_t start, std::int64_t end) {
    return GBK("用时：.") + RtToText(static_cast<double>(end - start) / 1000) + GBK(" 秒\r\n");
}

// Exports every SDK of the list (repeats removed) into exportFolder; false
// when the command must end.
bool ExportAll(BuildHost& host, SdkExportList folders, std::string_view exportFolder) {
    // The list was passed by value, so the caller's translation keeps its repeats. Each SDK is
    // then copied once.
    DedupTexts(folders);
    for (const Text& folder : folders) {
        // ExportSdk has already reported the problem. SDKs copied before it stay in place.
        if (ExportSdk(host, folder, exportFolder) != SdkExport::Done)
            return false;
    }
    return true;
}

// Writes the PHP file; on failure appends the line that names it and why.
bool WritePhpFile(BuildHost& host, std::string_view path, std::string_view php, OutputEncoding encoding) {
    if (RtWriteFile(path, PhpFileBytes(php, encoding)))
        return true;
    const Text folder = FolderOfPath(path);
    const Text& why =
        !folder.empty() && !RtIsFolder(folder) ? GBK("  文件夹不存在") : GBK("  无法写入该文件");
    host.AppendOutput(GBK("编译文件失败...文件：.") + Text(path) + why + "\r\n");
    return false;
}

}  // namespace

// Keeps the first of equal texts and the order of the rest: a, b, a becomes a, b, and the result
// is the new count, 2.
int DedupTexts(TextArray& texts) {
    std::unordered_set<Text> seen;
    TextArray kept;
    kept.reserve(texts.size());
    for (const Text& text : texts) {
        if (seen.insert(text).second)
            kept.push_back(text);
    }
    texts = std::move(kept);
    return static_cast<int>(texts.size());
}

int DedupTexts(std::vector<int>& integers) {
    std::vector<int> kept;
    kept.reserve(integers.size());
    for (int value : integers) {
        // FindInt gives -1 for a missing value and positions from 1, so a negative result means
        // the value is new. The search is linear, which makes long lists slow.
        if (FindInt(kept, value) < 0)
            kept.push_back(value);
    }
    integers = std::move(kept);
    return static_cast<int>(integers.size());
}

// Positions count from 1: looking for 7 in {5, 7} gives 2.
int FindInt(const std::vector<int>& integers, int value) {
    for (size_t i = 0; i < integers.size(); ++i) {
        if (integers[i] == value)
            return static_cast<int>(i) + 1;
    }
    return -1;
}

// The closing slash is kept, so callers can append a name directly: "a/b.php" has its last slash
// at position 2 and gives "a/". A path without a slash gives an empty text.
Text FolderOfPath(std::string_view path) {
    const int at = RtFindTextReverse(path, "/");
    return at < 1 ? Text() : RtLeftText(path, at);
}

bool IsDirectory(std::string_view path) {
    return RtIsFolder(path);
}

// Merges the source into the destination: files of the same name are overwritten, others already
// there stay. A failure midway leaves what was copied so far.
bool CopyFolderTo(std::string_view source, std::string_view destination) {
    const auto from = FsPath(source);
    const auto to = FsPath(destination);
    if (!from || !to)
        return false;
    std::error_code error;
    if (!fs::is_directory(*from, error))
        return false;
    // A destination inside the source would be copied into itself without end.
    fs::path a = fs::weakly_canonical(*from, error);
    if (error)
        return false;
    // The destination need not exist yet; weakly_canonical resolves the part that does, links
    // included.
    fs::path b = fs::weakly_canonical(*to, error);
    if (error)
        return false;
    // A trailing slash leaves an empty last component, which would upset the comparison of the two
    // paths. The root itself is not shortened.
    for (fs::path* p : {&a, &b}) {
        while (p->has_relative_path() && p->filename().empty()) *p = p->parent_path();
    }
    // With source /s, destination /s/out gives "out" and /s itself gives ".", both refused; /t
    // gives "../t" and passes.
    const fs::path relative = b.lexically_relative(a);
    if (!relative.empty() && *relative.begin() != "..")
        return false;
    fs::create_directories(*to, error);
    if (error)
        return false;
    fs::copy(*from, *to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error;
}

// Units 0 to 3 are milliseconds, seconds, minutes and hours; any other returns false at once. An
// amount of 2 with unit 1 waits 2000 ms. Time spent in pump counts towards the wait.
bool DelayPumping(long long amount, int unit, const std::function<void()>& pump) {
    static constexpr long long kFactors[] = {1, 1000, 60000, 3600000};
    if (unit < 0 || unit > 3)
        return false;
    using Clock = std::chrono::steady_clock;
    // The clock counts finer than milliseconds: longer waits than a quarter
    // of its range (decades) are cut to that, so that the end stays in range.
    const long long longest =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count() / 4;
    // The amount is limited before it is multiplied, so the product cannot overflow. Negative
    // amounts become 0.
    const long long milliseconds = std::clamp(amount, 0LL, longest / kFactors[unit]) * kFactors[unit];
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Runs ahead of the time check, so even a wait of zero pumps once.
        if (pump)
            pump();
        const Clock::time_point now = Clock::now();
        if (now >= end)
            return true;
        // Short slices keep the window answering while the time runs.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}

Bytes PhpFileBytes(std::string_view php, OutputEncoding encoding) {
    if (encoding != OutputEncoding::Utf8)
        return RtToBytes(WithGbkPageSettings(php));
    Bytes bytes = GbkToUtf8(php);
    if (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    return bytes;
}

// Copies one SDK folder into exportFolder under its last path component. exportFolder must end
// with a slash, because the name is appended directly.
SdkExport ExportSdk(BuildHost& host, std::string_view sdkFolder, std::string_view exportFolder) {
    // The added '|' gives TextBetween an end mark that the path itself need not contain.
    const Text shown = TextBetween(Text(sdkFolder) + "|", "/", "|");
    if (!RtFileExists(exportFolder) && !RtCreateFolder(exportFolder)) {
        host.AppendOutput(GBK("导出SDK： '") + shown + GBK("'  失败 无法创建文件夹 '") + Text(exportFolder) +
                          "'\r\n");
        return SdkExport::Failed;
    }
    // A path with ".." is reported just like a missing SDK, and this is the one failure here that
    // also shows a message box.
    if (LeavesFolder(sdkFolder) || !IsDirectory(sdkFolder)) {
        host.AppendOutput(GBK("导出SDK： '") + shown + GBK("'  失败 该SDK不存在\r\n"));
        host.MessageBox(GBK("SDK打包错误/SDK不存在/  请查看输出文本 已结束编译"), 64, GBK("SDK打包错误"));
        return SdkExport::Missing;
    }
    // The position counts from 1, so as an offset from 0 it points just past the slash: "libs/wx"
    // gives 5 and the name "wx". Without a slash the whole path is the name.
    const int slash = RtFindTextReverse(sdkFolder, "/");
    const Text name = slash < 1 ? Text(sdkFolder) : Text(sdkFolder.substr(static_cast<size_t>(slash)));
    const Text destination = Text(exportFolder) + name;
    if (!CopyFolderTo(sdkFolder, destination)) {
        host.AppendOutput(GBK("导出SDK： '") + shown + GBK("'  失败 无法复制到 '") + destination + "'\r\n");
        return SdkExport::Failed;
    }
    host.AppendOutput(GBK("导出SDK： '") + shown + GBK("'  成功\r\n"));
    return SdkExport::Done;
}

void CompileToFile(BuildHost& host) {
    if (host.EditorText().empty())
        return;
    host.AppendOutput(GBK("正在保存文件....\r\n"));
    FileDialogRequest request;
    request.kind = 1;
    request.title = GBK("编译：");
    request.filter = GBK("PHP工程（*.php）|*.php");
    // The dialog is shared with the projects, whose extension would otherwise
    // be added to a name typed without one.
    request.defaultExtension = "php";
    Text file;
    if (!host.ShowFileDialog(request, file) || file.empty()) {
        host.AppendOutput(GBK("取消编译文件....\r\n"));
        return;
    }
    host.AppendOutput(GBK("正在连接静态库请稍候\r\n"));
    host.AppendOutput(GBK("正在编译文档使用的命令....\r\n"));
    // Read after the dialog has closed, so the text translated is the one in the editor at that
    // moment.
    const std::string text = host.EditorText();
    // Starts after the dialog, so the user's choosing is not counted; the time shown covers
    // translation, SDK export and writing.
    const std::int64_t start = host.TickCount();
    // Read once, so that the translation and the bytes of the file agree on the encoding.
    const OutputEncoding encoding = host.Encoding();
    const PhpTranslation translation = TranslateToPhp(text, encoding);
    host.AppendOutput(GBK("正在导出所用到的SDK文件\r\n"));
    if (!ExportAll(host, translation.sdkFolders, FolderOfPath(file) + "SDK/"))
        return;
    if (!WritePhpFile(host, file, translation.php, encoding))
        return;
    host.AppendOutput(Seconds(start, host.TickCount()));
    host.AppendOutput(GBK("编译文件成功...文件：.") + file + "\r\n");
}

void DebugRun(BuildHost& host) {
    Text site;
    Text domain;
    host.ReadSiteSettings(site, domain);
    // One or two closing slashes go. "/" is never the second byte of a
    // double-byte character, so the bytes are looked at one by one.
    if (!domain.empty() && domain.back() == '/') {
        domain.pop_back();
        if (!domain.empty() && domain.back() == '/')
            domain.pop_back();
    }
    if (site.empty() || domain.empty()) {
        host.OpenSiteSettings();
        return;
    }
    if (RtFindText(domain, "http") < 1)
        domain = "http://" + domain;
    const std::string text = host.EditorText();
    if (text.empty())
        return;
    if (!RtIsFolder(site)) {
        host.AppendOutput(GBK("调试运行失败...站点目录不存在：") + site + "\r\n");
        return;
    }
    host.AppendOutput(GBK("正在连接静态库请稍候\r\n"));
    host.AppendOutput(GBK("正在编译文档使用的命令....\r\n"));
    const std::int64_t start = host.TickCount();
    const OutputEncoding encoding = host.Encoding();
    const PhpTranslation translation = TranslateToPhp(text, encoding);
    host.AppendOutput(Seconds(start, host.TickCount()));
    host.AppendOutput(GBK("正在导出所用到的SDK文件\r\n"));
    if (!ExportAll(host, translation.sdkFolders, site + "/SDK/"))
        return;
    if (!WritePhpFile(host, site + "/demo.php", translation.php, encoding))
        return;
    DelayPumping(500, 0, [&host] { host.ProcessEvents(); });
    host.AppendOutput(GBK("正在调试文件  demo.php \r\n"));
    const Text address = domain + "/demo.php";
    host.OpenUrl(address, GBK("无法打开网址，请在浏览器中打开：") + address + "\r\n");
}
