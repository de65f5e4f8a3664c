/*
 * Data-driven Qt tests of fb::SqlText. translateParameters turns named :parameters into ? marks
 * and returns their names, and scriptStatements splits a script into statements. Each *_data
 * method fills a table of named columns, and QTest runs the matching test method once per row,
 * fetching those columns by name and type.
 */
#include "data/fb/SqlText.h"

#include <QTest>

using fb::SqlText;

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void translateParameters_data();
    void translateParameters();
    void scriptStatements_data();
    void scriptStatements();
};

void TestSqlText::translateParameters_data()
{
    // These column names and types must match the QFETCH lines in translateParameters, or the test
    // fails at run time.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("one parameter") << "select * from t where KART_ID=:ID"
                                   << "select * from t where KART_ID=?" << QStringList{"ID"};
    // Names come back uppercased and once per occurrence, so :p1 twice gives two "P1" entries, one
    // for each ? in order.
    QTest::newRow("repeated name, any case")
        << "where a = :p1 or b = :P1 and c = :Tarih"
        << "where a = ? or b = ? and c = ?" << QStringList{"P1", "P1", "TARIH"};
    QTest::newRow("colon inside a string literal is text")
        << "select '12:30', ':X' from t where x = :x"
        << "select '12:30', ':X' from t where x = ?" << QStringList{"X"};
    QTest::newRow("escaped quote does not end the literal")
        << "select 'it''s :not' from t where y = :y"
        << "select 'it''s :not' from t where y = ?" << QStringList{"Y"};
    QTest::newRow("comments and quoted identifiers are left alone")
        << "select \":A\" -- :B\n from t /* :C */ where d = :d"
        << "select \":A\" -- :B\n from t /* :C */ where d = ?" << QStringList{"D"};
    // A name may hold non-ASCII letters; uppercasing keeps ÖDEME as it is.
    QTest::newRow("Turkish letters in a name") << "where x = :ÖDEME"
                                               << "where x = ?" << QStringList{"ÖDEME"};
    // Only the parameter in the EXECUTE BLOCK header becomes a ?; :K in the body is the block's
    // own variable and stays.
    QTest::newRow("execute block body keeps its variables")
        << "EXECUTE BLOCK (K INTEGER = :KART) AS DECLARE N INTEGER; BEGIN N = :K; END"
        << "EXECUTE BLOCK (K INTEGER = ?) AS DECLARE N INTEGER; BEGIN N = :K; END"
        << QStringList{"KART"};
}

void TestSqlText::translateParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const SqlText::Translated translated = SqlText::translateParameters(sql);
    QCOMPARE(translated.sql, expected);
    QCOMPARE(translated.names, names);
}

void TestSqlText::scriptStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("plain statements, last without terminator")
        << "create table a (id integer);\n\ncreate table b (id integer)"
        << QStringList{"create table a (id integer)", "create table b (id integer)"};
    // SET TERM switches the terminator to ^ and back; the SET TERM lines themselves are not
    // returned as statements.
    QTest::newRow("set term block keeps inner semicolons")
        << "SET TERM ^ ;\nCREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END^\nSET TERM ; ^\n"
           "create index i on a (id);"
        << QStringList{"CREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END",
                       "create index i on a (id)"};
    // Comment text after a terminator stays at the front of the next statement.
    QTest::newRow("terminator inside strings and comments does not split")
        << "insert into a values ('x;y'); -- note; here\n/* a; b */ insert into a values (2);"
        << QStringList{"insert into a values ('x;y')",
                       "-- note; here\n/* a; b */ insert into a values (2)"};
    // SET SQL DIALECT and SET NAMES are dropped, while SET GENERATOR is kept as a statement.
    QTest::newRow("comment-only pieces and client SET statements are dropped")
        << "SET SQL DIALECT 3;\nSET NAMES UTF8;\n-- only a comment\n;\nSET GENERATOR G TO 5;"
        << QStringList{"SET GENERATOR G TO 5"};
}

void TestSqlText::scriptStatements()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(SqlText::scriptStatements(script), statements);
}

// No application object is made, since the tests only use strings.
QTEST_APPLESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
