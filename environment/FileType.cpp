#include "FileType.h"

#include "GbkLiteral.h"
#include "Globals.h"
#include "MainWindow.h"
#include "Pictures.h"
#include "RtDialogs.h"
#include "RtFiles.h"
#include "RtQtText.h"
#include "Settings.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Written as the file name, passed to xdg-mime and compared with its answer. With a new name,
// registrations made under the old one would be neither recognised nor removed.
const QString kEntryName = QStringLiteral("zavide.desktop");

// A relative value is treated like an unset one, as the XDG rules ask. With the variable unset and
// the home folder /home/u, DataHome gives /home/u/.local/share.
QString XdgHome(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

QString DataHome() {
    return XdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
}

QString ConfigHome() {
    return XdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
}

// The user's data folder first, then the system's.
QStringList DataFolders() {
    // The order matters: TypeForExtension and EntryExec stop at the first folder that answers, so
    // the user's own files win.
    QStringList folders{DataHome()};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) {
        dirs = QStringLiteral("/usr/local/share/:/usr/share/");
    }
    for (const QString& d : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(d)) {
            // Takes off a closing slash, so "/usr/share/" becomes "/usr/share" and callers can
            // append "/mime/..." directly.
            folders << QDir::cleanPath(d);
        }
    }
    return folders;
}

Text Path(const QString& path) {
    return RtFromQString(path);
}

QString MimeTypeOf(const QString& extension) {
    return QStringLiteral("application/x-") + extension.toLower();
}

// Uses the part after the slash: application/x-zav gives mime/packages/zavide-x-zav.xml. Removal
// finds the file by this same rule, not by a stored name.
QString PackageFile(const QString& type) {
    return DataHome() + QStringLiteral("/mime/packages/zavide-") + type.section(QLatin1Char('/'), 1) +
           QStringLiteral(".xml");
}

QString EntryFile() {
    return DataHome() + QStringLiteral("/applications/") + kEntryName;
}

