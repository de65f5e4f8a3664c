// Writes COUNT spendings into a company database, committing every ten, and prints "tamam".
// tst_sharedfile starts two of these at once on the same file.
#include "data/ConnectionSettings.h"
#include "data/fb/Connection.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "data/fb/Statement.h"

#include <QCoreApplication>
#include <QTextStream>

// Opens the connection that ConnectionSettings gives for the name in argument 1, prepares one
// INSERT and runs it argument-2 times, binding a fixed amount of 10.0 and argument 3 as the
// description; the ID comes from the generator inside the statement itself. A wrong argument count
// exits with 2 before the runtime is configured. An fb::Error prints its text and exits with 1.
// Rows after the last multiple of ten are left to close(), which tst_connection shows commits
// pending work.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    fb::Runtime::configure();
    QTextStream out(stdout);
    try {
        fb::Connection connection;
        connection.open(ConnectionSettings::defaults().parametersFor(arguments.at(1)));
        fb::Statement insert(
            connection,
            QStringLiteral(
                "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, HARCAMA, "
                "ACIKLAMA) VALUES (GEN_ID(GEN_KREDI_KART_HARCAMA_ID, 1), 1, 1, CURRENT_DATE, "
                "CURRENT_DATE, :TUTAR, :ACIKLAMA)"));
        const int count = arguments.at(2).toInt();
        for (int i = 1; i <= count; ++i) {
            insert.setParameter(QStringLiteral("TUTAR"), 10.0);
            insert.setParameter(QStringLiteral("ACIKLAMA"), arguments.at(3));
            insert.execute();
            if (i % 10 == 0)
                connection.commitRetaining();
        }
        connection.close();
        out << "tamam\n";
    } catch (const fb::Error &error) {
        out << error.text() << '\n';
        return 1;
    }
    fb::Runtime::shutdown();
    return 0;
}
