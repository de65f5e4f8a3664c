#pragma once

#include "DesignDocument.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace Reports::Designer {

class DataTree;

// The expression editor: a memo text with [expressions], checked with the report engine's
// parser as it is typed; an error is shown with its place, where the cursor is put. Fields
// and variables are inserted from the data tree with a double click.
class ExpressionEditor : public QDialog
{
    Q_OBJECT

public:
    ExpressionEditor(const QString &text, const DesignerData &data, QWidget *parent = nullptr);

    QString text() const;
    // The result of the last check.
    const ExpressionCheck &check() const { return m_check; }

    static std::optional<QString> edit(const QString &text, const DesignerData &data,
                                       QWidget *parent);

private:
    void runCheck();

    QPlainTextEdit *m_edit;
    QLabel *m_status;
    ExpressionCheck m_check;
};

} // namespace Reports::Designer