// Icon themes have no slash in a name, so application/x-zav becomes application-x-zav. The
// package, the desktop entry and the icon file must all agree on it.
QString IconName(const QString& type) {
    return QString(type).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString IconFile(const QString& type) {
    return DataHome() + QStringLiteral("/icons/hicolor/48x48/mimetypes/") + IconName(type) +
           QStringLiteral(".png");
}

// Runs a tool by argument vector (no shell). False when it is not installed,
// does not finish in time or fails; out receives its standard output.
bool RunTool(const QString& program, const QStringList& arguments, QString* out = nullptr) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // A tool that tries to read input gets end of file at once instead of holding up the waiting
    // interface.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    // Also false when the process could not be started. After a timeout of 30 seconds the tool is
    // killed and given one second to end, so that the QProcess is not destroyed while it still
    // runs.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // Filled before the exit status is judged, so out may hold text although the result is false;
    // callers have to test the result first.
    if (out) {
        *out = QString::fromUtf8(process.readAllStandardOutput());
    }
    // The exit code means something only after a normal exit, hence both tests.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The folder is created first because on a fresh account it may not exist. A failure there is not
// reported by itself; it shows when the write fails. Empty content gives a file of size 0, which
// the project template relies on.
bool WriteUtf8(const QString& path, const QString& content) {
    RtCreateFolder(Path(QFileInfo(path).absolutePath()));
    const QByteArray bytes = content.toUtf8();
    return RtWriteFile(Path(path), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString ReadUtf8(const QString& path) {
    const Bytes bytes = RtReadFile(Path(path), size_t{1} << 20);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
}

// A file that is already gone counts as success, so a removal can be repeated or can finish one
// that was only half done.
bool DeleteIfPresent(const QString& path) {
    const Text p = Path(path);
    return !RtFileExists(p) || RtDeleteFile(p);
}

QString MimePackage(const QString& type, const QString& extension, const QString& description,
                    bool withIcon) {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(type);
    if (!description.isEmpty()) {
        // Each placeholder is filled in its own piece of text, so a "%1" inside a description is
        // not replaced by a later value. The entities that toHtmlEscaped produces are known to XML
        // as well.
        xml += QStringLiteral("    <comment>%1</comment>\n").arg(description.toHtmlEscaped());
    }
    if (withIcon) {
        xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(IconName(type));
    }
    xml += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(extension.toHtmlEscaped());
    xml += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return xml;
}

QString DesktopEntry(std::string_view programPath, const QStringList& types, const QString& description,
                     const QString& icon) {
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\n");
    entry += QStringLiteral("Name=") + RtQString(ProductTitle()) + QLatin1Char('\n');
    if (!description.isEmpty()) {
        entry += QStringLiteral("Comment=") + description + QLatin1Char('\n');
    }
    entry += QStringLiteral("Exec=") + RtQString(DesktopExecLine(programPath)) + QLatin1Char('\n');
    if (!icon.isEmpty()) {
        entry += QStringLiteral("Icon=") + icon + QLatin1Char('\n');
    }
    entry += QStringLiteral("StartupWMClass=") + QLatin1String(kMainWindowClassName) + QLatin1Char('\n');
    entry += QStringLiteral("Terminal=false\nCategories=Development;\nMimeType=") +
             types.join(QLatin1Char(';')) + QStringLiteral(";\n");
    return entry;
}

// The string escapes of a desktop entry value undone.
QString UnescapeEntryValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Both characters are consumed together. Two backslashes followed by "s" therefore give
        // one backslash and a plain "s", not a backslash and a blank. For an unknown escape only
        // the backslash is dropped.
        const QChar n = value[++i];
        out += n == QLatin1Char('s')   ? QChar(' ')
               : n == QLatin1Char('n') ? QChar('\n')
               : n == QLatin1Char('t') ? QChar('\t')
               : n == QLatin1Char('r') ? QChar('\r')
                                       : n;
    }
    return out;
}

// The type whose glob "*.<extension>" weighs most in the mime databases (the
// user's first); "" when none has it.
QString TypeForExtension(const QString& extension) {
    const QString glob = QStringLiteral("*.") + extension;
    QString best;
    // Below the lowest weight, so that a line of weight 0 can still win.
    int bestWeight = -1;
    for (const QString& folder : DataFolders()) {
        const QStringList lines = ReadUtf8(folder + QStringLiteral("/mime/globs2")).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1Char('#'))) {
                continue;
            }
            // The fields are weight, type, glob and optional flags, as in
            // "50:application/x-zav:*.zav". Shorter lines are skipped, including the empty one
            // after the last line break.
            const QStringList f = line.split(QLatin1Char(':'));
            if (f.size() < 3) {
                continue;
            }
            // Case counts only when the flags hold "cs"; otherwise "*.ZAV" and "*.zav" match.
            const bool caseSensitive =
                f.size() > 3 && f[3].split(QLatin1Char(',')).contains(QStringLiteral("cs"));
            if (f[2].compare(glob, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0) {
                continue;
            }
            const int weight = f[0].toInt();
            // Strictly greater, so of several lines with the same weight the first one stays.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = f[1];
            }
        }
        if (!best.isEmpty()) {
            return best;  // the user's database overrides the system's
        }
    }
    return best;
}

// The desktop entry the desktop opens files of the type with ("" for none).
QString DefaultEntry(const QString& type) {
    QString out;
    // The empty type is tested first, so no tool is started when the extension is unknown.
    if (type.isEmpty() || !RunTool(QStringLiteral("xdg-mime"),
                                   {QStringLiteral("query"), QStringLiteral("default"), type}, &out)) {
        return QString();
    }
    return out.trimmed();
}

// The Exec value of the named desktop entry, found as the desktop finds it.
QString EntryExec(const QString& entryName) {
    // The name is appended to a folder path, so one with a slash could point outside the
    // applications folder.
    if (entryName.isEmpty() || entryName.contains(QLatin1Char('/'))) {
        return QString();
    }
    for (const QString& folder : DataFolders()) {
        const QString file = folder + QStringLiteral("/applications/") + entryName;
        if (!RtFileExists(Path(file))) {
            continue;
        }
        bool inMainGroup = false;
        for (const QString& raw : ReadUtf8(file).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1Char('['))) {
                // Other groups, such as the actions of an entry, may have an Exec line of their
                // own that must not be taken for the main one.
                inMainGroup = line == QStringLiteral("[Desktop Entry]");
            } else if (inMainGroup &&
                       line.section(QLatin1Char('='), 0, 0).trimmed() == QStringLiteral("Exec")) {
                // Takes everything after the first "=", so a command that contains "=" itself
                // stays whole.
                return UnescapeEntryValue(line.section(QLatin1Char('='), 1).trimmed());
            }
        }
        // The first folder that has the entry decides, even if it names no command; an entry of
        // the same name further on is hidden by it.
        return QString();
    }
    return QString();
}

