/*
 * Every entry point first checks its static hook and, when one is set, returns the hook's result
 * without showing anything. Otherwise it builds the standard Qt dialog, runs it modally with exec
 * and turns a cancel into an empty result or std::nullopt. The hooks are process-wide
 * std::function objects, so one installed by a test stays in effect for every later call until
 * ResetHooks clears them all.
 */
#include "uiseam.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

// The hooks start out empty, so until one is assigned the real dialogs are shown.
UiSeam::QuestionHook UiSeam::questionHook;
UiSeam::MessageHook UiSeam::warnHook;
UiSeam::OpenHook UiSeam::openHook;
UiSeam::SaveHook UiSeam::saveHook;
UiSeam::PrintHook UiSeam::printHook;
UiSeam::FolderHook UiSeam::folderHook;
UiSeam::TextHook UiSeam::textHook;

QMessageBox::StandardButton UiSeam::Ask(QWidget* parent, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton)
{
    // The hook's answer is passed on unchanged, even when it is a button that is not in buttons.
    if (questionHook)
        return questionHook(parent, caption, text, buttons, defaultButton);
    QMessageBox box(QMessageBox::Question, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void UiSeam::Warn(QWidget* parent, const QString& caption, const QString& text)
{
    if (warnHook) {
        warnHook(parent, caption, text);
        return;
    }
    QMessageBox::warning(parent, caption, text);
}

QStringList UiSeam::OpenFiles(QWidget* parent, const OpenFileRequest& request)
{
    if (openHook)
        return openHook(parent, request);
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    // Both file modes accept only files that exist; multiple chooses between one file and several.
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString UiSeam::SaveFile(QWidget* parent, const SaveFileRequest& request)
{
    if (saveHook)
        return saveHook(parent, request);
    QFileDialog dialog(parent, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // AnyFile allows a name that does not exist yet. The default suffix is added when the typed
    // name has none: with "asf", typing "clip" gives "clip.asf".
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The empty check stops first() from being called on an empty selection.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool UiSeam::Print(QWidget* parent, QPrinter* printer)
{
    if (printHook)
        return printHook(parent, printer);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString UiSeam::ChooseFolder(QWidget* parent, const QString& caption, const QString& directory)
{
    if (folderHook)
        return folderHook(parent, caption, directory);
    QFileDialog dialog(parent, caption, directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

std::optional<QString> UiSeam::AskText(QWidget* parent, const QString& caption, const QString& label, const QString& text)
{
    if (textHook)
        return textHook(parent, caption, label, text);
    // ok becomes true only when the user accepts. A cancel therefore gives std::nullopt, while an
    // accepted empty field gives an empty string.
    bool ok = false;
    const QString entered = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text, &ok);
    if (!ok)
        return std::nullopt;
    return entered;
}

void UiSeam::ResetHooks()
{
    // Assigning nullptr empties each std::function, so the checks at the top of each entry point
    // fall through to the real dialogs again.
    questionHook = nullptr;
    warnHook = nullptr;
    openHook = nullptr;
    saveHook = nullptr;
    printHook = nullptr;
    folderHook = nullptr;
    textHook = nullptr;
}
