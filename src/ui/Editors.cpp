/*
 * Implements the editors declared in Editors.h. Each converts between its widget state and a
 * QVariant, null when empty, and judges whether the current input can be stored. Date and time
 * editors type through input masks; dates are parsed by Formats and times by QTime. AmountEdit
 * filters keys with a regular expression and rounds parsed money to cents. MaskEdit compares
 * against its literal-only text, and SpinEdit uses the value one below its minimum as the blank.
 * LookupEdit maps combo rows to a dataset's stored field, and CheckEdit returns its stored value
 * untouched until clicked. The last two functions limit text to a column's length and explain
 * refused keys in a tooltip.
 */
#include "Editors.h"

#include "DisplayFormat.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/Formats.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace {

// Text of a masked line edit without its literals and blanks: empty when nothing was typed.
QString typedCharacters(const QLineEdit &edit, const QString &literals)
{
    // Removing the literals and trimming spaces leaves only what was typed; an untouched date mask
    // "..", once trimmed, becomes empty.
    QString typed = edit.text();
    for (const QChar c : literals)
        typed.remove(c);
    return typed.trimmed();
}

} // namespace

// --- DateEdit ------------------------------------------------------------------------------

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // "9" positions require digits and "_" marks the blanks the user sees.
    setInputMask(QStringLiteral("99.99.9999;_"));
    QAction *drop =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Takvim (Alt+Aşağı)"));
    connect(drop, &QAction::triggered, this, &DateEdit::showCalendar);
    // Forwarding textChanged gives the user property its change signal.
    connect(this, &QLineEdit::textChanged, this, &DateEdit::valueChanged);
}

QVariant DateEdit::value() const
{
    if (const std::optional<QDate> date = Formats::parseDate(text()))
        return *date;
    return {};
}

void DateEdit::setValue(const QVariant &value)
{
    // A timestamp is cut to its date, since only a date is edited.
    const QDate date =
        value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    setText(value.isNull() ? QString() : Formats::date(date));
}

bool DateEdit::isAcceptable() const
{
    // A fully blank mask is allowed and means empty; a half-typed "12.0_.____" is neither blank
    // nor parsable, so it is refused.
    return typedCharacters(*this, QStringLiteral(".")).isEmpty() ||
           Formats::parseDate(text()).has_value();
}

QString DateEdit::refusal() const
{
    // displayText shows the user the blanks exactly as they see them.
    return isAcceptable() ? QString()
                          : QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gün.ay.yıl "
                                           "olarak yazınız, örneğin 05.03.2023.")
                                .arg(displayText());
}

void DateEdit::showCalendar()
{
    // m_popup goes null when the popup deletes itself on close, so only one calendar is open at a
    // time.
    if (m_popup)
        return;
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    calendar->setGridVisible(true);
    const QVariant current = value();
    // An empty editor opens the calendar on today.
    calendar->setSelectedDate(current.isNull() ? QDate::currentDate() : current.toDate());
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    // Picking a date fills the editor, closes the popup, returns the focus and ends the edit as if
    // typed.
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](const QDate &date) {
        setValue(date);
        popup->close();
        setFocus();
        emit editingFinished();
    });
    // A single click acts like activation, which otherwise needs a double click or Enter.
    connect(calendar, &QCalendarWidget::clicked, calendar, &QCalendarWidget::activated);
    popup->adjustSize();
    // The popup opens below the editor. It goes above when it would pass the screen's available
    // bottom, and shifts left when it would pass the right edge. With a bottom at 1039, a place at
    // y 900 and a height of 200, 1100 > 1039 and it moves above.
    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (place.y() + popup->height() > area.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        place.setX(std::min(place.x(), area.right() - popup->width()));
    }
    popup->move(place);
    m_popup = popup;
    popup->show();
    calendar->setFocus();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) ||
        event->key() == Qt::Key_F4) {
        showCalendar();
        return;
    }
    // Ctrl+Delete clears the whole date at once rather than one masked character.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        clear();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- TimeEdit ------------------------------------------------------------------------------

TimeEdit::TimeEdit(QWidget *parent, bool withSeconds)
    : QLineEdit(parent)
    , m_withSeconds(withSeconds)
{
    setInputMask(withSeconds ? QStringLiteral("99:99:99;_") : QStringLiteral("99:99;_"));
    connect(this, &QLineEdit::textChanged, this, &TimeEdit::valueChanged);
}

QVariant TimeEdit::value() const
{
    // A syntactically complete but impossible time such as "25:00" parses invalid and gives null.
    const QTime time = QTime::fromString(text(), m_withSeconds ? QStringLiteral("HH:mm:ss")
                                                               : QStringLiteral("HH:mm"));
    return time.isValid() ? QVariant(time) : QVariant();
}

