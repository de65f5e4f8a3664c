/*
 * Drives each editor widget with simulated keys or direct value calls, then checks the value it
 * reports, whether it counts as acceptable, and the text it shows. The date, time, amount and mask
 * editors are tried with partial and invalid typing. The spin, check and lookup editors are tried
 * for how stored values map to what is shown and back. EditorDelegate's helpers decide whether an
 * edit is written at all. Only the lookup test builds a database, in its own TestFolder, and the
 * runtime is shut down once after all tests.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/EditorDelegate.h"
#include "ui/Editors.h"

#include <QTest>

// The editors: what typing gives, what a stored value shows, and what is refused.
class TestEditors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void dateTyping_data();
    void dateTyping();
    void timeTyping_data();
    void timeTyping();
    void timeSteps_data();
    void timeSteps();
    void amountTyping_data();
    void amountTyping();
    void amountShowsTurkishSeparators_data();
    void amountShowsTurkishSeparators();
    void masks_data();
    void masks();
    void storedMaskedValuesComeBack_data();
    void storedMaskedValuesComeBack();
    void spinHasAMinimumAndNoMaximum();
    void checkBox_data();
    void checkBox();
    void lookupShowsOneFieldAndStoresAnother();
    void unacceptableInputIsNotWritten();
};

void TestEditors::dateTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("acceptable");
    // Eight digits fill the dd.mm.yyyy mask; the points come from the mask itself.
    QTest::newRow("digits fill the mask") << "05032023" << QVariant(QDate(2023, 3, 5)) << true;
    QTest::newRow("29 February of a leap year")
        << "29022024" << QVariant(QDate(2024, 2, 29)) << true;
    // 2023 is not a leap year, so the date is invalid: the value stays null and the editor refuses
    // it.
    QTest::newRow("29 February of another year") << "29022023" << QVariant() << false;
    QTest::newRow("31 in April") << "31042023" << QVariant() << false;
    // A half-filled mask gives no value and is not acceptable, while an untouched one is an
    // acceptable empty value.
    QTest::newRow("half typed") << "0503" << QVariant() << false;
    QTest::newRow("nothing typed is empty") << "" << QVariant() << true;
    // The mask drops the letters, and the digits that follow still fill every position.
    QTest::newRow("letters are refused by the mask")
        << "ab05032023" << QVariant(QDate(2023, 3, 5)) << true;
}

void TestEditors::dateTyping()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    QFETCH(bool, acceptable);
    DateEdit edit;
    // The editor starts empty with the cursor at 0, so typing fills the mask from its first
    // position.
    edit.setValue(QVariant());
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.isAcceptable(), acceptable);

    // A stored date is shown in dd.mm.yyyy form, and setting null clears it again.
    edit.setValue(QDate(2023, 12, 1));
    QCOMPARE(edit.text(), QString("01.12.2023"));
    edit.setValue(QVariant());
    QVERIFY(edit.value().isNull());
}

void TestEditors::timeTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("hours and minutes") << "0905" << QVariant(QTime(9, 5)) << true;
    QTest::newRow("last minute of the day") << "2359" << QVariant(QTime(23, 59)) << true;
    // Hour 24 and minute 60 are out of range: the value stays null and is not acceptable.
    QTest::newRow("hour 24") << "2400" << QVariant() << false;
    QTest::newRow("minute 60") << "1260" << QVariant() << false;
    QTest::newRow("nothing") << "" << QVariant() << true;
}

void TestEditors::timeTyping()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    QFETCH(bool, acceptable);
    TimeEdit edit;
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.isAcceptable(), acceptable);
}

void TestEditors::timeSteps_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QTime>("expected");
    // In the HH:mm text, cursor 0 or 1 lies in the hours and cursor 4 in the minutes; Ctrl with Up
    // or Down steps the section under the cursor.
    QTest::newRow("hour up") << QTime(9, 5) << 1 << int(Qt::Key_Up) << QTime(10, 5);
    QTest::newRow("minute up") << QTime(9, 5) << 4 << int(Qt::Key_Up) << QTime(9, 6);
    // Stepping minutes below zero borrows from the hour: 9:00 becomes 8:59.
    QTest::newRow("minute down past the hour")
        << QTime(9, 0) << 4 << int(Qt::Key_Down) << QTime(8, 59);
    // Stepping runs past the end of the day instead of stopping: 23:59 plus a minute gives 00:00,
    // and 0:30 minus an hour gives 23:30.
    QTest::newRow("midnight wraps forward") << QTime(23, 59) << 4 << int(Qt::Key_Up) << QTime(0, 0);
    QTest::newRow("midnight wraps back") << QTime(0, 30) << 0 << int(Qt::Key_Down) << QTime(23, 30);
}

void TestEditors::timeSteps()
{
    QFETCH(QTime, start);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QTime, expected);
    TimeEdit edit;
    edit.setValue(start);
    edit.setCursorPosition(cursor);
    QTest::keyClick(&edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(edit.value().toTime(), expected);
}

void TestEditors::amountTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("negativesAllowed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("comma decimals") << "1234,5" << true << QVariant(1234.5) << true;
    QTest::newRow("grouped") << "1.234,50" << true << QVariant(1234.5) << true;
    // Without grouping, a point is taken as the decimal point.
    QTest::newRow("point as decimal point") << "1234.50" << true << QVariant(1234.5) << true;
    QTest::newRow("negative") << "-250" << true << QVariant(-250.0) << true;
    // Under a minimum of 0 the minus key is dropped, so -250 typed gives 250, and the value is
    // still acceptable.
    QTest::newRow("minus refused under a minimum of 0")
        << "-250" << false << QVariant(250.0) << true;
    // The third decimal key is dropped, leaving 1,23.
    QTest::newRow("third decimal refused") << "1,239" << true << QVariant(1.23) << true;
    // Inconsistent grouping gives no value, and the editor does not accept it.
    QTest::newRow("badly grouped") << "12.34.5" << true << QVariant() << false;
    QTest::newRow("empty") << "" << true << QVariant() << true;
}

void TestEditors::amountTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, negativesAllowed);
    QFETCH(QVariant, value);
    QFETCH(bool, acceptable);
    AmountEdit edit;
    if (!negativesAllowed)
        edit.setMinimum(0.0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.isAcceptable(), acceptable);
}

void TestEditors::amountShowsTurkishSeparators_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << QVariant(1234.5) << "1.234,50";
    QTest::newRow("negative millions") << QVariant(-1234567.891) << "-1.234.567,89";
    QTest::newRow("zero") << QVariant(0.0) << "0,00";
    QTest::newRow("empty") << QVariant() << "";
}

void TestEditors::amountShowsTurkishSeparators()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // The locale is forced to US English so that the expected Turkish separators can only come
    // from the editor itself.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AmountEdit edit;
    edit.setValue(value);
    QCOMPARE(edit.text(), text);
    if (!value.isNull())
        QCOMPARE(edit.value().toDouble(), std::round(value.toDouble() * 100) / 100);
}

void TestEditors::masks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("acceptable");
    const QString card = MaskEdit::cardNumberMask();
    const QString phone = MaskEdit::phoneMask();
    // Typed digits fill only the digit positions; the dashes and XXXX are fixed, so eight digits
    // make a full card number.
    QTest::newRow("card number keeps its literals")
        << card << "12345678" << QVariant("1234-XXXX-XXXX-5678") << true;
    QTest::newRow("card number, letters refused")
        << card << "12ab345678" << QVariant("1234-XXXX-XXXX-5678") << true;
    // A short number gives what was typed, with the literals up to that point, but it is not
    // acceptable.
    QTest::newRow("card number, last digits missing")
        << card << "123456" << QVariant("1234-XXXX-XXXX-56") << false;
    // An untouched mask gives a null value, not the bare literals, and counts as acceptable.
    QTest::newRow("card number, nothing typed") << card << "" << QVariant() << true;
    QTest::newRow("phone, full") << phone << "2125551234" << QVariant("(212)555-1234") << true;
    QTest::newRow("phone, number missing digits")
        << phone << "21255512" << QVariant("(212)555-12") << false;
    QTest::newRow("phone, nothing typed") << phone << "" << QVariant() << true;
}

void TestEditors::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    QFETCH(bool, acceptable);
    MaskEdit edit(mask);
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.value(), value);
    QCOMPARE(edit.isAcceptable(), acceptable);
}

void TestEditors::storedMaskedValuesComeBack_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("stored");
    QTest::newRow("card number") << MaskEdit::cardNumberMask() << "4543-XXXX-XXXX-0012";
    // Stored phones with a shorter area code, or none, must come back exactly as stored and still
    // be acceptable.
    QTest::newRow("phone with three area digits") << MaskEdit::phoneMask() << "(212)555-1234";
    QTest::newRow("phone with two area digits") << MaskEdit::phoneMask() << "(12)555-1234";
    QTest::newRow("phone without area code") << MaskEdit::phoneMask() << "()555-1234";
}

void TestEditors::storedMaskedValuesComeBack()
{
    QFETCH(QString, mask);
    QFETCH(QString, stored);
    MaskEdit edit(mask);
    edit.setValue(stored);
    QCOMPARE(edit.value().toString(), stored);
    QVERIFY(edit.isAcceptable());
}

void TestEditors::spinHasAMinimumAndNoMaximum()
{
    // The argument is the minimum: below 1 nothing is stored.
    SpinEdit edit(1);
    // A null value must not be shown as the minimum.
    QVERIFY(edit.variantValue().isNull()); // a new row's empty day stays empty
    edit.setVariantValue(31);
    QCOMPARE(edit.variantValue(), QVariant(31));
    edit.setVariantValue(400); // no maximum
    QCOMPARE(edit.variantValue(), QVariant(400));
    edit.setVariantValue(QVariant());
    QVERIFY(edit.variantValue().isNull());
    // Below the minimum nothing is stored: stepping down from 1 empties the box.
    edit.setVariantValue(1);
    edit.stepBy(-1);
    QVERIFY(edit.variantValue().isNull());
    edit.stepBy(-5);
    QVERIFY(edit.variantValue().isNull());
}

void TestEditors::checkBox_data()
{
    QTest::addColumn<int>("storage");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QVariant>("afterClick");
    // The storage kind is carried as an int so it fits in a data column.
    const int integer = int(CheckEdit::Storage::Integer);
    const int text = int(CheckEdit::Storage::Text);
    QTest::newRow("1 is ticked, a click stores 0")
        << integer << QVariant(1) << int(Qt::Checked) << QVariant(0);
    // In integer storage, 0 shows greyed and null shows clear, so the two stay apart; a click on
    // either stores 1.
    QTest::newRow("0 is greyed, a click stores 1")
        << integer << QVariant(0) << int(Qt::PartiallyChecked) << QVariant(1);
    QTest::newRow("empty is clear, a click stores 1")
        << integer << QVariant() << int(Qt::Unchecked) << QVariant(1);
    QTest::newRow("True is ticked")
        << text << QVariant("True") << int(Qt::Checked) << QVariant("False");
    QTest::newRow("False is clear")
        << text << QVariant("False") << int(Qt::Unchecked) << QVariant("True");
    // Only the exact text True counts as ticked, so "true" shows clear, and a click then stores
    // True.
    QTest::newRow("true in small letters is not True")
        << text << QVariant("true") << int(Qt::Unchecked) << QVariant("True");
}

void TestEditors::checkBox()
{
    QFETCH(int, storage);
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(QVariant, afterClick);
    CheckEdit edit{CheckEdit::Storage(storage)};
    edit.setValue(stored);
    QCOMPARE(int(edit.checkState()), shown);
    // Reading the value back returns what was stored, without changing it.
    QCOMPARE(edit.value(), stored);
    edit.click();
    QCOMPARE(edit.value(), afterClick);
}

void TestEditors::lookupShowsOneFieldAndStoresAnother()
{
    TestFolder folder;
    TFrm_DataModule module;
    module.Database.setParameters(TestDatabases::createCompany(folder.file("FIRMA.FDB")));
    module.Database.open();
    // The cards are inserted as ID 7 and then ID 3, yet the item at position 0 is the one with ID
    // 3.
    module.Database.connection().execute(
        "INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (7, 'ZEYNEP ÇELİK')");
    module.Database.connection().execute(
        "INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (3, 'AHMET ŞAHİN')");
    module.Tbl_Personel.open();

    // The editor shows PERSONEL_ADI and stores ID.
    LookupEdit edit(module.Ds_Personel, "PERSONEL_ADI", "ID");
    QCOMPARE(edit.count(), 2);
    QCOMPARE(edit.itemText(0), QString("AHMET ŞAHİN")); // the list's own order
    edit.setValue(7);
    QCOMPARE(edit.currentText(), QString("ZEYNEP ÇELİK"));
    QCOMPARE(edit.value().toInt(), 7);
    edit.setCurrentIndex(0);
    // The activated signal, which a user's pick sends, is emitted here by hand; after it the value
    // follows the chosen row's ID.
    emit edit.activated(0);
    QCOMPARE(edit.value().toInt(), 3);
    // Delete clears both the value and the selection.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QVERIFY(edit.value().isNull());
    QCOMPARE(edit.currentIndex(), -1);
    // The list read again keeps the chosen value.
    edit.setValue(7);
    module.Tbl_Personel.refresh();
    QCOMPARE(edit.currentText(), QString("ZEYNEP ÇELİK"));

    // With the same field for display and value, the name itself is what is stored.
    LookupEdit byName(module.Ds_Personel, "PERSONEL_ADI", "PERSONEL_ADI");
    byName.setValue("AHMET ŞAHİN");
    QCOMPARE(byName.currentIndex(), 0);
}

void TestEditors::unacceptableInputIsNotWritten()
{
    DateEdit date;
    // "3102" half-fills the date mask, so editorValue gives no value and nothing is written.
    QTest::keyClicks(&date, "3102");
    QVERIFY(!EditorDelegate::editorValue(&date).has_value());
    AmountEdit amount;
    amount.setMinimum(0.0);
    QTest::keyClicks(&amount, "12,5");
    // An acceptable amount is handed over as its number, 12.5.
    QCOMPARE(EditorDelegate::editorValue(&amount), std::optional<QVariant>(12.5));
    // Passing through a cell changes nothing: the same value, an empty text over an empty value.
    QVERIFY(!EditorDelegate::differs(QVariant(12.5), QVariant(12.5)));
    QVERIFY(!EditorDelegate::differs(QVariant(), QVariant(QString())));
    // "12" and 12 count as the same value despite their different types.
    QVERIFY(!EditorDelegate::differs(QVariant("12"), QVariant(12)));
    QVERIFY(EditorDelegate::differs(QVariant(), QVariant("GIDA")));
    // 12.51 and 12.5 differ, so an edit of one hundredth is still written.
    QVERIFY(EditorDelegate::differs(QVariant(12.51), QVariant(12.5)));
}

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
