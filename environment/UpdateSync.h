// The update check and the data synchronisation with the product's web site.
//
// UpdateCheck and DataSync are thread bodies: the menu handlers start each on
// a worker so that the window stays usable while the network is slow. They
// touch the window only through the host's operations, and every one of
// those runs on the user-interface thread (through host.runOnUiThread, which
// waits for it). At most one DataSync runs at a time; another one started
// meanwhile returns at once. UpdateCheck keeps no state. Once the program
// starts to end (RtEndRequested), both stop their download and return
// without installing, showing or asking anything.
//
// Limits: the version file may hold at most 64 KiB and the archive at most
// the zip limits' total; every request also has an overall deadline, so a
// site that keeps sending, or sends a byte now and then, ends the command
// with its failure message.
//
// Security: the site is https only and its certificate is verified; the data
// archive must carry a valid Ed25519 signature by the build's key before it
// is unpacked, and it is unpacked through a staging folder so that a refused
// archive changes nothing; the download address of a new version is opened
// only when IsTrustedDownloadAddress accepts it, and then exactly as written.
#pragma once

#include "RtText.h"
#include "RtZip.h"

#include <functional>

// The window operations the two commands use. Each runs on the user-interface
// thread when the command calls it, but endProgram and restartAtExit, which
// only ask and arrange and are called from the worker: the end waits for the
// workers, so asking for it from inside runOnUiThread would never return.
struct UpdateSyncHost {
    // Runs the function on the user-interface thread and waits for it.
    std::function<void(const std::function<void()>&)> runOnUiThread;
    std::function<void(const Text& text)> appendOutput;  // to the output pane 编辑框_输出
    std::function<void(int page)> showBottomPage;        // of 高级选择夹1; 1 is "输出"
    // RtMessageBox(text, flags, title): the button pressed.
    std::function<int(const Text& text, int flags, const Text& title)> messageBox;
    // PromptSaveIfModified: false when the user cancelled.
    std::function<bool()> promptSaveIfModified;
    std::function<void(int exitCode)> endProgram;  // RtEndProgram
    std::function<bool(const Text& url)> openUrl;  // RtOpenUrl: false when not opened
    // Arranges that the program starts again after its normal end
    // (RtRestartAtExit with the program's absolute path).
    std::function<bool()> restartAtExit;
};

// What the commands contact and trust; the defaults are the build's.
struct UpdateSyncSettings {
    Text siteUrl;          // "https://host[:port][/path]"; "" for none
    Text publicKeyHex;     // Ed25519, 64 hexadecimal digits
    Text programFolder;    // where the data archive is installed
    Text version = "2.0";  // the program's own version
    std::function<bool()> isOnline;
    RtZipLimits limits;  // allowed folders zav/ and zav_l/, 512 MiB, 20000 entries
    // The overall deadline of each request: requestSeconds, and a second
    // more for every slowestBytesPerSecond it may carry (a download at about
    // 4 Mbit/s); the archive may carry limits.maxTotalBytes.
    int requestSeconds = 60;
    size_t slowestBytesPerSecond = size_t{512} << 10;

    static UpdateSyncSettings FromBuild();
};

// The two values of a version file: "最新版本=" and "下载地址=", each up to the
// next "==" after its key; "" when missing.
struct VersionInfo {
    Text latest;
    Text downloadAddress;
};
VersionInfo ReadVersionFile(std::string_view text);

// The most bytes of a version file read from the site.
inline constexpr size_t kVersionFileMaxBytes = size_t{64} << 10;

// True when the address is written out as "https://", the site's host (and
// ":" and its port when the site names one; ASCII letter case aside), "/"
// and a path, with no blank, control character or backslash anywhere and as
// a valid GBK text. Nothing else can stand between "https://" and the first
// "/", so no user information, other port or encoded host can pass, and a
// browser reads the same host from it.
bool IsTrustedDownloadAddress(std::string_view address, std::string_view siteUrl);

void UpdateCheck(const UpdateSyncHost& host, const UpdateSyncSettings& settings);
void DataSync(const UpdateSyncHost& host, const UpdateSyncSettings& settings);
