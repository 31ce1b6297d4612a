// restart_probe first MARKER: asks to be started again, then ends through
//                             main running the exit routines.
// restart_probe end MARKER:   asks, then ends through RtEndProgram from a
//                             worker while the message loop runs.
// restart_probe cancel MARKER: asks, cancels, ends.
// restart_probe second MARKER: writes its arguments into MARKER.
#include "RtProcess.h"
#include "RtProgram.h"

#include <QCoreApplication>

#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "second") {
        std::ofstream(argv[2]) << "started again with " << argv[1];
        return 0;
    }
    if (!RtRestartAtExit(argv[0], {"second", argv[2]}))
        return 1;
    if (mode == "cancel")
        RtCancelRestart();
    if (mode == "end") {
        QCoreApplication app(argc, argv);
        RtStartThread([] { RtEndProgram(0); });
        return app.exec() == 0 ? 3 : 4;  // never reached: the end leaves the process
    }
    RtRunExitRoutines();
    return 0;
}
