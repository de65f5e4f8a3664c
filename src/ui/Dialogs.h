#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// What every window of the program other than the main window shares: its frame, and the file
// dialogs it asks for files with.
namespace Dialogs {

enum class CloseBox
{
    Hidden, // a title bar only: the window is left through its own buttons
    Shown,  // a title bar with a close box
};

// The window flags of a dialog: a title bar, no minimise or maximise box, a close box only when
// asked for. Window managers that draw their own buttons whatever a window asks (openbox) still
// get no maximise action from a dialog of fixed size.
Qt::WindowFlags flags(CloseBox closeBox = CloseBox::Hidden);

// A question for a file: Qt's own dialog (the same on every desktop), in Turkish, in the detail
// view with its columns as wide as their texts, and wide enough for them.
struct FileRequest
{
    QString title{};
    QStringList filters{};   // "Firma yedeği (*.fbk)"; the first one is chosen
    QString defaultSuffix{}; // added to a name typed without one
    QString folder{};        // where the dialog opens; empty: where Qt last left it
    QString file{};          // a file name (or full path) offered
    bool confirmOverwrite = true;
};
// The chosen file, or an empty text when the dialog was cancelled.
QString openFile(QWidget *parent, const FileRequest &request);
QString saveFile(QWidget *parent, const FileRequest &request);

} // namespace Dialogs
