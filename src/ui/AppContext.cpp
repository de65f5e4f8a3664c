/*
 * Holds the handles every window of a logged-in run shares and refreshes the logged-in user from
 * the users table when rights may have changed.
 */
#include "AppContext.h"

#include "data/Columns.h"
#include "data/TFrm_DataModule_Firma.h"

AppContext::AppContext(TFrm_DataModule_Firma &registry, TFrm_DataModule &company,
                       TFrm_DataModule_Rapor &reports, const Settings &settings)
    : m_registry(registry)
    , m_company(company)
    , m_reports(reports)
    , m_settings(settings)
{}

void AppContext::reloadUser()
{
    Dataset &loggedIn = m_registry.Tbl_Kullanicilar;
    const QVariant id = m_user.id();
    // Closing first forces the next open to read the table afresh, so changed rights are seen.
    if (loggedIn.isOpen())
        loggedIn.close();
    if (id.isNull()) {
        m_user = User();
        return;
    }
    loggedIn.open();
    // Closed again when the row is missing, so fromCurrentRow reads no other user's row.
    if (!loggedIn.locate(Column::Id, id))
        loggedIn.close();
    m_user = User::fromCurrentRow(loggedIn);
}