void TimeEdit::setValue(const QVariant &value)
{
    setText(value.isNull() ? QString() : Formats::time(value.toTime(), m_withSeconds));
}

bool TimeEdit::isAcceptable() const
{
    // Blank or a valid time is acceptable; a partly typed time is refused.
    return typedCharacters(*this, QStringLiteral(":")).isEmpty() || !value().isNull();
}

QString TimeEdit::refusal() const
{
    if (isAcceptable())
        return {};
    return m_withSeconds ? QStringLiteral("\"%1\" geçerli bir saat değil. Saati saat:dakika:saniye "
                                          "olarak yazınız, örneğin 14:30:00.")
                               .arg(displayText())
                         : QStringLiteral("\"%1\" geçerli bir saat değil. Saati saat:dakika "
                                          "olarak yazınız, örneğin 14:30.")
                               .arg(displayText());
}

void TimeEdit::step(int steps)
{
    const QVariant current = value();
    const QTime time = current.isNull() ? QTime(0, 0) : current.toTime();
    const int position = cursorPosition();
    // The part under the cursor: hours, minutes or seconds.
    const int seconds = position < 3 ? 3600 : (position < 6 || !m_withSeconds) ? 60 : 1;
    const int day = 24 * 3600;
    // Adding one day before the second modulo wraps negatives. At 00:10, one hour back gives 600 -
    // 3600 = -3000, which wraps to 83400 (23:10). Milliseconds are dropped.
    const int moved = ((time.msecsSinceStartOfDay() / 1000 + steps * seconds) % day + day) % day;
    setValue(QTime(0, 0).addSecs(moved));
    // setText moves the cursor to the end; restoring it keeps the same part under the cursor for
    // the next step.
    setCursorPosition(position);
}

void TimeEdit::keyPressEvent(QKeyEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- AmountEdit ----------------------------------------------------------------------------

AmountEdit::AmountEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Starts with no minimum, so the validator admits a minus sign.
    setMinimum(std::nullopt);
    connect(this, &QLineEdit::textChanged, this, &AmountEdit::valueChanged);
}

void AmountEdit::setMinimum(std::optional<double> minimum)
{
    m_minimum = minimum;
    const bool negatives = !minimum || *minimum < 0;
    // Admits an optional minus, digits and dots, then a comma with at most two digits. "1.234,5"
    // passes while "1,234" is refused as it is typed.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(negatives ? QStringLiteral("^-?[0-9.]*(,[0-9]{0,2})?$")
                                     : QStringLiteral("^[0-9.]*(,[0-9]{0,2})?$")),
        this));
}

QVariant AmountEdit::value() const
{
    // Rounds to cents: a parsed 1234.567 becomes round(123456.7) / 100 = 1234.57.
    if (const std::optional<double> amount = Formats::parseMoney(text()))
        return std::round(*amount * 100.0) / 100.0;
    return {};
}

void AmountEdit::setValue(const QVariant &value)
{
    // The ",0.00" pattern groups thousands with "." and shows two decimals after ",", so 1234.5
    // shows as "1.234,50".
    setText(value.isNull() ? QString()
                           : DisplayFormat(QStringLiteral(",0.00")).format(value.toDouble()));
}

namespace {

// The amount columns hold 18 digits, 2 of them after the comma.
constexpr double amountLimit = 1e16;

} // namespace

bool AmountEdit::isAcceptable() const
{
    // An empty editor is acceptable and stores null.
    if (text().trimmed().isEmpty())
        return true;
    const QVariant amount = value();
    return !amount.isNull() && std::abs(amount.toDouble()) < amountLimit &&
           (!m_minimum || amount.toDouble() >= *m_minimum);
}

QString AmountEdit::refusal() const
{
    if (isAcceptable())
        return {};
    // The checks run in the order unreadable, too large, below minimum. The last message is
    // reached only when a minimum is set and the value is under it.
    if (value().isNull())
        return QStringLiteral("\"%1\" geçerli bir tutar değil. Tutarı 1.234,50 gibi yazınız: "
                              "binlikler arasında nokta, kuruştan önce virgül.")
            .arg(text());
    if (std::abs(value().toDouble()) >= amountLimit)
        return QStringLiteral("Tutar en fazla 16 basamak olabilir (kuruştan önce).");
    return QStringLiteral("Tutar %1 değerinden küçük olamaz.")
        .arg(DisplayFormat(QStringLiteral(",0.00")).format(*m_minimum));
}

