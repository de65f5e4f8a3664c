// A child process of the tests of several users and of killed writes. It works on a company
// through the ledger as a copy of the program does:
//
//   ledger_client soak DATABASE USER PASSWORD CLIENT COUNT SEED
//       COUNT random operations as user CLIENT (see SoakClient), then what it committed.
//   ledger_client plan DATABASE LINE
//       writes a plan of four lines on card 1 and is killed (SIGKILL) as line LINE is stored.
//   ledger_client import DATABASE ROW
//       imports five rows on card 1 and is killed after ROW rows are stored.
//   ledger_client company FOLDER POINT
//       adds a company as the companies window does, killed at POINT ("prepared": its database
//       made, "stored": its row committed, "none": not at all).

#include "SoakClient.h"
#include "data/ConnectionSettings.h"
#include "data/DataFolder.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Connection.h"
#include "data/fb/Runtime.h"
#include "ledger/Ledger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <csignal>

namespace {

const QDate today(2024, 6, 15);

void openCardOne(TFrm_DataModule &module, const QString &database)
{
    module.Database.setParameters(ConnectionSettings::defaults().parametersFor(database));
    module.Database.open();
    module.Tbl_Kredi_Karti.open();
    module.Tbl_Kart_Harcama.open();
    module.Tbl_Kredi_Karti.locate(QStringLiteral("ID"), 1);
}

int plan(const QString &database, int killAt)
{
    TFrm_DataModule module;
    openCardOne(module, database);
    int stored = 0;
    QObject::connect(&module.Tbl_Kart_Harcama, &Dataset::rowInserted, [&stored, killAt] {
        if (++stored == killAt)
            ::raise(SIGKILL);
    });
    Ledger ledger(module, QStringLiteral("KILL"));
    Ledger::PlanRecord record;
    record.date = today;
    QList<InstalmentPlan::Line> lines;
    for (int k = 0; k < 4; ++k)
        lines.append({today.addMonths(k), 25.0});
    ledger.writePlan(record, lines, QDateTime(today, QTime(9, 0)));
    return 0;
}

int import(const QString &database, int killAfter)
{
    TFrm_DataModule module;
    openCardOne(module, database);
    Ledger ledger(module, QStringLiteral("KILL"));
    QList<QVariantMap> rows;
    for (int k = 0; k < 5; ++k)
        rows.append({{QStringLiteral("TARIH"), today}, {QStringLiteral("HARCAMA"), 10.0 + k}});
    ledger.importSpendings(rows, [killAfter](qsizetype stored) {
        if (stored == killAfter)
            ::raise(SIGKILL);
    });
    return 0;
}

int company(const QString &folder, const QString &point)
{
    const DataFolder data(folder);
    const ConnectionSettings connection = ConnectionSettings::defaults();
    const QString stem = data.prepareCompany(QDateTime::currentDateTime(), connection);
    if (point == QLatin1String("prepared"))
        ::raise(SIGKILL);
    fb::Connection registry;
    registry.open(connection.parametersFor(data.registryDatabase()));
    registry.execute(QStringLiteral("INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                    "VALUES (GEN_ID(GEN_FIRMA_TANIM_ID, 1), :KOD, :KOD, :YOL)"),
                     {{QStringLiteral("KOD"), QStringLiteral("YENİ %1").arg(stem)},
                      {QStringLiteral("YOL"), stem}});
    registry.commitRetaining();
    if (point == QLatin1String("stored"))
        ::raise(SIGKILL);
    data.finishCompany(stem);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    fb::Runtime::configure();
    const QStringList arguments = application.arguments();
    const QString mode = arguments.value(1);
    QTextStream out(stdout);
    int status = 2;
    try {
        if (mode == QLatin1String("soak") && arguments.size() == 8) {
            const SoakClient::Result result = SoakClient::run(
                {arguments.at(2), arguments.at(3), arguments.at(4)}, arguments.at(5).toInt(),
                arguments.at(6).toInt(), arguments.at(7).toUInt(), out);
            status = result.failures == 0 ? 0 : 1;
        } else if (mode == QLatin1String("plan") && arguments.size() == 4) {
            status = plan(arguments.at(2), arguments.at(3).toInt());
        } else if (mode == QLatin1String("import") && arguments.size() == 4) {
            status = import(arguments.at(2), arguments.at(3).toInt());
        } else if (mode == QLatin1String("company") && arguments.size() == 4) {
            status = company(arguments.at(2), arguments.at(3));
        }
    } catch (const ProgramError &error) {
        out << "F " << error.displayText() << '\n';
        status = 1;
    }
    out.flush();
    fb::Runtime::shutdown();
    return status;
}
