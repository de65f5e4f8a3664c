/*
 * Builds the window flags shared by the program's dialogs and runs Qt's own non-native file dialog
 * to open or save one file. openFile and saveFile differ only in the accept mode they pass to
 * askFile, which also decides whether the chosen file must already exist. askFile fills the dialog
 * from a FileRequest, widens the detail view's columns and sizes the window. It then runs the
 * dialog modally and returns the first chosen path, or an empty string.
 */
#include "Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace Dialogs {

// CustomizeWindowHint with only the title hint leaves out the minimise and maximise buttons; the
// system menu and close button are added back only for CloseBox::Shown.
Qt::WindowFlags flags(CloseBox closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox == CloseBox::Shown)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

namespace {

QString askFile(QWidget *parent, const FileRequest &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title);
    // With the native dialog there would be no Qt widgets, so the "treeView" looked up below could
    // not be found.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A folder that does not exist is ignored, and the dialog keeps its own starting directory.
    if (!request.folder.isEmpty() && QFileInfo(request.folder).isDir())
        dialog.setDirectory(request.folder);
    if (!request.file.isEmpty())
        dialog.selectFile(request.file);

    // The name takes what the size, type and date columns leave; those show their texts whole
    // ("Klasör", "05.03.2023 09:05").
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // The window starts at 860×480, grows to its size hint where that is larger, then is capped at
    // 90% of the screen's free area: 1280×720 caps at 1152×648, so 860×480 stands. Without a
    // screen, the cap is 860×480 itself.
    const QSize wanted(860, 480);
    const QScreen *screen = parent ? parent->screen() : dialog.screen();
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : wanted;
    dialog.resize(wanted.expandedTo(dialog.sizeHint()).boundedTo(room));

    // A cancelled dialog, or an accepted one with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString openFile(QWidget *parent, const FileRequest &request)
{
    return askFile(parent, request, QFileDialog::AcceptOpen);
}

QString saveFile(QWidget *parent, const FileRequest &request)
{
    return askFile(parent, request, QFileDialog::AcceptSave);
}

} // namespace Dialogs