void AmountEdit::reformat()
{
    // Refused or empty text is left as typed so it can be corrected; "1234,5" becomes "1.234,50".
    if (isAcceptable() && !text().trimmed().isEmpty())
        setValue(value());
}

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    // Formats first, so the base focus handling sees the formatted text.
    reformat();
    QLineEdit::focusOutEvent(event);
}

// --- MaskEdit ------------------------------------------------------------------------------

QString MaskEdit::cardNumberMask()
{
    // In Qt's masks "9" is a required digit and "X" a placeholder, so the letters are escaped.
    return QStringLiteral("9999-\\X\\X\\X\\X-\\X\\X\\X\\X-9999;_");
}

QString MaskEdit::phoneMask()
{
    // "0" is a digit that may be left out.
    return QStringLiteral("(000)999-9999;_");
}

MaskEdit::MaskEdit(const QString &mask, QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(mask);
    // The literals are there from the start: only the positions a user types into count.
    m_blankText = text();
    connect(this, &QLineEdit::textChanged, this, &MaskEdit::valueChanged);
}

bool MaskEdit::isBlank() const
{
    // The blank text was taken right after the mask was set, so it holds only the literals.
    return text() == m_blankText;
}

QVariant MaskEdit::value() const
{
    // The stored value keeps the mask's literals, as the class promises.
    return isBlank() ? QVariant() : QVariant(text());
}

void MaskEdit::setValue(const QVariant &value)
{
    setText(value.isNull() ? QString() : value.toString());
}

bool MaskEdit::isAcceptable() const
{
    // hasAcceptableInput is true once every required mask position is filled; optional "0"
    // positions may stay blank.
    return isBlank() || hasAcceptableInput();
}

QString MaskEdit::refusal() const
{
    return isAcceptable() ? QString()
                          : QStringLiteral("\"%1\" eksik yazılmış. Boş kalan haneleri doldurunuz "
                                           "ya da alanı tamamen boşaltınız.")
                                .arg(displayText());
}

// --- SpinEdit ------------------------------------------------------------------------------

SpinEdit::SpinEdit(int minimum, QWidget *parent)
    : QSpinBox(parent)
{
    // The range starts one below the real minimum to make room for the blank. With minimum 1 the
    // range is 0 to INT_MAX and 0 shows as blank.
    setRange(minimum - 1, INT_MAX);
    // The special text replaces the number shown at QSpinBox::minimum(), the blank value.
    setSpecialValueText(QStringLiteral(" "));
    setValue(minimum - 1);
    connect(this, &QSpinBox::valueChanged, this, &SpinEdit::variantValueChanged);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    // Ctrl with Up or Down steps by one, as the plain arrows do; the style would step by ten.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        event->modifiers() == Qt::ControlModifier) {
        // stepBy moves one step, as a plain arrow would.
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QSpinBox::keyPressEvent(event);
}

QVariant SpinEdit::variantValue() const
{
    return value() == QSpinBox::minimum() ? QVariant() : QVariant(value());
}

void SpinEdit::setVariantValue(const QVariant &value)
{
    // A stored number below the real minimum is raised to the blank value and so reads back as
    // null. With minimum 1, a stored -5 becomes 0, then null.
    setValue(value.isNull() ? QSpinBox::minimum() : std::max(value.toInt(), QSpinBox::minimum()));
}

QValidator::State SpinEdit::validate(QString &input, int &position) const
{
    const QValidator::State state = QSpinBox::validate(input, position);
    if (state == QValidator::Invalid)
        return state;
    // One below the minimum is the blank, which a typed 0 for a day would otherwise become.
    bool number = false;
    const int typed = input.trimmed().toInt(&number);
    // A number at or below the blank value is refused, so with minimum 1 a typed "0" is invalid.
    // The blank " " trims to "" and is no number, so it keeps the base state.
    return number && typed <= QSpinBox::minimum() ? QValidator::Invalid : state;
}

// --- LookupEdit ----------------------------------------------------------------------------

LookupEdit::LookupEdit(DataSource &list, const QString &shownField, const QString &storedField,
                       QWidget *parent)
    : QComboBox(parent)
    , m_list(&list)
    , m_shownField(shownField)
    , m_storedField(storedField)
{
    // The dataset source is the combo's model, so combo rows are dataset rows.
    setModel(&list);
    resolveColumns();
    // A reset can move or drop the fields, so columns are found again and the kept value is
    // reselected.
    connect(&list, &QAbstractItemModel::modelReset, this, [this] {
        resolveColumns();
        setValue(m_value);
    });
    connect(this, &QComboBox::activated, this, [this](int row) {
        // Only a user's choice reaches here; it stores the chosen row's stored field, or null
        // without a row or column.
        m_value = row < 0 || m_storedColumn < 0 ? QVariant()
                                                : m_list->dataset().value(row, m_storedColumn);
        emit valueChanged();
    });
    setCurrentIndex(-1);
}

