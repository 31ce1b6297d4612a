// The project file type: its registration with the user's desktop and its
// removal.
//
// The registration is the user's freedesktop one (no rights beyond the
// user's own): a shared-mime-info package for application/x-<extension>
// with the glob *.<extension> and the description, the desktop entry
// zavide.desktop that opens such files with the program (Exec: the program's
// path quoted by the desktop-entry rules, then %f), the icon in the hicolor
// theme under the type's icon name, and the program as the type's default
// application. An empty project file in the user's templates folder stands
// for the "New" menu entry. The desktop's databases are refreshed with
// update-mime-database, update-desktop-database and xdg-mime, run by
// argument vector; a missing tool is skipped. Every path follows the XDG
// base-directory variables ($XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_DATA_DIRS).
//
// A removal takes away only what a registration of this program wrote: its
// package, its desktop entry, its icon, its default-application line and an
// untouched (empty) template file; another program's registration of the
// extension stays.
//
// User-interface thread only (the tools run while it waits).
#pragma once

#include "RtText.h"

// Registers the extensions (several joined by "|", each without its dot) for
// the program, or removes their registration when the program path is blank.
// icon: a PNG file; description: the type's comment; typeKey: the template's
// file name (without extension). True when every file was written, or, for a
// removal, when nothing of this program's registration remains.
bool RegisterFileType(std::string_view programPath, std::string_view extensions, std::string_view icon = {},
                      std::string_view description = {}, std::string_view typeKey = {});
// The command line (the Exec value) of the application the desktop opens
// files of the extension with; "" when there is none. "*.zav", ".zav" and
// "zav" are the same.
Text QueryOpenCommand(std::string_view extension);
// The handler of "取消/关联文件(&F)": removes the registration when it is the
// one in effect, otherwise registers.
void ToggleFileAssociation();
// The first run's registration of the project file type, with the project
// icon written to iconFile.
void RegisterProjectFileType(std::string_view iconFile);

// The Exec value of a desktop entry that runs the program with one file: the
// path quoted for the command line, then %f, escaped as a desktop-entry string.
Text DesktopExecLine(std::string_view programPath);
