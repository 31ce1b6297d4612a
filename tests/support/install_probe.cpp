// install_probe ARCHIVE FOLDER STEP: installs the archive file into the
// folder and is killed at the install's change numbered STEP, as a program
// is that the user or the system ends in the middle. Exit code 0 when the
// install ran to its end first, 1 when it was refused.
#include "RtFiles.h"
#include "RtZip.h"

#include <csignal>
#include <cstdlib>

namespace {

int gKillAt = 0;

bool KillAtStep() {
    static int step = 0;
    if (++step == gKillAt)
        std::raise(SIGKILL);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    gKillAt = std::atoi(argv[3]);
    RtZipSetStepHook(KillAtStep);
    RtZipLimits limits;
    limits.allowedTopFolders = {"zav", "zav_l"};
    return RtZipInstall(RtReadFile(argv[1]), argv[2], limits) == RtZipRefusal::None ? 0 : 1;
}
