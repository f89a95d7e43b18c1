#include "kit_App.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {
// The receiver of the posted request; deleting it withdraws a request not yet picked up.
QPointer<QObject> g_request;
bool g_quitEndsProcess = false;
void (*g_lastStep)() = nullptr;
} // namespace

void postQuitRequest()
{
    if (g_quitEndsProcess)
        endProcess(0);
    if (!g_request)
        g_request = new QObject(QCoreApplication::instance());
    // exit(), not quit(): Qt 6's quit() closes the windows first, which would run the close
    // event (and save) on the refusal path.
    QMetaObject::invokeMethod(
        g_request, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void setQuitEndsProcess(bool ends)
{
    g_quitEndsProcess = ends;
}

bool quitRequested()
{
    return !g_request.isNull();
}

void clearQuitRequest()
{
    delete g_request.data();
}

void setLastStepBeforeEnd(void (*step)())
{
    g_lastStep = step;
}

void endProcess(int code)
{
    std::fflush(nullptr);
    if (g_lastStep)
        g_lastStep();
    std::_Exit(code);
}

} // namespace kit
