#pragma once

#include "CheckValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVariant>
#include <optional>

class DataSource;
class Dataset;
class QCalendarWidget;

// The editors of the grids and entry windows. Each one reads and writes its value as a
// QVariant through the user property "value" (a null QVariant for an empty editor), so that
// item delegates and the vertical grid move values without knowing the editor, and reports
// through "acceptable" whether what is typed can be stored; an editor whose input is not
// acceptable is never written back, so a half-typed date loses nothing. Such an editor says
// why through "refusal", a sentence the grids show the user.

// A date typed as dd.mm.yyyy through an input mask, with a calendar drop-down; may be empty.
class DateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)
    Q_PROPERTY(QString refusal READ refusal)

public:
    explicit DateEdit(QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const;
    // Why the typed text cannot be stored, in a sentence for the user; empty when it can.
    QString refusal() const;
    void showCalendar();

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_popup;
};

// A time of day typed as HH:mm (or HH:mm:ss); Ctrl with Up or Down steps the part under the
// cursor, wrapping around midnight. May be empty.
class TimeEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)
    Q_PROPERTY(QString refusal READ refusal)

public:
    explicit TimeEdit(QWidget *parent = nullptr, bool withSeconds = false);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const;
    // Why the typed text cannot be stored, in a sentence for the user; empty when it can.
    QString refusal() const;
    void step(int steps);

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_withSeconds;
};

// An amount with "." between thousands and "," before two decimals. Typing accepts "1234,5",
// "1.234,50" and "1234.50"; leaving the editor shows the amount formatted. May be empty.
class AmountEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)
    Q_PROPERTY(QString refusal READ refusal)

public:
    explicit AmountEdit(QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const;
    // Why the typed text cannot be stored, in a sentence for the user; empty when it can.
    QString refusal() const;
    void setMinimum(std::optional<double> minimum);
    std::optional<double> minimum() const { return m_minimum; }

signals:
    void valueChanged();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void reformat();
    std::optional<double> m_minimum;
};

// Text through an input mask whose literal characters are stored with the value. Empty when
// nothing but the literals is there; acceptable when empty or every required position is
// filled.
class MaskEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)
    Q_PROPERTY(QString refusal READ refusal)

public:
    // Four digits, the fixed letters "XXXX-XXXX", four digits: "1234-XXXX-XXXX-5678".
    static QString cardNumberMask();
    // Up to three area-code digits in parentheses, then three and four digits: "(212)555-1234".
    static QString phoneMask();

    explicit MaskEdit(const QString &mask, QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const;
    // Why the typed text cannot be stored, in a sentence for the user; empty when it can.
    QString refusal() const;
    bool isBlank() const;

signals:
    void valueChanged();

private:
    QString m_blankText;
};

// A whole number with a minimum and no maximum. Empty (null) shows as a blank box one below
// the minimum, so that a new row's empty day can stay empty; the blank comes by stepping down
// from the minimum, while a number below it is refused as it is typed.
class SpinEdit : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(
        QVariant value READ variantValue WRITE setVariantValue NOTIFY variantValueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)

public:
    explicit SpinEdit(int minimum, QWidget *parent = nullptr);

    QVariant variantValue() const;
    void setVariantValue(const QVariant &value);
    bool isAcceptable() const { return true; }

signals:
    void variantValueChanged();

protected:
    // Ctrl with Up or Down steps by one, as the plain arrows do.
    void keyPressEvent(QKeyEvent *event) override;
    QValidator::State validate(QString &input, int &position) const override;
};

// A drop-down list over the rows of a dataset, showing one field and storing another (the
// staff name shown, its ID stored); both may be the same field (a category name). Delete
// empties it.
class LookupEdit : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)

public:
    LookupEdit(DataSource &list, const QString &shownField, const QString &storedField,
               QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const { return true; }

    // The list's row whose column `storedColumn` holds `value` (texts compared as texts); -1
    // when none does.
    static int rowStoring(const Dataset &list, int storedColumn, const QVariant &value);
    // The shown field of the list's row that stores `value` (a bank's name for its ID); empty
    // when no row does.
    static QString shownText(const Dataset &list, const QString &shownField,
                             const QString &storedField, const QVariant &value);

signals:
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resolveColumns();
    DataSource *m_list; // Not owned.
    QString m_shownField;
    QString m_storedField;
    int m_storedColumn = -1;
    QVariant m_value; // kept across a reset of the list
};

// A check box storing 1/0 (ticking stores 1, unticking 0, and a stored 0 shows greyed) or the
// texts "True"/"False" (CheckValue). Until it is clicked it gives back the stored value as it
// was.
class CheckEdit : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(bool acceptable READ isAcceptable)

public:
    using Storage = CheckStorage;
    explicit CheckEdit(Storage storage = Storage::Integer, QWidget *parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isAcceptable() const { return true; }

signals:
    void valueChanged();

protected:
    void nextCheckState() override;

private:
    Storage m_storage;
    QVariant m_stored;
    bool m_touched = false;
};

namespace Editors {

// A line edit for a text column of a dataset that takes no more characters than the column
// holds (what the database would refuse when the row is stored), saying so when one more is
// typed.
QLineEdit *textEditor(const Dataset &rows, const QString &field, QWidget *parent);

// Shows `text` in a tooltip at the editor each time it refuses a key: a letter where a mask or
// an amount wants digits, a minus where no negative amount is allowed, a day below the
// minimum, a character beyond the column's length. The key is refused either way; the tooltip
// says why nothing appeared.
void explainRefusedKeys(QWidget *editor, const QString &text);

} // namespace Editors
