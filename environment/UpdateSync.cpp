#include "UpdateSync.h"

#include "Cookies.h"
#include "DataSignature.h"
#include "GbkLiteral.h"
#include "HttpRequest.h"
#include "RtCodeSet.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtProgram.h"
#include "RtTextCut.h"
#include "SiteSettings.h"
#include "TextUtil.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

constexpr int kInformation = 0x40;
constexpr int kWarning = 0x30;
constexpr int kYesNo = 4;
constexpr int kOutputPage = 1;
// A signature file holds the 64 bytes of the signature alone.
constexpr size_t kMaxSignatureBytes = kDataSignatureSize;
// The most bytes of a refused address that a message shows.
constexpr int kShownAddressBytes = 100;

std::atomic<bool> gSyncRunning{false};

void Message(const UpdateSyncHost& host, const Text& text, const Text& title, int flags = kInformation) {
    host.runOnUiThread([&] { host.messageBox(text, flags, title); });
}

const Text& NoSiteText() {
    return GBK("本版本未设置官方网站，不能联网检测版本或同步数据。");
}

// Shows the output page and reports a failed synchronisation there.
void ReportSyncFailure(const UpdateSyncHost& host, const Text& line) {
    host.runOnUiThread([&] {
        host.showBottomPage(kOutputPage);
        host.appendOutput(line);
    });
}

// The deadline of a download of at most maxBytes.
int DownloadSeconds(const UpdateSyncSettings& settings, size_t maxBytes) {
    const size_t perSecond = std::max<size_t>(settings.slowestBytesPerSecond, 1);
    const size_t extra = std::min<size_t>(maxBytes / perSecond, INT_MAX / 2);
    return std::max(settings.requestSeconds, 1) + static_cast<int>(extra);
}

// "https://" and the authority of the site's address, lower case; "" when
// the site is no plain https address.
Text SitePrefix(std::string_view siteUrl) {
    Text scheme;
    Text host;
    if (siteUrl.size() <= 8 || RtToLower(siteUrl.substr(0, 8)) != "https://" ||
        !HttpAddressParts(siteUrl, scheme, host) || scheme != "https")
        return {};
    const std::string_view authority = siteUrl.substr(8, siteUrl.find('/', 8) - 8);
    for (const char c : authority) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '@' || c == '\\' || c == '?' || c == '#' || c == '%')
            return {};
    }
    return "https://" + RtToLower(authority);
}

// An address as a message shows it: a long one cut, on a character
// boundary, with "..." after it.
Text ShownAddress(const Text& address) {
    if (RtTextLength(address) <= kShownAddressBytes)
        return address;
    return RtLeftTextWhole(address, kShownAddressBytes) + "...";
}

// Asks to save the project, then ends the program through its normal end;
// nothing ends when the user cancels. The restart, when asked for, is
// arranged only once the user has agreed to end. The end is asked for from
// the worker: it waits for the workers, this one included.
void EndProgramAfterSaving(const UpdateSyncHost& host, bool restart) {
    bool agreed = false;
    host.runOnUiThread([&] { agreed = host.promptSaveIfModified(); });
    if (!agreed)
        return;
    if (restart && !host.restartAtExit())
        return;
    host.endProgram(0);
}

}  // namespace

UpdateSyncSettings UpdateSyncSettings::FromBuild() {
    UpdateSyncSettings settings;
    settings.siteUrl = SiteUrl();
    settings.publicKeyHex = SiteDataPublicKey();
    settings.programFolder = RtGetProgramFolder();
    settings.isOnline = IsOnline;
    settings.limits.allowedTopFolders = {"zav", "zav_l"};
    return settings;
}

VersionInfo ReadVersionFile(std::string_view text) {
    return {TextBetween(text, GBK("最新版本="), "=="), TextBetween(text, GBK("下载地址="), "==")};
}

