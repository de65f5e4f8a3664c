/*
 * Provides the dialog in which the user gives, for each spending field, the spreadsheet column to
 * read it from, plus the first and last rows to import. The column fields start at -1, which the
 * note says means the field is not imported, and the row fields start at 1. Pressing the import
 * button gathers these values with settings(), checks the start row, asks for a file, and then
 * runs SpendingImport under a progress dialog and a busy cursor. The dialog closes as accepted
 * only when the import completes; a cancelled import shows its own message and leaves the dialog
 * open. Enter moves between fields as well as pressing buttons.
 */
#include "TFrm_HarcamaExcel.h"

#include "EntryWindow.h"
#include "data/TFrm_DataModule.h"
#include "ledger/Ledger.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/Dialogs.h"
#include "ui/Editors.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used for the heading and the note; it is plain text, so the label never interprets the text as
// markup.
QLabel *boldLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A number field whose arrows stop at its smallest value; only emptying it leaves that value.
class NumberField : public SpinEdit
{
public:
    NumberField(int smallest, QWidget *parent)
        : SpinEdit(smallest, parent)
        , m_smallest(smallest)
    {}

    // A step that would go below the smallest value stops at that value; for example, with a
    // smallest value of -1 and a value of 0, a step of -5 gives -1.
    void stepBy(int steps) override
    {
        if (value() + steps < m_smallest)
            setValue(m_smallest);
        else
            SpinEdit::stepBy(steps);
    }

protected:
    // The down arrow is off at the smallest value, so the arrows and keys cannot go below it.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = SpinEdit::stepEnabled();
        if (value() <= m_smallest)
            enabled &= ~StepDownEnabled;
        return enabled;
    }

private:
    int m_smallest;
};

// The smallest value is set through the constructor, and the maximum is set before the value so
// that a start value within the range is never clipped.
SpinEdit *spinner(int start, int smallest, int largest, QWidget *parent)
{
    auto *editor = new NumberField(smallest, parent);
    editor->setMaximum(largest);
    editor->setValue(start);
    editor->setAlignment(Qt::AlignRight);
    return editor;
}

// The busy cursor while an import runs; restored when the import ends, however it ends.
class BusyCursor
{
public:
    // Override cursors stack in Qt, so each object pushes one and must pop it exactly once.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { end(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    // Calling end more than once, or calling it and then running the destructor, restores the
    // cursor only once.
    void end()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
        m_active = false;
    }

private:
    bool m_active = true;
};

// An emptied field reads as 0, which the import refuses.
int number(const SpinEdit *editor)
{
    // An emptied field gives a null variant, which this function reads as 0.
    const QVariant value = editor->variantValue();
    return value.isNull() ? 0 : value.toInt();
}

} // namespace

TFrm_HarcamaExcel::TFrm_HarcamaExcel(AppContext &context, QWidget *parent)
    : QDialog(parent, Dialogs::flags())
    , m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Excel'den Veri Al"));

    Lbl_Baslik = boldLabel(
        QStringLiteral("Aktarım yapılacak alanların Excel'deki  Kolon numaralarını giriniz :"),
        Qt::darkRed, this);
    // The labels are indexed by field in the loop below, so their order must match the field order
    // of SpendingImport.
    static const QStringList labels{
        QStringLiteral("İşlem Tarihi Kolon No :"), QStringLiteral("İşlem Saati Kolon No :"),
        QStringLiteral("Valor Kolon No :"),        QStringLiteral("İşlem Tutarı Kolon No :"),
        QStringLiteral("Açıklama Kolon No :"),     QStringLiteral("İş Yeri No Kolon No :"),
        QStringLiteral("Terminal No Kolon No :"),  QStringLiteral("Onay No Kolon No :")};
    auto *columns = new QFormLayout;
    columns->setLabelAlignment(Qt::AlignRight);
    columns->setFormAlignment(Qt::AlignHCenter);
    for (int i = 0; i < SpendingImport::fieldCount; ++i) {
        // A column of -1 means the field is not imported; the largest value is the last column
        // that a worksheet can have.
        Spn_Kolon[size_t(i)] = spinner(-1, -1, Spreadsheet::maximumColumns, this);
        Spn_Kolon[size_t(i)]->setFixedWidth(80);
        columns->addRow(labels[i], Spn_Kolon[size_t(i)]);
    }

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // The start and end rows both start at 1 and stay within the worksheet's row range.
    Spn_Baslangic = spinner(1, 1, Spreadsheet::maximumRows, this);
    Spn_Bitis = spinner(1, 1, Spreadsheet::maximumRows, this);
    auto *rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("Aktarım Yapılacak \nBaşlanğıç Satır No :"), this), 0,
                    0);
    rows->addWidget(Spn_Baslangic, 0, 1);
    rows->setColumnStretch(2, 1);
    rows->addWidget(new QLabel(QStringLiteral("Aktarım Yapılacak\nBitiş Satır No :"), this), 0, 3);
    rows->addWidget(Spn_Bitis, 0, 4);
    for (SpinEdit *editor : {Spn_Baslangic, Spn_Bitis})
        editor->setFixedWidth(80);

    Lbl_Not =
        boldLabel(QStringLiteral("Not : Aktarım yapılmayacak kolonları -1 olarak değiştiriniz."),
                  Qt::red, this);

    Btn_Aktar = new QPushButton(QStringLiteral("Excel'den Aktar"), this);
    Btn_Kapat = new QPushButton(QStringLiteral("Kapat"), this);
    // Enter moves on from a field and presses a focused button; no button is the default.
    for (QPushButton *button : {Btn_Aktar, Btn_Kapat}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Btn_Aktar);
    bar->addWidget(Btn_Kapat);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lbl_Baslik);
    layout->addLayout(columns);
    layout->addWidget(line);
    layout->addLayout(rows);
    layout->addStretch(1);
    layout->addWidget(Lbl_Not);
    layout->addLayout(bar);

    // The import runs through ActionGuard::wrap, while Close simply rejects the dialog.
    connect(Btn_Aktar, &QPushButton::clicked, this, ActionGuard::wrap(this, [this] { aktar(); }));
    connect(Btn_Kapat, &QPushButton::clicked, this, &QDialog::reject);

    // The designed client area, or more where the font needs it.
    setFixedSize(QSize(403, 369).expandedTo(minimumSizeHint()));
    // Focus starts on the first column field, so Enter walks through the fields in order.
    Spn_Kolon[0]->setFocus();
}