// Takes our desktop entry out of the type's lines of a mimeapps.list; the
// other applications named there stay. False when the file could not be written.
bool DropDefaultLine(const QString& file, const QString& type) {
    if (!RtFileExists(Path(file))) {
        return true;
    }
    QStringList lines = ReadUtf8(file).split(QLatin1Char('\n'));
    bool changed = false;
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QStringLiteral("[Default Applications]") ||
                      line == QStringLiteral("[Added Associations]");
            continue;
        }
        if (!inGroup || line.section(QLatin1Char('='), 0, 0).trimmed() != type) {
            continue;
        }
        QStringList apps = line.section(QLatin1Char('='), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // A line that does not name our entry is left exactly as it was.
        if (apps.removeAll(kEntryName) == 0) {
            continue;
        }
        changed = true;
        if (apps.isEmpty()) {
            // The next line moves into the freed place, so the index steps back to keep the loop
            // from skipping it.
            lines.removeAt(i--);
        } else {
            // "application/x-zav=zavide.desktop;other.desktop;" becomes
            // "application/x-zav=other.desktop;".
            lines[i] = type + QLatin1Char('=') + apps.join(QLatin1Char(';')) + QLatin1Char(';');
        }
    }
    // Without a change the file is not rewritten. Splitting and joining at the same character
    // keeps the line break at the end.
    return !changed || WriteUtf8(file, lines.join(QLatin1Char('\n')));
}

void RefreshDatabases() {
    // update-mime-database needs the packages folder, which may be missing when something is
    // removed that was never registered.
    RtCreateFolder(Path(DataHome() + QStringLiteral("/mime/packages")));
    RunTool(QStringLiteral("update-mime-database"), {DataHome() + QStringLiteral("/mime")});
    RunTool(QStringLiteral("update-desktop-database"), {DataHome() + QStringLiteral("/applications")});
}

// The user's templates folder; "" when the user has none (xdg-user-dir then
// names the home folder itself) or the tool is missing.
QString TemplatesFolder() {
    QString out;
    if (!RunTool(QStringLiteral("xdg-user-dir"), {QStringLiteral("TEMPLATES")}, &out)) {
        return QString();
    }
    // Both paths are cleaned before they are compared, otherwise a closing slash would make the
    // home folder look like a templates folder.
    const QString folder = QDir::cleanPath(out.trimmed());
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder == QDir::cleanPath(QDir::homePath())) {
        return QString();
    }
    return folder;
}

QString ProjectTemplateFile() {
    const QString folder = TemplatesFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + RtQString(GBK("新建zav工程")) + ".zav";
}

// The "New" entry: an empty project file in the templates folder. True when
// it is there (or the user has no templates folder).
bool WriteProjectTemplate() {
    const QString file = ProjectTemplateFile();
    // An existing file is kept whatever it contains, so a template the user has filled in is never
    // overwritten.
    if (file.isEmpty() || RtFileExists(Path(file))) {
        return true;
    }
    return WriteUtf8(file, QString());
}

// Removes the template while it is still the empty file we wrote.
bool RemoveProjectTemplate() {
    const QString file = ProjectTemplateFile();
    // Any other size counts as done: a template the user has filled in stays and does not make the
    // removal fail.
    if (file.isEmpty() || RtFileSize(Path(file)) != 0) {
        return true;
    }
    return RtDeleteFile(Path(file));
}

Text ProgramPath() {
    return RtGetProgramFolder() + "/" + RtGetProgramFileName();
}

void Tell(std::string_view text) {
    RtMessageBox(text, 64, {}, MainWindowForm());
}

}  // namespace

// Escapes twice, first for the quoted argument and then for the entry's string value. The path
// /opt/a$b is first quoted as "/opt/a\$b" and then stored as "/opt/a\\$b". A percent sign is
// doubled because a single one starts a field code.
Text DesktopExecLine(std::string_view programPath) {
    const QString path = RtQString(programPath);
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
    }
    // %f stands outside the quotes, since a field code is not to be used inside a quoted argument.
    quoted += QStringLiteral("\" %f");
    QString value;
    for (const QChar c : quoted) {
        value += c == QLatin1Char('\\')   ? QStringLiteral("\\\\")
                 : c == QLatin1Char('\n') ? QStringLiteral("\\n")
                 : c == QLatin1Char('\t') ? QStringLiteral("\\t")
                 : c == QLatin1Char('\r') ? QStringLiteral("\\r")
                                          : QString(c);
    }
    return RtFromQString(value);
}

