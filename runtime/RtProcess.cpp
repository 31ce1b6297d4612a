/*
 * Holds one pending restart and carries it out from an exit routine by fork and exec.
 * RtRestartAtExit replaces the arrangement and RtCancelRestart empties it, while the routine stays
 * registered; an empty argument list therefore means that nothing is to start.
 */
#include "RtProcess.h"

#include "RtCodeSet.h"
#include "RtProgram.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex gMutex;
std::vector<std::string> gArguments;  // UTF-8; the first is the program's path
Text gPath;                           // GBK, for RtPendingRestart
bool gRegistered = false;

void StartAgain() {
    std::vector<std::string> arguments;
    {
        std::lock_guard lock(gMutex);
        arguments.swap(gArguments);
    }
    if (arguments.empty())
        return;
    // Built before the fork, since the child of a threaded process should not allocate memory. The
    // pointers lead into arguments, which must not change until execv.
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        syscall(SYS_close_range, 3u, ~0u, 0u);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(127);
    }
}

}  // namespace

bool RtRestartAtExit(std::string_view programPath, const TextArray& arguments) {
    const std::string path = RtGbkToUtf8Text(programPath);
    struct stat st;
    if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(path.c_str(), X_OK) != 0)
        return false;
    std::lock_guard lock(gMutex);
    gArguments.assign(1, path);
    for (const Text& a : arguments) gArguments.push_back(RtGbkToUtf8Text(a));
    gPath = Text(programPath);
    if (!gRegistered) {
        gRegistered = true;
        RtRegisterExitRoutine(StartAgain);
    }
    return true;
}

void RtCancelRestart() {
    std::lock_guard lock(gMutex);
    gArguments.clear();
    gPath.clear();
}

Text RtPendingRestart() {
    std::lock_guard lock(gMutex);
    return gArguments.empty() ? Text() : gPath;
}

Text ShortPathOf(std::string_view path) {
    return Text(path);
}
