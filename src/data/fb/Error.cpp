/*
 * Builds the database layer's exception from the engine's text and its ISC codes. A Turkish
 * explanation is attached when the codes match a case the user can act on. The four-argument
 * constructor keeps every code and reports the first through gdsCode(). The three-argument one
 * wraps a single code, or none for zero, and carries no OS error number. explanationFor() tests
 * its cases in a fixed order and the first match wins. connectionLost() and ownText() read the
 * stored codes and text later.
 */
#include "Error.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <ibase.h>

namespace fb {

namespace {

// True when any code in `codes` is one of `wanted`; an empty list on either side gives false.
bool contains(const std::vector<long> &codes, std::initializer_list<long> wanted)
{
    return std::any_of(codes.begin(), codes.end(), [&](long code) {
        return std::find(wanted.begin(), wanted.end(), code) != wanted.end();
    });
}

// Shared by explanationFor() and connectionLost(), so the sentence and the flag agree on what a
// lost connection is.
const std::initializer_list<long> lostCodes{isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                            isc_lost_db_connection, isc_att_shutdown};

} // namespace

// A zero code becomes an empty list, so gdsCode() is 0 and no explanation is chosen.
Error::Error(const QString &text, int sqlCode, long gdsCode)
    : Error(text, sqlCode, gdsCode ? std::vector<long>{gdsCode} : std::vector<long>{}, 0)
{}

Error::Error(const QString &text, int sqlCode, const std::vector<long> &gdsCodes, int osError)
    : ProgramError(text)
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCodes.empty() ? 0 : gdsCodes.front())
    , m_gdsCodes(gdsCodes)
{
    // explain() is called only for a non-empty sentence, so codes with no case leave the error as
    // the text alone.
    const QString sentence = explanationFor(gdsCodes, osError);
    if (!sentence.isEmpty())
        explain(sentence);
}

QString Error::explanationFor(const std::vector<long> &codes, int osError)
{
    if (codes.empty())
        return {};
    // Some cases test only the first code, others any code in the vector. A lost connection is
    // found wherever its code stands, but a lock conflict only when it leads.
    const long first = codes.front();
    // Two users on one row: the engine's English says "deadlock" or "update conflicts".
    if (first == isc_lock_conflict || first == isc_update_conflict || first == isc_deadlock)
        return QStringLiteral("Kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor. O "
                              "kullanıcı değişikliğini kaydettikten ya da iptal ettikten sonra "
                              "yeniden deneyin.");
    // Tested after the lock cases, so codes {isc_deadlock, isc_net_read_err} give the lock
    // sentence, while {isc_io_error, isc_net_read_err} give this one.
    if (contains(codes, lostCodes))
        return QStringLiteral("Veri tabanı sunucusuyla bağlantı koptu; son işlem kaydedilmedi. "
                              "Sunucunun çalıştığını ve ağ bağlantısını denetleyin, sonra "
                              "programı yeniden açıp işlemi tekrarlayın.");
    if (contains(codes, {isc_network_error, isc_net_connect_err}))
        return QStringLiteral("Veri tabanı sunucusuna bağlanılamadı; sunucunun çalıştığını, "
                              "sunucu adıyla kapı numarasının doğru olduğunu ve bu bilgisayardan "
                              "erişilebildiğini denetleyin.");
    if (first == isc_login)
        return QStringLiteral("Veri tabanı bağlantı kullanıcısı ya da şifresi sunucuda "
                              "tanımlı değil; Ayarlar/Db_Ayar.ini dosyasının [BAGLANTI] "
                              "bölümündeki KULLANICI ve SIFRE değerlerini denetleyin.");
    if (first == isc_no_priv)
        return QStringLiteral("Veri tabanı bağlantı kullanıcısının bu işleme yetkisi yok; "
                              "Ayarlar/Db_Ayar.ini dosyasının [BAGLANTI] bölümündeki kullanıcıyı "
                              "denetleyin.");
    // A read-only database anywhere in the list, or an I/O error with EACCES, EPERM or EROFS,
    // gives the permission sentence. ENOENT then gives the missing-file one, and any other OS
    // number the general I/O one, so these three io_error tests must keep this order.
    if (contains(codes, {isc_read_only_database}) ||
        (first == isc_io_error && (osError == EACCES || osError == EPERM || osError == EROFS)))
        return QStringLiteral("Veri tabanı dosyası açılamadı ya da yazılamadı: dosya veya "
                              "klasör salt okunur ya da izin yok; dosyanın ve veri klasörünün "
                              "izinlerini denetleyin.");
    if (first == isc_io_error && osError == ENOENT)
        return QStringLiteral("Veri tabanı dosyası bulunamadı; veri klasörünün yolunu ve "
                              "dosyanın orada bulunduğunu denetleyin.");
    if (first == isc_io_error)
        return QStringLiteral("Veri tabanı dosyası okunamadı ya da yazılamadı; dosyanın yolunu, "
                              "izinlerini ve diskte yer kaldığını denetleyin.");
    if (first == isc_bad_db_format)
        return QStringLiteral("Dosya bir veri tabanı değil ya da bu sürümle açılamıyor; veri "
                              "klasöründe doğru dosyanın bulunduğunu denetleyin.");
    if (first == isc_shutdown)
        return QStringLiteral("Veri tabanı bakım için kapatılmış; yöneticinin bakımı bitirmesini "
                              "bekleyip yeniden deneyin.");
    if (first == isc_unavailable)
        return QStringLiteral("Veri tabanı hizmeti kullanılamıyor; Firebird kurulumunu ve "
                              "sunucunun çalıştığını denetleyin.");
    // Codes that match no case give an empty text; an empty list has already returned at the top.
    return {};
}

bool Error::connectionLost() const
{
    return contains(m_gdsCodes, lostCodes);
}

QString Error::ownText() const
{
    // Only a leading user-exception code is reshaped; any other first code gives the full text.
    if (m_gdsCode != isc_except)
        return text();
    // Lines: "exception N", "-NAME", "-message", "-At trigger ...".
    const QStringList lines = text().split(QLatin1Char('\n'));
    // For "exception 5\n-E_X\n-Bad value\n-At trigger T" this gives "Bad value". Fewer than three
    // lines, or a third line without "-", gives the full text.
    if (lines.size() >= 3 && lines.at(2).startsWith(QLatin1Char('-')))
        return lines.at(2).mid(1);
    return text();
}

} // namespace fb
