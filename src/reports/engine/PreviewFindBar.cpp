/*
 * Builds the preview's find bar: a text field, the window's next and previous actions as tool
 * buttons, a case check box, a result label and a close button. The bar does no searching itself.
 * Enter emits findRequested(true), the check box emits caseChanged, and closing by button or Esc
 * hides the bar, clears the result and emits closed. The owner reads text() and caseSensitivity()
 * and writes back through setResult.
 */
#include "PreviewFindBar.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace Reports {

PreviewFindBar::PreviewFindBar(QAction *next, QAction *previous, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(new QLabel(QStringLiteral("Bul:"), this));
    m_text = new QLineEdit(this);
    m_text->setPlaceholderText(QStringLiteral("Aranacak metin"));
    m_text->setClearButtonEnabled(true);
    m_text->setMaximumWidth(260);
    layout->addWidget(m_text);
    // The buttons show the window's own actions, so their enabled state and shortcuts follow the
    // window.
    for (QAction *action : {next, previous}) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        layout->addWidget(button);
    }
    m_case = new QCheckBox(QStringLiteral("Büyük/küçük harf duyarlı"), this);
    layout->addWidget(m_case);
    m_result = new QLabel(this);
    layout->addWidget(m_result, 1);
    auto *closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("×"));
    closeButton->setToolTip(QStringLiteral("Aramayı kapatır (Esc)"));
    layout->addWidget(closeButton);

    const auto close = [this] {
        hide();
        m_result->clear();
        emit closed();
    };
    connect(closeButton, &QToolButton::clicked, this, close);
    // Esc in the text closes the search, not the window.
    auto *escape = new QAction(m_text);
    escape->setShortcut(Qt::Key_Escape);
    // WidgetShortcut makes Esc act only while the text field has focus, so it leaves the window's
    // own Esc handling alone.
    escape->setShortcutContext(Qt::WidgetShortcut);
    connect(escape, &QAction::triggered, this, close);
    m_text->addAction(escape);
    connect(m_text, &QLineEdit::returnPressed, this, [this] { emit findRequested(true); });
    connect(m_case, &QCheckBox::toggled, this, &PreviewFindBar::caseChanged);
}

QString PreviewFindBar::text() const
{
    return m_text->text();
}

void PreviewFindBar::setText(const QString &text)
{
    // Setting the same text would still move the cursor to the end and emit textChanged; the
    // comparison avoids both.
    if (m_text->text() != text)
        m_text->setText(text);
}

Qt::CaseSensitivity PreviewFindBar::caseSensitivity() const
{
    return m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void PreviewFindBar::open()
{
    show();
    m_text->setFocus();
    m_text->selectAll();
}

void PreviewFindBar::setResult(const QString &message)
{
    m_result->setText(message);
}

} // namespace Reports
