#include "RecordEditing.h"

#include "BandedGrid.h"
#include "BandedTree.h"
#include "Messages.h"
#include "VerticalGrid.h"
#include "data/Columns.h"
#include "data/DataConnection.h"
#include "data/Dataset.h"

RecordEditing::RecordEditing(Dataset &rows, QWidget *window)
    : QObject(window)
    , m_rows(rows)
    , m_window(window)
{}

void RecordEditing::setForm(VerticalGrid *form)
{
    m_closeEditor = [form = QPointer<VerticalGrid>(form)](bool keepValue) {
        return !form || form->closeOpenEditor(keepValue);
    };
}

void RecordEditing::setForm(BandedGrid *grid)
{
    m_closeEditor = [grid = QPointer<BandedGrid>(grid)](bool keepValue) {
        return !grid || grid->closeOpenEditor(keepValue);
    };
}

void RecordEditing::setForm(BandedTree *tree)
{
    m_closeEditor = [tree = QPointer<BandedTree>(tree)](bool keepValue) {
        return !tree || tree->closeOpenEditor(keepValue);
    };
}

bool RecordEditing::hasPendingEdit() const
{
    return m_rows.state() == Dataset::State::Edit || m_rows.state() == Dataset::State::Insert;
}

// The dataset's key field, ID unless it names another.
QString RecordEditing::keyField() const
{
    return m_rows.keyField().isEmpty() ? Column::Id : m_rows.keyField();
}

bool RecordEditing::isNewRow() const
{
    if (!m_editing || m_newKey.isNull() || !m_rows.isOpen() || m_rows.currentRow() < 0)
        return false;
    return m_rows.value(keyField()) == m_newKey;
}

void RecordEditing::begin(const QVariantMap &presets)
{
    m_rows.append();
    for (auto preset = presets.cbegin(); preset != presets.cend(); ++preset)
        m_rows.setValue(preset.key(), preset.value());
    m_rows.post();
    m_newKey = m_rows.value(keyField());
    setEditing(true);
}

bool RecordEditing::change(const QString &nothingToChange)
{
    if (m_rows.isEmpty()) {
        Messages::information(m_window, nothingToChange);
        return false;
    }
    setEditing(true);
    return true;
}

bool RecordEditing::remove(NothingBox nothingBox, const QString &nothingToDelete,
                           const QString &questionCaption, const QString &question)
{
    if (m_rows.isEmpty()) {
        if (nothingBox == NothingBox::Information)
            Messages::information(m_window, nothingToDelete);
        else
            Messages::warning(m_window, nothingToDelete);
        return false;
    }
    if (!Messages::confirm(m_window, questionCaption, question))
        return false;
    m_rows.remove();
    return true;
}

bool RecordEditing::confirm(const std::function<void()> &beforeStore)
{
    if (!closeOpenEditor(true))
        return false;
    for (const Required &required : m_required) {
        if (m_rows.value(required.field).toString().isEmpty()) {
            Messages::plain(m_window, required.message);
            return false;
        }
    }
    if (m_check && !m_check())
        return false;
    if (beforeStore)
        beforeStore();
    m_rows.applyUpdates();
    commit();
    return true;
}

void RecordEditing::cancel()
{
    closeOpenEditor(false);
    if (hasPendingEdit())
        m_rows.cancel();
    rollback();
    setEditing(false);
}

bool RecordEditing::close()
{
    if (!closeOpenEditor(true))
        return false;
    if (hasPendingEdit() || isNewRow()) {
        if (Messages::question(
                m_window, QStringLiteral("Yaptığınız değişiklikleri kaydetmek istiyor musunuz?"))) {
            m_rows.applyUpdates();
            commit();
            return true;
        }
        if (hasPendingEdit())
            m_rows.cancel();
        rollback();
    }
    setEditing(false);
    return true;
}

// A value still in the form's open editor goes into the row before it is checked or stored,
// as when the focus leaves the editor for a button; a cancel drops it instead.
bool RecordEditing::closeOpenEditor(bool keepValue)
{
    return !m_closeEditor || m_closeEditor(keepValue);
}

// Stored: the edit ends and the rows are read again before the window's own step, so that a
// failure of that step leaves no stored row looking unsaved.
void RecordEditing::commit()
{
    m_rows.database().commitRetaining();
    reread();
    setEditing(false);
    if (m_afterCommit)
        m_afterCommit();
}

void RecordEditing::rollback()
{
    m_rows.database().rollbackRetaining();
    reread();
}

// The rows as the database holds them now, staying on the same row where it still exists.
void RecordEditing::reread()
{
    m_rows.fullRefresh();
}

void RecordEditing::setEditing(bool editing)
{
    m_editing = editing;
    if (!editing)
        m_newKey = QVariant();
    emit editingChanged(editing);
}
