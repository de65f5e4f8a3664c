/*
 * Routes every message box of the program through one replaceable handler. The entry points build
 * a Message, taking the caption from captionOf unless one is given, and pass it to show. show
 * calls the installed handler, or showBox when none is set; showBox builds a modal QMessageBox
 * whose icon and Turkish buttons follow the kind, widens it with giveTextRoom, and returns true
 * only for Yes. MessageRecorder swaps in a recording handler for its lifetime and puts the
 * previous one back when destroyed, so nested recorders must end in reverse order.
 * installTurkishTranslation adds Qt's Turkish texts plus a few it lacks.
 */
#include "Messages.h"

#include "Product.h"
#include "TextMetrics.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

namespace {

// A function-local static, built on first use; an empty std::function means no handler is
// installed and show falls back to showBox.
Messages::Handler &currentHandler()
{
    static Messages::Handler handler;
    return handler;
}

// Room for what QMessageBox sizes too tightly: the marks of İ Ö Ü reach above the text label's
// line height, and a window manager's title bar holds its buttons beside the caption, which
// Qt leaves 50 pixels for ("Uyarı" over a short text read "U…rı").
void giveTextRoom(QMessageBox &box)
{
    // Finds QMessageBox's own text label by its object name; when no such child exists the label
    // simply gets no extra margin.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        // Half the excess, rounded up: a line height of 20 over a font height of 17 gives (20 - 17
        // + 1) / 2 = 2 pixels above and below; no excess gives 0 and no margin.
        const int overshoot =
            (TextMetrics::lineHeight(label->font()) - QFontMetrics(label->font()).height() + 1) / 2;
        if (overshoot > 0)
            label->setContentsMargins(0, overshoot, 0, overshoot);
    }
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The caption, an icon before it and three buttons after it, with the frame's margins.
    const int titleBar = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                         5 * TextMetrics::lineHeight(titleFont) + 40;
    // A zero-height spacer in a new bottom row spanning all columns sets only a minimum width.
    // With a 40-pixel caption and a line height of 16 that is 40 + 80 + 40 = 160 pixels. A layout
    // that is not a grid gets no spacer.
    if (auto *layout = qobject_cast<QGridLayout *>(box.layout()))
        layout->addItem(new QSpacerItem(titleBar, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                        layout->rowCount(), 0, 1, layout->columnCount());
}

} // namespace

