/*
 * Dialog that edits a memo text, rechecks it with checkExpression on every change and shows the
 * first error's line, column and message, highlighting the character at fault. Activating an entry
 * in the data tree inserts its expression at the cursor. Line breaks are kept as \n inside the
 * editor and returned as \r\n: edit converts them on the way in and text converts them on the way
 * out.
 */
#include "ExpressionEditor.h"

#include "DataTree.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace Reports::Designer {

ExpressionEditor::ExpressionEditor(const QString &text, const DesignerData &data, QWidget *parent)
    : QDialog(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("İfade Düzenleyici"));
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(
        QStringLiteral("Metin olduğu gibi yazdırılır; [ ] içindekiler hesaplanır: alanlar "
                       "[Fr_Rapor.\"ALAN\"], değişkenler [Ad], işlevler [FormatFloat('#,##0.00', "
                       "<Fr_Rapor.\"TUTAR\">)]. Alan eklemek için sağdaki listede çift tıklayın."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *splitter = new QSplitter(this);
    m_edit->setObjectName(QStringLiteral("expressionText"));
    m_edit->setPlainText(text);
    splitter->addWidget(m_edit);
    auto *tree = new DataTree(this);
    tree->setData(data);
    splitter->addWidget(tree);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);
    m_status->setObjectName(QStringLiteral("expressionStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    auto *checkButton = buttons->addButton(QStringLiteral("Denetle"), QDialogButtonBox::ActionRole);
    checkButton->setToolTip(QStringLiteral("İfadeleri denetle ve hatanın yerine git"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the check button moves the cursor; the automatic check on each keystroke just marks the
    // error, so typing is not interrupted.
    connect(checkButton, &QPushButton::clicked, this, [this] {
        runCheck();
        if (!m_check.ok) {
            QTextCursor cursor = m_edit->textCursor();
            cursor.setPosition(m_check.position);
            m_edit->setTextCursor(cursor);
            m_edit->setFocus();
        }
    });
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ExpressionEditor::runCheck);
    connect(tree, &DataTree::activated, this,
            [this](const QString &expression) { m_edit->insertPlainText(expression); });
    resize(720, 380);
    // Runs once so the status line is filled before the first edit.
    runCheck();
}

QString ExpressionEditor::text() const
{
    // Returns Windows line breaks, the form edit converted away before showing the text.
    return m_edit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void ExpressionEditor::runCheck()
{
    m_check = checkExpression(m_edit->toPlainText());
    QList<QTextEdit::ExtraSelection> marks;
    if (m_check.ok) {
        m_status->setText(QStringLiteral("İfadeler geçerli."));
        m_status->setStyleSheet(QStringLiteral("color: #1a6b2a;"));
    } else {
        const QString plain = m_edit->toPlainText();
        const int line = int(plain.left(m_check.position).count(QLatin1Char('\n'))) + 1;
        const int column =
            m_check.position - int(plain.lastIndexOf(QLatin1Char('\n'), m_check.position - 1));
        m_status->setText(
            QStringLiteral("Satır %1, sütun %2: %3").arg(line).arg(column).arg(m_check.message));
        m_status->setStyleSheet(QStringLiteral("color: #b00020;"));
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_edit->document());
        mark.cursor.setPosition(m_check.position);
        // Selects the one character at the error position so it gets the pink background.
        mark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(0xFF, 0xC0, 0xC0));
        marks << mark;
    }
    m_edit->setExtraSelections(marks);
}

// Returns nullopt when the dialog is cancelled, so callers can tell "no change" from an empty
// text.
std::optional<QString> ExpressionEditor::edit(const QString &text, const DesignerData &data,
                                              QWidget *parent)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ExpressionEditor editor(shown, data, parent);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.text();
}

} // namespace Reports::Designer