bool IsTrustedDownloadAddress(std::string_view address, std::string_view siteUrl) {
    // Compared as written, not as a parser reads it: parsers repair and
    // split addresses in different ways ("https:/host", "a\@host", a blank,
    // an encoded host), and the browser is one of them.
    const Text prefix = SitePrefix(siteUrl);
    if (prefix.empty() || address.size() <= prefix.size() ||
        RtToLower(address.substr(0, prefix.size())) != prefix || address[prefix.size()] != '/')
        return false;
    const std::optional<std::string> characters = RtGbkToUtf8Strict(address);
    if (!characters)
        return false;
    return std::none_of(characters->begin(), characters->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '\\';
    });
}

void UpdateCheck(const UpdateSyncHost& host, const UpdateSyncSettings& settings) {
    if (settings.siteUrl.empty()) {
        Message(host, NoSiteText(), GBK("提示"));
        return;
    }
    if (!settings.isOnline()) {
        Message(host, GBK("当前没有网络！"), GBK("无新版本"));
        return;
    }
    HttpRequestArgs request;
    request.maxBytes = kVersionFileMaxBytes;
    request.deadlineSeconds = DownloadSeconds(settings, kVersionFileMaxBytes);
    const VersionInfo info = ReadVersionFile(HttpRequest(settings.siteUrl + "/zavsoft/bb.txt", request));
    if (RtEndRequested())
        return;
    if (info.latest.empty()) {
        Message(host, GBK("未检测到官方的最新版本！"), GBK("提示"));
        return;
    }
    if (info.latest == settings.version) {
        Message(host, GBK("当前已是最新版本！"), GBK("无新版本"));
        return;
    }
    Message(host, GBK("检测到新版本请立即更新"), GBK("有新版本"));
    bool opened = false;
    if (IsTrustedDownloadAddress(info.downloadAddress, settings.siteUrl))
        host.runOnUiThread([&] { opened = host.openUrl(info.downloadAddress); });
    if (!opened) {
        Message(host, GBK("下载地址不是官方网站的安全地址，未打开：") + ShownAddress(info.downloadAddress),
                GBK("有新版本"), kWarning);
        return;
    }
    EndProgramAfterSaving(host, false);
}

void DataSync(const UpdateSyncHost& host, const UpdateSyncSettings& settings) {
    if (gSyncRunning.exchange(true))
        return;
    struct Done {
        ~Done() { gSyncRunning = false; }
    } done;
    if (settings.siteUrl.empty()) {
        Message(host, NoSiteText(), GBK("提示"));
        return;
    }
    const Bytes publicKey = DataKeyFromHex(settings.publicKeyHex);
    if (publicKey.empty()) {
        Message(host, GBK("本版本未设置官方数据的公钥，不能同步数据。"), GBK("提示"));
        return;
    }
    // A program that is ending installs nothing and shows nothing: its window
    // may be gone, and a restart would start what the user just closed.
    const Bytes archive = RtHttpGet(settings.siteUrl + "/zavsoft/data.zip", settings.limits.maxTotalBytes,
                                    DownloadSeconds(settings, settings.limits.maxTotalBytes));
    if (RtEndRequested())
        return;
    if (archive.empty()) {
        ReportSyncFailure(host, GBK("官方数据包未上传同步失败！\r\n"));
        return;
    }
    const Bytes signature = RtHttpGet(settings.siteUrl + "/zavsoft/data.zip.sig", kMaxSignatureBytes,
                                      DownloadSeconds(settings, kMaxSignatureBytes));
    if (RtEndRequested())
        return;
    if (!VerifyDataSignature(archive, signature, publicKey)) {
        ReportSyncFailure(host, GBK("官方数据包签名无效，同步失败！\r\n"));
        return;
    }
    if (RtZipInstall(archive, settings.programFolder, settings.limits) != RtZipRefusal::None) {
        ReportSyncFailure(host, GBK("官方数据包无法安全解压，同步失败！\r\n"));
        return;
    }
    host.runOnUiThread([&] { host.appendOutput(GBK("同步数据完成！\r\n")); });
    int answer = 0;
    host.runOnUiThread([&] { answer = host.messageBox(GBK("同步完成！是否重启软件"), kYesNo, {}); });
    if (answer == kRtIdYes)
        EndProgramAfterSaving(host, true);
}
