// The program's life: worker threads, work handed to the user-interface
// thread, the end of the program with its exit routines, the command line,
// the tick count, the clipboard and the opening of web addresses.
//
// Thread rules: RtStartThread, RtRunOnUiThread, RtEndProgram, RtEndRequested,
// RtTickCount and RtGetCommandLine may be called from any thread. The
// clipboard and the exit-routine run belong to the user-interface thread (the
// thread of the QApplication).
//
// The end: RtEndProgram asks the user-interface thread to end the program.
// There the workers are told to stop (RtEndRequested answers true) and waited
// for, while work they hand to the user-interface thread is still carried
// out; then the exit routines run, once, and the process ends with the code.
// When the main window closes and the message loop returns, the program's
// main calls RtRunExitRoutines itself. A test hook replaces the process end.
#pragma once

#include "RtText.h"

#include <cstdint>
#include <functional>

// Starts fn on a new thread of its own; the thread ends when fn returns.
void RtStartThread(std::function<void()> fn);
// Number of workers started by RtStartThread that have not returned yet.
int RtRunningThreads();

// True on the thread of the application object (or when there is none).
bool RtIsUiThread();
// Runs fn on the user-interface thread: at once when called there; otherwise
// queued, and with wait the caller blocks until fn has run. Without an
// application object fn runs on the calling thread.
void RtRunOnUiThread(std::function<void()> fn, bool wait);

// Ends the program with the exit code, from any thread (see above).
void RtEndProgram(int exitCode = 0);
// True once the program is ending: a worker checks it and stops early.
bool RtEndRequested();

// Registers a routine for the end of the program. The routines run once, in
// the order of registration, at the first RtRunExitRoutines (every end of the
// program calls it), after every worker has returned.
void RtRegisterExitRoutine(std::function<void()> fn);
void RtRunExitRoutines();

// The arguments the program was started with (program name excluded), GBK.
// The program's main hands them over first; an argument that has no GBK form
// is kept with "?" for each character that has none.
void RtSetCommandLine(int argc, char** argv);
TextArray RtGetCommandLine();

// Milliseconds from a fixed moment (the machine's start), steady.
std::int64_t RtTickCount();

// The clipboard's text (GBK); "" when it holds none.
Text RtClipboardText();
void RtSetClipboardText(std::string_view text);

// Opens an http or https address in the user's default web browser; any
// other scheme (file:, a custom scheme, no scheme) is refused, because it
// would open or run something on this machine. The browser is handed the
// address as written (characters outside ASCII percent-encoded as UTF-8):
// one that is not a valid address as it stands, or that would reach the
// browser in another form (scheme and host letter case aside), is refused.
// False when refused or when no browser could be asked.
bool RtOpenUrl(std::string_view url);
// The same, and onFailed runs later on the user-interface thread when the
// browser could not be started after all (the opener, xdg-open, found no
// browser or failed). Not run when the answer is false.
bool RtOpenUrl(std::string_view url, std::function<void()> onFailed);

// Opens an existing folder in the user's file manager (as a file: address of
// the folder; nothing is run). False when the path names no folder.
bool RtOpenFolder(std::string_view folder);

// --- test hooks ---
// While on, RtOpenUrl records the addresses it would open (and answers true
// for the ones it accepts) instead of opening them.
void RtTestRecordUrls(bool on);
TextArray RtTestOpenedUrls();  // and clears the record
// The folders RtOpenFolder would have opened while recording; and clears them.
TextArray RtTestOpenedFolders();
// Replaces the process end of RtEndProgram: the hook gets the exit code on the
// user-interface thread (no exit routine runs; a test calls them itself).
// An empty hook restores the real end. RtTestResetProgram clears the end
// request and lets the exit routines run again.
void RtTestSetEndHook(std::function<void(int)> hook);
void RtTestResetProgram();