bool RegisterFileType(std::string_view programPath, std::string_view extensions, std::string_view icon,
                      std::string_view description, std::string_view typeKey) {
    (void)typeKey;  // the templates folder's file is named by the caller
    QStringList exts;
    for (const Text& e : RtSplitText(extensions, "|")) {
        const QString ext = RtQString(e).trimmed();
        // The extension becomes part of file names, so blank pieces and pieces with a slash are
        // dropped without an error.
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('/'))) {
            exts << ext;
        }
    }
    QStringList types;
    for (const QString& e : exts) {
        types << MimeTypeOf(e);
    }
    bool done = true;
    if (RtTrim(programPath).empty()) {
        for (const QString& type : types) {
            // The call stands before "&& done" here and below, so a failure is remembered but the
            // remaining steps still run.
            done = DeleteIfPresent(PackageFile(type)) && done;
            done = DeleteIfPresent(IconFile(type)) && done;
            done = DropDefaultLine(ConfigHome() + QStringLiteral("/mimeapps.list"), type) && done;
            done = DropDefaultLine(DataHome() + QStringLiteral("/applications/mimeapps.list"), type) && done;
        }
        done = DeleteIfPresent(EntryFile()) && done;
        RefreshDatabases();
        for (const QString& type : types) {
            // Asked after the refresh, so the answer reflects the removal. Nothing needs to run
            // any more, so this test may stop early. If xdg-mime is missing the answer is "",
            // which counts as removed.
            done = done && DefaultEntry(type) != kEntryName;
        }
        return done;
    }
    const QString comment = RtQString(description);
    const bool withIcon = !icon.empty() && RtFileExists(icon);
    for (qsizetype i = 0; i < exts.size(); ++i) {
        done = WriteUtf8(PackageFile(types[i]), MimePackage(types[i], exts[i], comment, withIcon)) && done;
        if (withIcon) {
            RtCreateFolder(Path(QFileInfo(IconFile(types[i])).absolutePath()));
            done = RtCopyFile(icon, Path(IconFile(types[i]))) && done;
        }
    }
    // The entry has one icon for all its types; it borrows that of the first.
    const QString entryIcon = withIcon && !types.isEmpty() ? IconName(types[0]) : QString();
    done = WriteUtf8(EntryFile(), DesktopEntry(programPath, types, comment, entryIcon)) && done;
    RefreshDatabases();
    for (const QString& type : types) {
        // Comes after the refresh, when the desktop knows the type and the entry. Its result is
        // not part of the return value, which tells only about the files.
        RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("default"), kEntryName, type});
    }
    return done;
}

Text QueryOpenCommand(std::string_view extension) {
    QString ext = RtQString(extension);
    ext.remove(QLatin1Char('*'));
    ext.remove(QLatin1Char('.'));
    if (ext.isEmpty()) {
        return Text();
    }
    return RtFromQString(EntryExec(DefaultEntry(TypeForExtension(ext))));
}

void ToggleFileAssociation() {
    // Both must hold: our entry is the default and its command can be read. If the default still
    // names an entry whose file is gone, the type is registered again rather than removed.
    const bool registered = !QueryOpenCommand("zav").empty() &&
                            DefaultEntry(TypeForExtension(QStringLiteral("zav"))) == kEntryName;
    if (!registered) {
        const Text icon = ProjectIconFile();
        RtCreateFolder(icon.substr(0, icon.rfind('/')));
        RtWriteFile(icon, ProjectIconPng());  // a failure only leaves the type without its picture
        const bool done =
            RegisterFileType(ProgramPath(), "zav", icon, GBK("ZAV工程文档"), GBK("新建zav工程"));
        // The template is written before done is looked at, so it is made even if the registration
        // failed in part. The message appears only when both succeeded.
        if (WriteProjectTemplate() && done) {
            Tell(GBK("文件关联成功！"));
        }
        return;
    }
    // The blank program path selects the removal branch.
    const bool removed = RegisterFileType("", "zav");
    if (RemoveProjectTemplate() && removed) {
        Tell(GBK("删除关联成功！"));
    }
}

// Unlike the menu command it reports nothing. The icon must already be written, otherwise the type
// is registered without a picture.
void RegisterProjectFileType(std::string_view iconFile) {
    RegisterFileType(ProgramPath(), "zav", iconFile, GBK("ZAV工程文档"), GBK("新建zav工程"));
    WriteProjectTemplate();
}
