#include "ui/qt/session.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace {
gsessionWatch* installed = nullptr;
bool agreed = false;

// The desktop's session manager: its question comes as a request to commit data, and the end
// as the application quitting (after its windows were asked to close).
void connectToDesktop()
{
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, [](QSessionManager& manager) {
        // Without the user at hand nothing can be asked: the session may end.
        bool mayEnd = true;
        if (manager.allowsInteraction()) {
            mayEnd = gsessionWatch::queryEnd();
            manager.release();
        } else {
            agreed = true;
        }
        if (!mayEnd)
            manager.cancel();
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        if (agreed)
            gsessionWatch::end(true);
    });
}
}

gsessionWatch::~gsessionWatch()
{
    if (installed == this)
        installed = nullptr;
}

gsessionWatch* gsessionWatch::install(gsessionWatch* watch)
{
    connectToDesktop();
    gsessionWatch* previous = installed;
    installed = watch;
    return previous;
}

bool gsessionWatch::queryEnd()
{
    bool mayEnd = installed ? installed->OnQueryEndSession() : true;
    agreed = mayEnd;
    return mayEnd;
}

void gsessionWatch::end(bool ending)
{
    bool wasAgreed = agreed;
    agreed = false;
    if (installed && (wasAgreed || !ending))
        installed->OnEndSession(ending);
}

bool gsessionWatch::endAgreed() { return agreed; }
