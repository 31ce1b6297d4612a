// The build commands: "编译" translates the main editor's code into a PHP file
// that the user chooses, "调试运行" into demo.php of the local site folder and
// opens it in the browser. Both copy every SDK folder the code uses into an
// "SDK" folder beside the output and report each step as a line in the output
// pane. A failed folder creation, SDK copy or file write ends the command with
// a line that names the path; a missing SDK also shows a message box.
//
// Thread rules: the commands run on the user-interface thread and reach the
// environment only through their BuildHost. DelayPumping handles window
// messages while it waits, so other handlers (another build among them) may
// run inside a debug run; the commands share no state between runs. The
// helpers are pure or touch only the file system, from any thread.
#pragma once

#include "BuildHost.h"
#include "RtText.h"

#include <functional>
#include <string_view>
#include <vector>

void CompileToFile(BuildHost& host);
void DebugRun(BuildHost& host);

// Removes every element equal to an earlier one (exact comparison), keeping
// the first occurrences in order; the new count.
int DedupTexts(TextArray& texts);
int DedupTexts(std::vector<int>& integers);
// The 1-based index of the first element equal to value; -1 when none.
int FindInt(const std::vector<int>& integers, int value);

// The path up to and including its last "/"; "" when it has none.
Text FolderOfPath(std::string_view path);
// True when the path names an existing folder.
bool IsDirectory(std::string_view path);
// Copies the folder source with its files and sub-folders to destination,
// creating it and overwriting files of the same name. False when source is
// no folder, when destination lies inside source, or when anything could not
// be copied (what was copied stays).
bool CopyFolderTo(std::string_view source, std::string_view destination);

// Waits amount units (0 milliseconds, 1 seconds, 2 minutes, 3 hours), calling
// pump whenever it may have messages to handle; true when the time has
// passed. False at once for an unknown unit.
bool DelayPumping(long long amount, int unit, const std::function<void()>& pump);

// The bytes of a PHP file, without any terminator: the GBK text with the
// settings that make PHP serve it as GBK (GbkPage.h), or its UTF-8 form.
Bytes PhpFileBytes(std::string_view php, OutputEncoding encoding);

// Copies the SDK folder into exportFolder under its last path component,
// creating exportFolder first, and appends the line of the result. Missing:
// the folder does not exist (or leaves the SDK folder through ".."); the
// message box has been shown. Failed: exportFolder or the copy could not be
// made.
enum class SdkExport { Done, Missing, Failed };
SdkExport ExportSdk(BuildHost& host, std::string_view sdkFolder, std::string_view exportFolder);
