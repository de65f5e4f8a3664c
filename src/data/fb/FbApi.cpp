#include "FbApi.h"

#include <QByteArray>
#include <ibase.h>
#include <vector>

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
    // Every ISC code and the operating system's error number, in the vector's argument pairs.
    std::vector<long> gdsCodes;
    int osError = 0;
    for (const intptr_t *p = errors; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            gdsCodes.push_back(long(*p));
        else if (kind == isc_arg_unix && osError == 0)
            osError = int(*p);
        else if (kind == isc_arg_cstring)
            ++p; // a length and a pointer
        ++p;
    }
    return Error(text, sqlCode, gdsCodes, osError);
}

Status::Status()
    : BaseStatusWrapper(master()->getStatus())
{}

Status::~Status()
{
    dispose();
}

} // namespace fb::detail