void TFrm_HarcamaExcel::execute(AppContext &context, QWidget *parent)
{
    // The window is not created when mayBegin refuses this action.
    if (!EntryWindow::mayBegin(context, GuardedAction::HarcamaAktarExcelden, parent))
        return;
    // The window deletes itself when it closes.
    auto *window = new TFrm_HarcamaExcel(context, parent);
    // The dialog is modal; with WA_DeleteOnClose set, it is deleted after it closes.
    window->exec();
}

QStringList TFrm_HarcamaExcel::fileFilters()
{
    return {QStringLiteral("Excel 97-2003 Çalışma Kitabı (*.xls)"),
            QStringLiteral("Excel Çalışma Kitabı (*.xlsx)"), QStringLiteral("CSV Dosyası (*.csv)"),
            QStringLiteral("Tüm Tablolar (*.xls *.xlsx *.csv)")};
}

SpendingImport::Settings TFrm_HarcamaExcel::settings() const
{
    SpendingImport::Settings result;
    // An emptied field is passed as 0, and the import refuses 0.
    for (size_t i = 0; i < Spn_Kolon.size(); ++i)
        result.columns[i] = number(Spn_Kolon[i]);
    result.startRow = number(Spn_Baslangic);
    result.endRow = number(Spn_Bitis);
    return result;
}

QString TFrm_HarcamaExcel::chooseFile()
{
    return Dialogs::openFile(this, {.title = QStringLiteral("Aç"),
                                    .filters = fileFilters(),
                                    .defaultSuffix = QStringLiteral("xls")});
}

void TFrm_HarcamaExcel::aktar()
{
    const SpendingImport::Settings settings = this->settings();
    // The start row is checked before the file dialog opens, so a bad start row never asks for a
    // file.
    if (const std::optional<QString> refusal = SpendingImport::startRowRefusal(settings.startRow)) {
        Messages::warning(this, QString(), *refusal);
        return;
    }
    const QString fileName = chooseFile();
    if (fileName.isEmpty())
        return;

    // The busy cursor stays on for the whole import, and its destructor restores the cursor when
    // an exception leaves this function.
    BusyCursor busy;
    QProgressDialog progress(QStringLiteral("Harcamalar aktarılıyor..."), QStringLiteral("İptal"),
                             0, 1, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only when the import lasts longer than half a second.
    progress.setMinimumDuration(500);
    // Without these settings, reaching the maximum would reset or hide the dialog while the import
    // is still running.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    Ledger ledger(m_context.company(), m_context.user().name());
    QString notice = QStringLiteral("Aktarım İşlemi Tamamlandı.");
    try {
        // The callback returns false once Cancel is pressed, which stops the import;
        // SpendingImport::Cancelled then carries the text to show.
        SpendingImport::run(ledger, fileName, settings, [&](qsizetype done, qsizetype total) {
            // The maximum is at least 1, because a range of 0 to 0 would make the progress dialog
            // show a busy indicator instead of a count.
            progress.setMaximum(int(std::max<qsizetype>(1, total)));
            progress.setLabelText(
                QStringLiteral("Harcamalar aktarılıyor: %1 / %2").arg(done).arg(total));
            progress.setValue(int(done));
            return !progress.wasCanceled();
        });
    } catch (const SpendingImport::Cancelled &cancelled) {
        // The cancellation's own text replaces the completion notice, which keeps the dialog open
        // below.
        notice = cancelled.displayText();
    }
    progress.close();
    // The cursor is restored before the message box, so the box is not shown under the wait
    // cursor.
    busy.end();
    Messages::information(this, notice);
    // Only an import that was not cancelled closes the dialog as accepted.
    if (notice == QStringLiteral("Aktarım İşlemi Tamamlandı."))
        accept();
}

void TFrm_HarcamaExcel::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Enter or Return is handled here; with any modifier the key goes to QDialog's own
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // The fields pass Enter on to the next control; a button it reaches is pressed by it.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        return;
    }
    // All other keys, including Escape, get QDialog's usual handling.
    QDialog::keyPressEvent(event);
}
