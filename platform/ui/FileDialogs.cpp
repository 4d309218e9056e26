/*
 * Runs the open and save file dialogs for a FileDialog, asking again until the user cancels or
 * picks a usable path. AskUser takes its answer from a running test script, or shows a non-native
 * Qt dialog over the owner's form. The two Execute functions then add the default extension, check
 * the path, and warn with a message box before asking again. On success the chosen path is written
 * back to dialog.fileName.
 */
#include "platform/ui/FileDialogs.h"

#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Qt name filters from "description|pattern|...": "description (masks)".
QStringList NameFilters(const std::string& filter)
{
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Pieces are read as description/pattern pairs, so an odd trailing piece is dropped. For
    // example, "Text files|*.txt;*.log" becomes "Text files (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' ')).trimmed();
        // A description that already names its masks in brackets keeps them
        // once.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && description.endsWith(QLatin1Char(')'))) {
            const QString named = description.mid(open + 1, description.size() - open - 2).replace(QLatin1Char(';'), QLatin1Char(' '));
            // This strips the bracketed masks from the description when they match the pattern.
            // For example, "Text (*.txt)|*.txt" gives "Text (*.txt)" and not "Text (*.txt)
            // (*.txt)".
            if (named.simplified() == masks.simplified()) description = description.left(open).trimmed();
        }
        filters << description + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return filters;
}

QWidget* DialogParent(const Control* owner)
{
    // An owner on no form, or no owner at all, falls back to the active window.
    if (owner != nullptr)
        if (const Form* form = owner->ParentForm()) return form->Widget();
    return QApplication::activeWindow();
}

std::optional<std::string> AskUser(const FileDialog& d, bool save, const Control* owner)
{
    FileDialogRecord record{save, d.title, d.filter, d.defaultExt, d.initialDir, d.fileName};
    // A script's answer replaces the dialog entirely. The record carries every input the dialog
    // would have used.
    if (ScopedDialogScript* script = ScopedDialogScript::Current()) return script->TakeFile(record);
    const QString title = ToQString(d.title.empty() ? (save ? "Save As" : "Open") : d.title);
    QFileDialog dialog(DialogParent(owner), title, ToQString(d.initialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // ExecuteSaveDialog asks about overwriting only after the default extension is added, so the
    // question names the final path.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true); // asked below, as for every answer
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!d.filter.empty()) dialog.setNameFilters(NameFilters(d.filter));
    if (!d.defaultExt.empty()) dialog.setDefaultSuffix(ToQString(d.defaultExt));
    if (!d.fileName.empty()) dialog.selectFile(ToQString(d.fileName));
    // A rejected dialog or an empty selection both count as a cancel.
    if (RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return FromQString(dialog.selectedFiles().front());
}

std::string WithDefaultExtension(const std::string& path, const std::string& ext)
{
    if (ext.empty()) return path;
    const size_t slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last path component is checked for a dot. For example, with ext "txt",
    // "/tmp/a.b/notes" becomes "/tmp/a.b/notes.txt", and "notes.v2" is kept as it is.
    if (base.find('.') != std::string::npos) return path;
    return path + "." + ext;
}

// Read-only: nobody may write it, or this user may not.
bool ReadOnly(const std::string& path)
{
    struct stat st {};
    // A path that cannot be stat'ed, such as a missing file, is not read-only.
    if (stat(path.c_str(), &st) != 0) return false;
    // 0222 masks the write bits for owner, group and others. access() then checks write permission
    // for this process.
    return (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

std::string Caption(const FileDialog& d, bool save) { return d.title.empty() ? (save ? "Save As" : "Open") : d.title; }

} // namespace

bool ExecuteOpenDialog(FileDialog& dialog, const Control* owner)
{
    for (;;) {
        std::optional<std::string> picked = AskUser(dialog, false, owner);
        if (!picked) return false;
        std::string path = *picked;
        const QFileInfo as(ToQString(path));
        // The name as typed wins if it exists. For example, "Makefile" is kept, and a missing
        // "report" becomes "report.txt".
        if (!as.exists()) path = WithDefaultExtension(path, dialog.defaultExt);
        const QFileInfo info(ToQString(path));
        // A folder or a missing file warns the user and reopens the dialog.
        if (!info.exists() || info.isDir()) {
            MessageBox(path + "\nFile not found.\nCheck the file name and try again.", Caption(dialog, false),
                       MB_OK | MB_ICONWARNING, owner);
            continue;
        }
        dialog.fileName = path;
        return true;
    }
}

bool ExecuteSaveDialog(FileDialog& dialog, const Control* owner)
{
    for (;;) {
        std::optional<std::string> picked = AskUser(dialog, true, owner);
        if (!picked) return false;
        const std::string path = WithDefaultExtension(*picked, dialog.defaultExt);
        const QFileInfo info(ToQString(path));
        if (info.isDir()) {
            MessageBox(path + " is a folder.\nChoose a file name.", Caption(dialog, true), MB_OK | MB_ICONWARNING, owner);
            continue;
        }
        // An existing file is refused if read-only. Otherwise any answer but Yes reopens the
        // dialog.
        if (info.exists()) {
            if (ReadOnly(path)) {
                MessageBox(path + " is read-only.\nChoose another name.", Caption(dialog, true), MB_OK | MB_ICONWARNING,
                           owner);
                continue;
            }
            if (MessageBox(path + " already exists.\nDo you want to replace it?", Caption(dialog, true),
                           MB_YESNO | MB_ICONWARNING, owner) != IDYES)
                continue;
        }
        dialog.fileName = path;
        return true;
    }
}

} // namespace plat
