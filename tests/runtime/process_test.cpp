// RtRestartAtExit: the program starts again by its absolute path after its
// normal end, and only then.
#include "RtProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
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

// Runs the probe to its end; output, when given, receives the read end of a
// pipe that is the probe's standard output.
int RunProbe(const std::string& mode, const std::string& marker, int* output = nullptr) {
    std::string program = ZAV_RESTART_PROBE;
    std::string m = mode;
    std::string k = marker;
    char* argv[] = {program.data(), m.data(), k.data(), nullptr};
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    }
    pid_t pid = 0;
    int status = 0;
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeEnds[1]);
        *output = pipeEnds[0];
    }
    if (!spawned || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the probe's standard output to its end and closes it. A restarted
// probe inherits that output (only descriptors from 3 up are closed for it),
// so the end comes only when no process started by the probe is left. False
// when the end does not come within the limit.
bool WaitForEndOfOutput(int output, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < end) {
        pollfd p{output, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[256];
            ended = read(output, buffer, sizeof buffer) <= 0;
        }
    }
    close(output);
    return ended;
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
    int output = -1;
    ASSERT_EQ(RunProbe("cancel", marker, &output), 0);
    // A restart would hold the probe's output until it had written the marker.
    ASSERT_TRUE(WaitForEndOfOutput(output, std::chrono::seconds(20)));
    EXPECT_FALSE(fs::exists(marker));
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