void LookupEdit::resolveColumns()
{
    const Dataset &dataset = m_list->dataset();
    // -1 when the dataset is closed or lacks the field; the shown column changes only when its
    // field is found.
    m_storedColumn = dataset.isOpen() ? dataset.fieldIndex(m_storedField) : -1;
    const int shown = dataset.isOpen() ? dataset.fieldIndex(m_shownField) : -1;
    if (shown >= 0)
        setModelColumn(shown);
}

QVariant LookupEdit::value() const
{
    return m_value;
}

void LookupEdit::setValue(const QVariant &value)
{
    m_value = value;
    const int found = rowStoring(m_list->dataset(), m_storedColumn, value);
    setCurrentIndex(found);
    // A value no row stores still shows as text in an editable combo; m_value keeps it either way.
    if (found < 0 && !value.isNull() && isEditable())
        setEditText(value.toString());
    emit valueChanged();
}

int LookupEdit::rowStoring(const Dataset &list, int storedColumn, const QVariant &value)
{
    // A null value, a missing column or a closed list matches no row.
    if (value.isNull() || storedColumn < 0 || !list.isOpen())
        return -1;
    const bool text = value.typeId() == QMetaType::QString;
    for (int row = 0; row < list.recordCount(); ++row) {
        const QVariant candidate = list.value(row, storedColumn);
        // A text value compares as text, so "5" matches a stored integer 5; other values use
        // QVariant equality. The first matching row wins.
        if (text ? candidate.toString() == value.toString() : candidate == value)
            return row;
    }
    return -1;
}

QString LookupEdit::shownText(const Dataset &list, const QString &shownField,
                              const QString &storedField, const QVariant &value)
{
    const int shown = list.isOpen() ? list.fieldIndex(shownField) : -1;
    const int row = rowStoring(list, list.isOpen() ? list.fieldIndex(storedField) : -1, value);
    return row < 0 || shown < 0 ? QString() : list.value(row, shown).toString();
}

void LookupEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete and Backspace empty the value rather than editing the shown text.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        setValue(QVariant());
        return;
    }
    QComboBox::keyPressEvent(event);
}

// --- CheckEdit -----------------------------------------------------------------------------

CheckEdit::CheckEdit(Storage storage, QWidget *parent)
    : QCheckBox(parent)
    , m_storage(storage)
{
    // Integer storage needs a third state for the greyed stored 0.
    setTristate(storage == Storage::Integer);
    connect(this, &QCheckBox::stateChanged, this, &CheckEdit::valueChanged);
}

QVariant CheckEdit::value() const
{
    // Until clicked, the stored value is returned as it was, even one the check state could not
    // reproduce.
    if (!m_touched)
        return m_stored;
    return CheckValue::ofState(m_storage, checkState());
}

void CheckEdit::setValue(const QVariant &value)
{
    m_stored = value;
    m_touched = false;
    setCheckState(CheckValue::state(m_storage, value));
}

void CheckEdit::nextCheckState()
{
    // Marks the value as the user's own, so `value` now reads the check state.
    m_touched = true;
    // Unticking an integer box stores 0, which shows greyed.
    const QVariant next =
        CheckValue::toggled(m_storage, CheckValue::ofState(m_storage, checkState()));
    // Replaces QCheckBox's own cycle with CheckValue's toggle, read from and written back to the
    // state.
    setCheckState(CheckValue::state(m_storage, next));
}

// --- Refused keys --------------------------------------------------------------------------

namespace Editors {

QLineEdit *textEditor(const Dataset &rows, const QString &field, QWidget *parent)
{
    auto *editor = new QLineEdit(parent);
    const int column = rows.fieldIndex(field);
    // A missing column or a length of 0 leaves the editor unlimited.
    const int length = column >= 0 ? rows.fieldInfo(column).characterLength() : 0;
    if (length > 0) {
        editor->setMaxLength(length);
        explainRefusedKeys(editor, QStringLiteral("En çok %1 karakter girilebilir.").arg(length));
    }
    return editor;
}

void explainRefusedKeys(QWidget *editor, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Editors built around an inner line edit, such as spin boxes and combos, get the tooltip
    // through that child; with none, nothing is connected.
    if (!line)
        line = editor->findChild<QLineEdit *>();
    if (!line)
        return;
    // inputRejected fires for a key that a validator, a mask or the maximum length turns away; the
    // line edit as context ends the connection with it.
    QObject::connect(line, &QLineEdit::inputRejected, line, [line, text] {
        QToolTip::showText(line->mapToGlobal(QPoint(0, line->height())), text, line);
    });
}

} // namespace Editors
