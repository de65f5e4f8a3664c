#pragma once

// Internal to the database layer: access to the client library's master interface and a
// status wrapper that turns every failed call into fb::Error.

#include "Error.h"

#include <firebird/Interface.h>

namespace fb::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();

// Formats a failed status the way the database does and builds the exception for it.
Error errorFromStatus(Firebird::IStatus *status);

class Status : public Firebird::BaseStatusWrapper<Status>
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    static void checkException(Status *status)
    {
        if (status->dirty && (status->getState() & Firebird::IStatus::STATE_ERRORS))
            throw errorFromStatus(status->status);
    }
};

// Releases a reference-counted interface (statement, result set, metadata) when it goes.
template<typename T> struct Releaser
{
    void operator()(T *object) const
    {
        if (object)
            object->release();
    }
};

} // namespace fb::detail
