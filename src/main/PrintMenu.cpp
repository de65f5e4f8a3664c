/*
 * Builds the eight items of the Yazdır menu, each connected through ActionGuard::wrap with the
 * window as its owner. The card reports check their right for the current user when clicked, and
 * only then build their job from the card selected in Tbl_Kredi_Karti. The three filtered reports
 * pass the spending list's period, read at click time, to the filter window. The designer item
 * opens with no rights check.
 */
#include "PrintMenu.h"

#include "data/Columns.h"
#include "data/TFrm_DataModule.h"
#include "reports/ReportMenu.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "reports/TFrm_Rapor_Filtre.h"
#include "reports/designer/TFRMTANIMLIRAPOR.h"
#include "ui/ActionGuard.h"
#include "ui/AppContext.h"
#include "ui/RightsCheck.h"

#include <QFileInfo>

PrintMenu::PrintMenu(AppContext &context, std::function<StatementCalendar::Period()> spendingPeriod,
                     QWidget *parent)
    : QMenu(parent)
    , m_context(context)
    , m_spendingPeriod(std::move(spendingPeriod))
{
    TFrm_DataModule &dm = context.company();
    TFrm_DataModule_Rapor &reports = context.reports();
    // A report of the selected card, behind its right.
    const auto cardReport = [this, &reports](GuardedAction action, std::function<ReportJob()> job) {
        // The job factory runs only after the right is granted, so the report reads the card that
        // is selected at the moment of the click.
        return [this, &reports, action, job = std::move(job)] {
            if (RightsCheck::allows(owner(), m_context.user(), action))
                reports.run(job(), owner());
        };
    };
    const auto selectedCard = [&dm] { return dm.Tbl_Kredi_Karti.value(Column::Id); };
    const auto filtered = [this](ReportMenu::FilterKind kind) {
        return [this, kind] {
            // m_spendingPeriod is called on every click, so the filter window starts from the
            // current period in the boxes.
            TFrm_Rapor_Filtre::execute(m_context, kind, m_spendingPeriod(), owner());
        };
    };

    Mn_Harcama_Listesi = item(QStringLiteral("Harcama Listesi"),
                              cardReport(GuardedAction::YazdirHarcamaListesi,
                                         [&dm] { return ReportMenu::spendingList(dm); }));
    Mn_Odeme_Listesi = item(QStringLiteral("Ödeme Listesi"),
                            cardReport(GuardedAction::YazdirOdemeListesi,
                                       [&dm] { return ReportMenu::paymentList(dm); }));
    addSeparator();
    Mn_Kart_Hesap_Ekstresi =
        item(QStringLiteral("Kart Hesap Ekstresi"), filtered(ReportMenu::KartHesapEkstresi));
    addSeparator();
    Mn_Taksit_Genel_Rapor =
        item(QStringLiteral("Taksit Genel Rapor"),
             cardReport(GuardedAction::YazdirTaksitGenelRapor, [this, &dm, selectedCard] {
                 // An invalid start of the spending period is passed on as a null QVariant rather
                 // than as an invalid date.
                 const QDate from = m_spendingPeriod().from;
                 return ReportMenu::instalments(dm, selectedCard(),
                                                from.isValid() ? QVariant(from) : QVariant());
             }));
    Mn_Aylik_Odenecek_Taksit =
        item(QStringLiteral("Aylık Ödenecek Taksit Listesi"),
             cardReport(GuardedAction::YazdirAylikOdenecekTaksitListesi, [this, &dm, selectedCard] {
                 return ReportMenu::monthlyInstalments(dm, selectedCard(), m_context.today());
             }));
    addSeparator();
    Mn_Genel_Hareket_Raporu =
        item(QStringLiteral("Genel Hareket Raporu"), filtered(ReportMenu::GenelHareketRaporu));
    Mn_Genel_Toplam_Raporu =
        item(QStringLiteral("Genel Toplam Raporu"), filtered(ReportMenu::GenelToplamRaporu));
    addSeparator();
    Mn_Cikti_Tasarla = item(QStringLiteral("Çıktı Tasarla"), [this, &dm, &reports] {
        // QFileInfo::path() keeps only the directory part of the path that templatePath gives for
        // an empty name, so the designer opens in that folder.
        TFRMTANIMLIRAPOR::open(QFileInfo(TFrm_DataModule_Rapor::templatePath(QString())).path(),
                               &reports, &dm.Ds_Kredi_Karti, owner());
    });
}

QAction *PrintMenu::item(const QString &caption, std::function<void()> action)
{
    QAction *added = addAction(caption);
    // owner() is read once here, when the item is made; the parent given to the constructor is
    // already set, so this is the parent's window.
    connect(added, &QAction::triggered, this, ActionGuard::wrap(owner(), std::move(action)));
    return added;
}

QWidget *PrintMenu::owner() const
{
    // Without a parent, the rights checks and dialogs get no owner window.
    return parentWidget() ? parentWidget()->window() : nullptr;
}
