/*
 * kit::Error yields its stored message and reason; any other exception gives what() decoded
 * locally and an empty reason.
 */
#include "kit_Error.h"

namespace kit {

QString errorMessage(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

QString errorReason(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->reason();
    return {};
}

} // namespace kit
