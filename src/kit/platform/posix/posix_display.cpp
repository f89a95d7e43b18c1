// The X11 connection Qt opened, at the program's end.
#include "kit_Platform.h"

#include <QGuiApplication>
#include <sys/socket.h>
#include <xcb/xcb.h>

namespace kit_Platform {

// The server takes a client's windows away as soon as its connection closes, while the
// process's own end comes only once its memory is torn down.
void closeDisplayConnection()
{
    if (!qGuiApp)
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    ::shutdown(xcb_get_file_descriptor(x11->connection()), SHUT_RDWR);
}

} // namespace kit_Platform
