#include "FbApi.h"

#include <QByteArray>
#include <ibase.h>

namespace fb::detail {

Firebird::IMaster *master()
{
    static Firebird::IMaster *const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *const instance = master()->getUtilInterface();
    return instance;
}

Error errorFromStatus(Firebird::IStatus *status)
{
    QByteArray buffer(4096, '\0');
    const unsigned length = util()->formatStatus(buffer.data(), buffer.size(), status);
    buffer.truncate(int(qMin<unsigned>(length, unsigned(buffer.size()))));
    const QString text = QString::fromUtf8(buffer).trimmed();

    const intptr_t *errors = status->getErrors();
    // isc_sqlcode reads the legacy status vector, which has the same layout on this platform.
    const int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS *>(errors)));
    const long gdsCode = (errors[0] == isc_arg_gds) ? long(errors[1]) : 0;
    return Error(text, sqlCode, gdsCode);
}

Status::Status()
    : BaseStatusWrapper(master()->getStatus())
{}

Status::~Status()
{
    dispose();
}

} // namespace fb::detail