// Warning and Error share one caption. Plain returns an empty string so that boxCaption falls back
// to the window's title.
QString Messages::captionOf(Kind kind)
{
    switch (kind) {
    case Kind::Warning:
    case Kind::Error:
        return QStringLiteral("Uyarı");
    case Kind::Information:
        return QStringLiteral("Bilgi");
    case Kind::Confirm:
        return QStringLiteral("Dikkat");
    case Kind::Question:
        return QStringLiteral("Onay");
    case Kind::Plain:
        return {};
    case Kind::Failure:
        return QStringLiteral("Hata");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool Messages::show(QWidget *parent, Kind kind, const QString &text)
{
    return show(parent, Message{kind, captionOf(kind), text});
}

bool Messages::show(QWidget *parent, const Message &message)
{
    const Handler &handler = currentHandler();
    // An installed handler receives every message, questions included, and its return value
    // becomes the answer.
    return handler ? handler(parent, message) : showBox(parent, message);
}

bool Messages::confirm(QWidget *parent, const QString &caption, const QString &text)
{
    // The caption is passed as given; an empty one makes boxCaption use the window's title, not
    // "Dikkat".
    return show(parent, Message{Kind::Confirm, caption, text});
}

bool Messages::question(QWidget *parent, const QString &caption, const QString &text)
{
    return show(parent, Message{Kind::Question, caption, text});
}

void Messages::warning(QWidget *parent, const QString &text)
{
    show(parent, Kind::Warning, text);
}
void Messages::warning(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, Message{Kind::Warning, caption, text});
}
void Messages::error(QWidget *parent, const QString &text)
{
    show(parent, Kind::Error, text);
}
void Messages::information(QWidget *parent, const QString &text)
{
    show(parent, Kind::Information, text);
}
void Messages::information(QWidget *parent, const QString &caption, const QString &text)
{
    show(parent, Message{Kind::Information, caption, text});
}
bool Messages::confirm(QWidget *parent, const QString &text)
{
    return show(parent, Kind::Confirm, text);
}
bool Messages::question(QWidget *parent, const QString &text)
{
    return show(parent, Kind::Question, text);
}
void Messages::plain(QWidget *parent, const QString &text)
{
    show(parent, Kind::Plain, text);
}
void Messages::failure(QWidget *parent, const QString &text, const QString &detail)
{
    // With an empty detail showBox adds no detail section.
    show(parent, Message{Kind::Failure, captionOf(Kind::Failure), text, detail});
}

Messages::Handler Messages::setHandler(Handler handler)
{
    // The moved-from static is overwritten on the next line. Passing an empty handler brings back
    // showBox.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

QString Messages::boxCaption(QWidget *parent, const Message &message)
{
    if (!message.caption.isEmpty())
        return message.caption;
    // Left to Qt, an empty title would become the application's name.
    const QString windowTitle = parent ? parent->window()->windowTitle() : QString();
    // window() climbs to the top-level window, so a message from a child widget takes that
    // window's title; with no parent or an untitled window the application title is used.
    return windowTitle.isEmpty() ? Product::applicationTitle() : windowTitle;
}

bool Messages::showBox(QWidget *parent, const Message &message)
{
    // Lives on the stack: exec() runs it modally and it is destroyed on return.
    QMessageBox box(parent);
    box.setWindowTitle(boxCaption(parent, message));
    box.setText(message.text);
    if (!message.detail.isEmpty())
        box.setDetailedText(message.detail);
    switch (message.kind) {
    case Kind::Warning:
    case Kind::Confirm:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
    case Kind::Failure:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Information:
    case Kind::Question:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // button() returns the Yes and No buttons only after setStandardButtons has created them,
    // hence this order.
    if (message.isQuestion()) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Evet"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Hayır"));
        // Enter on a delete question keeps the row: deleting takes a deliberate "Evet".
        box.setDefaultButton(message.kind == Kind::Confirm ? QMessageBox::No : QMessageBox::Yes);
        // Escape or closing the box answers No, so show returns false.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        // exec() then returns Ok, never Yes, so showBox returns false for every non-question.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    }
    // Runs after the title and text are set, because it measures both.
    giveTextRoom(box);
    return box.exec() == QMessageBox::Yes;
}

namespace {

// Qt texts that Qt's Turkish translation does not hold: the type column of the file dialog names
// a folder in the file icon provider's own words.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // An empty result tells Qt this translator has no text, so other translators or the source
        // text are used.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{
            {"Folder", QStringLiteral("Klasör")},
            {"Drive", QStringLiteral("Sürücü")},
            {"Shortcut", QStringLiteral("Kısayol")},
            {"Unknown", QStringLiteral("Bilinmiyor")},
        };
        // An unlisted source text gives an empty string, leaving the text to the other
        // translators.
        return texts.value(QByteArray(sourceText));
    }
    // A bare QTranslator with no file loaded reports itself empty; this one holds its texts in
    // code.
    bool isEmpty() const override { return false; }
};

} // namespace

bool Messages::installTurkishTranslation(QCoreApplication &application)
{
    // Parented to the application, which owns and deletes it. Qt asks the most recently installed
    // translator first, so these texts are used only where qtbase_tr has none.
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_tr"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On a failed load the folder texts stay installed although false is returned.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// --- MessageRecorder -------------------------------------------------------------------------

MessageRecorder::MessageRecorder()
{
    // The lambda captures this; the recorder cannot be copied, so the pointer stays valid until
    // the destructor replaces the handler.
    m_previous = Messages::setHandler([this](QWidget *, const Messages::Message &message) {
        m_shown.push_back(message);
        if (!message.isQuestion())
            return false;
        // Answers are used in order, then the default. For example, answer({false, true}) followed
        // by three questions gives false, true, true. bool() converts the vector<bool> element
        // proxy.
        return m_nextAnswer < m_answers.size() ? bool(m_answers[m_nextAnswer++]) : m_defaultAnswer;
    });
}

MessageRecorder::~MessageRecorder()
{
    Messages::setHandler(std::move(m_previous));
}

void MessageRecorder::answer(const std::vector<bool> &answers)
{
    // Appends after any answers not yet used; used ones stay in the vector and are skipped by the
    // index.
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
}

QStringList MessageRecorder::texts() const
{
    QStringList texts;
    // In the order shown, non-questions included.
    for (const Messages::Message &message : m_shown)
        texts << message.text;
    return texts;
}
