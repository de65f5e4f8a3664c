/*
 * Tests Messages, the MessageRecorder double and ActionGuard. Recorder tests call the Messages
 * functions and then read what the recorder kept: kind, caption, text, detail and the answer it
 * returned. A recorder created in a scope takes the boxes over, and the previous one records again
 * once it goes. Real-box tests schedule a zero-delay timer before calling Messages::showBox, so
 * the timer's lambda runs inside the modal box's event loop, inspects or answers the box, and lets
 * showBox return. The guard tests throw database, trigger and other exceptions through
 * ActionGuard::run and wrap.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "support/InkCheck.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/ActionGuard.h"
#include "ui/Messages.h"
#include "ui/Product.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

// The message service, its test double, and the guard around user actions.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    // The only test that needs a database creates its own in a temporary folder.
    void initTestCase() { TestDatabases::initialise(); }
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void kindsHaveTheirCaptions_data();
    void kindsHaveTheirCaptions();
    void recorderAnswersInOrderAndRestoresTheBoxes();
    // Declared before fileDialogNamesAFolderInTurkish, which installs a translation on the
    // application; Qt Test runs slots in declaration order, so this box is checked before that
    // install.
    void questionBoxSpeaksTurkish();
    void keyAnswersTheBox_data();
    void keyAnswersTheBox();
    void boxTextKeepsTheMarksOfItsCapitals();
    void fileDialogNamesAFolderInTurkish();
    void boxWithoutCaptionTakesItsWindowsTitle_data();
    void boxWithoutCaptionTakesItsWindowsTitle();
    void guardShowsTheDatabasesTextAndStops();
    void guardShowsTheMessageLineOfATriggerException();
    void guardCatchesOtherExceptions();
};

void TestMessages::kindsHaveTheirCaptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("question");
    // Warning and Error share the caption Uyarı; only Plain records an empty caption.
    QTest::newRow("warning") << int(Messages::Kind::Warning) << "Uyarı" << false;
    QTest::newRow("error") << int(Messages::Kind::Error) << "Uyarı" << false;
    QTest::newRow("information") << int(Messages::Kind::Information) << "Bilgi" << false;
    QTest::newRow("delete confirmation") << int(Messages::Kind::Confirm) << "Dikkat" << true;
    QTest::newRow("save question") << int(Messages::Kind::Question) << "Onay" << true;
    QTest::newRow("plain box") << int(Messages::Kind::Plain) << "" << false;
    QTest::newRow("failure") << int(Messages::Kind::Failure) << "Hata" << false;
}

void TestMessages::kindsHaveTheirCaptions()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(bool, question);
    MessageRecorder messages;
    // Any box that asks gets true, so the answer shows which functions ask.
    messages.setDefaultAnswer(true);
    const QString text = "Yetkiniz Yok !";
    // Non-question kinds never assign it, so it stays false for them.
    bool answer = false;
    switch (Messages::Kind(kind)) {
    case Messages::Kind::Warning:
        Messages::warning(nullptr, text);
        break;
    case Messages::Kind::Error:
        Messages::error(nullptr, text);
        break;
    case Messages::Kind::Information:
        Messages::information(nullptr, text);
        break;
    case Messages::Kind::Confirm:
        answer = Messages::confirm(nullptr, text);
        break;
    case Messages::Kind::Question:
        answer = Messages::question(nullptr, text);
        break;
    case Messages::Kind::Plain:
        Messages::plain(nullptr, text);
        break;
    case Messages::Kind::Failure:
        Messages::failure(nullptr, text);
        break;
    }
    // Exactly one message per call, whatever its kind.
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(int(messages.last().kind), kind);
    QCOMPARE(messages.last().caption, caption);
    QCOMPARE(messages.last().text, text);
    QCOMPARE(messages.last().isQuestion(), question);
    QCOMPARE(answer, question); // only questions answer Evet
}

void TestMessages::recorderAnswersInOrderAndRestoresTheBoxes()
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        // Answers are used in order by the boxes that ask: false goes to the first confirm and
        // true to the second.
        inner.answer({false, true});
        QVERIFY(!Messages::confirm(nullptr, "Bu kaydı silmek istiyor musunuz?"));
        // A warning asks nothing and takes no answer from the queue.
        Messages::warning(nullptr, "Silinecek kayıt bulunamadı !");
        QVERIFY(Messages::confirm(nullptr, "Tüm taksitler silinecek !"));
        QVERIFY(Messages::question(nullptr, "Değişiklikler kaydedilsin mi?")); // default: Evet
        QCOMPARE(inner.texts(),
                 QStringList({"Bu kaydı silmek istiyor musunuz?", "Silinecek kayıt bulunamadı !",
                              "Tüm taksitler silinecek !", "Değişiklikler kaydedilsin mi?"}));
    }
    // The inner double is gone: the outer one records again.
    Messages::information(nullptr, "Bitti");
    // The outer recorder saw none of the inner messages.
    QCOMPARE(outer.texts(), QStringList{"Bitti"});
}

void TestMessages::questionBoxSpeaksTurkish()
{
    // The real box, without Qt's translation loaded: the buttons still read Evet and Hayır.
    QStringList buttons;
    QString title;
    // showBox blocks in the box's event loop, so this runs only once the box is the active modal
    // widget; a failed QVERIFY here leaves only this lambda.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        // Clicking No makes showBox return false.
        box->button(QMessageBox::No)->click();
    });
    const bool answer = Messages::showBox(nullptr, {Messages::Kind::Confirm,
                                                    Messages::captionOf(Messages::Kind::Confirm),
                                                    "Bu kaydı silmek istiyor musunuz?"});
    QVERIFY(!answer);
    QCOMPARE(title, QString("Dikkat"));
    // Sorted so that the check does not depend on the order in which the box lays out its buttons.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Evet", "&Hayır"}));
}

void TestMessages::keyAnswersTheBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    const int confirm = int(Messages::Kind::Confirm);
    const int question = int(Messages::Kind::Question);
    // Return on a delete confirmation answers false and on the save question true; Escape answers
    // false on both.
    QTest::newRow("Enter on a delete question keeps the row")
        << confirm << int(Qt::Key_Return) << false;
    QTest::newRow("Escape on a delete question keeps the row")
        << confirm << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter on the save question saves") << question << int(Qt::Key_Return) << true;
    QTest::newRow("Escape on the save question does not")
        << question << int(Qt::Key_Escape) << false;
}

// The real box answering a key pressed where the focus is, as the user presses it.
void TestMessages::keyAnswersTheBox()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(bool, answer);
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QWidget *focus = QApplication::focusWidget();
        // The key goes to the focused widget inside the box when there is one, as a user's key
        // press would; otherwise it goes to the box itself.
        QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key(key));
    });
    const Messages::Kind shown = Messages::Kind(kind);
    QCOMPARE(Messages::showBox(
                 nullptr, {shown, Messages::captionOf(shown), "Bu kaydı silmek istiyor musunuz?"}),
             answer);
}

void TestMessages::boxTextKeepsTheMarksOfItsCapitals()
{
    const QString text = "Önce ek kartları siliniz !";
    // Kept as the failure text if the timer never finds the box.
    QString missing = "the box did not open";
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // qt_msgbox_label is the object name Qt gives the text label of a QMessageBox.
        auto *label = box->findChild<QLabel *>("qt_msgbox_label");
        QVERIFY(label);
        const QRect area = label->rect();
        missing = InkCheck::missing(
            label, label->font(), text, [&](const QString &shown) { label->setText(shown); }, area);
        // Closing the box lets showBox return before the result is checked.
        box->button(QMessageBox::Ok)->click();
    });
    Messages::showBox(nullptr, {Messages::Kind::Information, "Uyarı", text});
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

// Qt's Turkish translation leaves the type column of the file dialog saying "Folder".
void TestMessages::fileDialogNamesAFolderInTurkish()
{
    // Installs the translation on the running application before the file icon provider is asked
    // for the type of the temporary folder.
    Messages::installTurkishTranslation(*qApp);
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), QString("Klasör"));
}

void TestMessages::boxWithoutCaptionTakesItsWindowsTitle_data()
{
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<bool>("fromAChild");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("boxTitle");
    const int plain = int(Messages::Kind::Plain);
    QTest::newRow("plain box over a window")
        << "Firma Bilgisi" << false << plain << "Firma Bilgisi";
    QTest::newRow("plain box over a control of a window")
        << "Kullanıcı Bilgisi" << true << plain << "Kullanıcı Bilgisi";
    // An empty title and a null one differ here: "" still shows a window, while QString() gives
    // the box no parent; both end with the application title.
    QTest::newRow("plain box over a window without a title")
        << "" << false << plain << Product::applicationTitle();
    QTest::newRow("plain box without a window")
        << QString() << false << plain << Product::applicationTitle();
    QTest::newRow("a caption of its own stays")
        << "Firma Bilgisi" << false << int(Messages::Kind::Warning) << "Uyarı";
}

// Qt would caption a box without a title with the application's name.
void TestMessages::boxWithoutCaptionTakesItsWindowsTitle()
{
    QFETCH(QString, windowTitle);
    QFETCH(bool, fromAChild);
    QFETCH(int, kind);
    QFETCH(QString, boxTitle);
    QWidget window;
    auto *control = new QPushButton("Tamam", &window);
    (new QVBoxLayout(&window))->addWidget(control);
    window.setWindowTitle(windowTitle);
    // A null title means no parent; otherwise the box is parented to the push button or to the
    // window itself.
    QWidget *parent = windowTitle.isNull() ? nullptr : fromAChild ? control : &window;
    // The window is shown only when it parents the box, and exposure is awaited so that the box
    // opens over it.
    if (parent) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    const Messages::Message message{Messages::Kind(kind), Messages::captionOf(Messages::Kind(kind)),
                                    "Firma Kodu boş bırakılamaz !"};
    Messages::showBox(parent, message);
    // A row with a caption of its own, like Warning's Uyarı, keeps that caption whatever the
    // window's title.
    QCOMPARE(shown, boxTitle);
    // What the program asked for is what a test double records.
    MessageRecorder messages;
    Messages::plain(parent, message.text);
    QCOMPARE(messages.last().caption, QString());
}

void TestMessages::guardShowsTheDatabasesTextAndStops()
{
    TestFolder folder;
    TFrm_DataModule module;
    module.Database.setParameters(TestDatabases::createCompany(folder.file("FIRMA.FDB")));
    module.Database.open();
    MessageRecorder messages;
    bool reachedTheEnd = false;
    // run returns false when the action throws, and the code after the failing statement never
    // runs.
    const bool finished = ActionGuard::run(nullptr, [&] {
        module.Database.connection().execute("INSERT INTO NEVI (ID, NEVI) VALUES (1, 'GIDA')");
        module.Database.connection().execute(
            "INSERT INTO NEVI (ID, NEVI) VALUES (1, 'GİYİM')"); // same key
        reachedTheEnd = true;
    });
    QVERIFY(!finished);
    QVERIFY(!reachedTheEnd);
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    // Either wording is accepted for the database's text about the duplicate key.
    QVERIFY2(messages.last().text.contains("PRIMARY", Qt::CaseInsensitive) ||
                 messages.last().text.contains("violation", Qt::CaseInsensitive),
             qPrintable(messages.last().text));
    // What was stored before the failure stays in the transaction.
    QCOMPARE(
        module.Database.connection().selectValue("SELECT NEVI FROM NEVI WHERE ID = 1").toString(),
        QString("GIDA"));

    // A later guarded step that succeeds returns true and adds no message; here it commits the
    // first row.
    QVERIFY(ActionGuard::run(nullptr, [&] { module.Database.commitRetaining(); }));
    QCOMPARE(messages.shown().size(), size_t(1));
}

void TestMessages::guardShowsTheMessageLineOfATriggerException()
{
    MessageRecorder messages;
    // The error's text has four lines, the last three each starting with a dash.
    QVERIFY(!ActionGuard::run(nullptr, [] {
        throw fb::Error("exception 3\n-E_KART_SILINEMEZ\n-Önce ek kartları siliniz !\n-At trigger "
                        "'TRG_X' line: 5, col: 9",
                        -836, 335544517L /* isc_except */);
    }));
    // Worked example: of the four lines only the third reaches the user, without its leading dash;
    // the exception's name and the trigger position are dropped.
    QCOMPARE(messages.texts(), QStringList{"Önce ek kartları siliniz !"});
}

void TestMessages::guardCatchesOtherExceptions()
{
    MessageRecorder messages;
    // A std::runtime_error and a thrown int are both caught, each making run return false with one
    // message.
    QVERIFY(!ActionGuard::run(nullptr, [] { throw std::runtime_error("disk dolu"); }));
    QVERIFY(!ActionGuard::run(nullptr, [] { throw 42; }));
    QCOMPARE(messages.shown().size(), size_t(2));
    // Both get the same generic text; the runtime_error's what() goes into detail.
    QCOMPARE(messages.shown()[0].text, QString("Beklenmeyen bir hata oluştu; işlem durduruldu."));
    QCOMPARE(messages.shown()[0].detail, QString("disk dolu"));
    QCOMPARE(messages.shown()[1].text, messages.shown()[0].text);
    // A wrapped slot runs inside the guard as well.
    auto slot = ActionGuard::wrap(nullptr, [] { throw fb::Error("bağlantı koptu"); });
    slot();
    // A plain fb::Error without the trigger layout is shown with its text unchanged.
    QCOMPARE(messages.last().text, QString("bağlantı koptu"));
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
