// RtRestartAtExit: the program starts again by its absolute path after its
// normal end, and only then.
#include "RtProcess.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// Runs a probe program as a child process and learns from a marker file whether it started again
// after its end. RunProbe waits for the first run and gives its exit code; WaitForMarker then
// polls the file, because the second run is not the process that was spawned here. The later tests
// call the restart functions in the test process itself.
extern char** environ;
namespace fs = std::filesystem;

namespace {

int RunProbe(const std::string& mode, const std::string& marker) {
    std::string program = ZAV_RESTART_PROBE;
    // argv takes pointers to writable characters, so the const arguments are copied first.
    std::string m = mode;
    std::string k = marker;
    char* argv[] = {program.data(), m.data(), k.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
        waitpid(pid, &status, 0) != pid)
        return -1;
    // An end by a signal has no exit code and gives -1, like a failed spawn or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits (bounded) for the restarted probe to write its marker.
std::string WaitForMarker(const fs::path& marker, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(marker);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that is missing or still empty reads as an empty text, so the loop tries again.
        if (!text.empty())
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

fs::path Marker(const char* name) {
    // The process id keeps test programs that run at the same time apart, and a marker left under
    // the same name is removed so that it can't pass for a restart.
    const fs::path path = fs::temp_directory_path() / ("restart_" + std::to_string(getpid()) + "_" + name);
    fs::remove(path);
    return path;
}

TEST(Restart, StartsAgainAfterNormalEnd) {
    const fs::path marker = Marker("again");
    ASSERT_EQ(RunProbe("first", marker), 0);
    EXPECT_EQ(WaitForMarker(marker, std::chrono::seconds(20)), "started again with second");
    fs::remove(marker);
}

TEST(Restart, StartsAgainAfterRtEndProgram) {
    const fs::path marker = Marker("end");
    ASSERT_EQ(RunProbe("end", marker), 0);
    EXPECT_EQ(WaitForMarker(marker, std::chrono::seconds(20)), "started again with second");
    fs::remove(marker);
}

TEST(Restart, CancelledRestartStartsNothing) {
    const fs::path marker = Marker("cancelled");
    ASSERT_EQ(RunProbe("cancel", marker), 0);
    // The probe ran to its end; a restart would have been forked by then.
    EXPECT_EQ(WaitForMarker(marker, std::chrono::seconds(1)), "");
}

TEST(Restart, RefusesRelativeOrMissingPrograms) {
    EXPECT_FALSE(RtRestartAtExit("zavide"));
    EXPECT_FALSE(RtRestartAtExit("./zavide"));
    EXPECT_FALSE(RtRestartAtExit("/nonexistent/zavide"));
    EXPECT_FALSE(RtRestartAtExit("/tmp"));
    EXPECT_EQ(RtPendingRestart(), "");
    ASSERT_TRUE(RtRestartAtExit("/bin/true"));
    EXPECT_EQ(RtPendingRestart(), "/bin/true");
    // Without this the request would stay pending and /bin/true would start when the test program
    // ends.
    RtCancelRestart();
    EXPECT_EQ(RtPendingRestart(), "");
}

TEST(ShortPath, IsThePathItself) {
    EXPECT_EQ(ShortPathOf("/opt/zav/zavide"), "/opt/zav/zavide");
    EXPECT_EQ(ShortPathOf(""), "");
}

}  // namespace
