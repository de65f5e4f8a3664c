#pragma once

#include <QString>
#include <functional>
#include <vector>

class QCoreApplication;
class QWidget;

// The program's message boxes, one function per kind, all in Turkish. Every box goes through
// one handler: the default shows a modal QMessageBox; tests install their own (see
// MessageRecorder) and read what would have been shown.
class Messages
{
public:
    enum class Kind
    {
        Warning,     // "Uyarı", warning icon: refused rights, missing input
        Error,       // "Uyarı", error icon: wrong user name or password
        Information, // "Bilgi", information icon: nothing to change, completion notices
        Confirm,     // "Dikkat", warning icon, Evet/Hayır with Hayır the default: deletions
        Question,    // "Onay", information icon, Evet/Hayır: whether to save changes
        Plain,       // no caption of its own, no icon: field checks of the administration windows
        Failure,     // "Hata", error icon: a database or file error stopped an action
    };
    struct Message
    {
        Kind kind;
        QString caption;
        QString text;
        QString detail{}; // shown under the text on request: the failing part's own words
        bool isQuestion() const { return kind == Kind::Confirm || kind == Kind::Question; }
    };
    // Shows one message; for a question, returns true for Evet. Not owned by anyone.
    using Handler = std::function<bool(QWidget *parent, const Message &message)>;

    static void warning(QWidget *parent, const QString &text);
    // A warning under another caption; an empty one gives the box the window's title (the
    // import's start row check): warning icon, OK.
    static void warning(QWidget *parent, const QString &caption, const QString &text);
    static void error(QWidget *parent, const QString &text);
    static void information(QWidget *parent, const QString &text);
    // A notice whose window names another caption (the card definitions window refuses to
    // delete a card with supplementary cards under "Uyarı"): information icon, OK.
    static void information(QWidget *parent, const QString &caption, const QString &text);
    static bool confirm(QWidget *parent, const QString &text);
    // A delete confirmation whose window names another caption (the users window asks under
    // "Bilgi"): warning icon, Evet/Hayır.
    static bool confirm(QWidget *parent, const QString &caption, const QString &text);
    static bool question(QWidget *parent, const QString &text);
    // A yes/no question under another caption (the exit question asks under "Uyarı"):
    // information icon, Evet/Hayır.
    static bool question(QWidget *parent, const QString &caption, const QString &text);
    static void plain(QWidget *parent, const QString &text);
    // A failure: one sentence saying what failed; `detail` is the failing part's own text.
    static void failure(QWidget *parent, const QString &text, const QString &detail = {});

    static QString captionOf(Kind kind);
    // Replaces the handler; an empty one restores the message boxes. Returns the previous one.
    static Handler setHandler(Handler handler);
    // The default handler: a modal QMessageBox with Turkish buttons.
    static bool showBox(QWidget *parent, const Message &message);
    // The title of the box showing `message`: its caption, or for a message without one (a
    // plain box) the title of the window it belongs to, or else the program's title.
    static QString boxCaption(QWidget *parent, const Message &message);

    // Loads Qt's own Turkish texts (qtbase_tr) for the standard dialogs, and the few that file
    // lacks (the file dialog's "Klasör"); main() calls it once after creating the application.
    // Returns false when Qt's translation is not installed; the message boxes set their button
    // texts themselves and stay Turkish either way.
    static bool installTurkishTranslation(QCoreApplication &application);

private:
    static bool show(QWidget *parent, Kind kind, const QString &text);
    static bool show(QWidget *parent, const Message &message);
};

// Test double: while it lives, messages are recorded instead of shown and questions get the
// answers given (Evet when none is left). Restores the previous handler when destroyed.
//
//     MessageRecorder messages;
//     messages.answer({false});            // the first question gets Hayır
//     window.deleteButton->click();
//     QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istiyor musunuz?"});
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Answers for the next questions, in order.
    void answer(const std::vector<bool> &answers);
    void setDefaultAnswer(bool answer) { m_defaultAnswer = answer; }

    const std::vector<Messages::Message> &shown() const { return m_shown; }
    QStringList texts() const;
    bool isEmpty() const { return m_shown.empty(); }
    const Messages::Message &last() const { return m_shown.back(); }
    void clear() { m_shown.clear(); }

private:
    std::vector<Messages::Message> m_shown;
    std::vector<bool> m_answers;
    size_t m_nextAnswer = 0;
    bool m_defaultAnswer = true;
    Messages::Handler m_previous;
};
