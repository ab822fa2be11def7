#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/administratorPasswordCommand.h"
#include "app/consoleApp.h"
#include "app/consoleWindows.h"
#include "app/settingsCommands.h"
#include "network/gconsoleProbe.h"
#include "ui/qt/application.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/translation.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/termination.h"

int main(int argc, char** argv)
{
    fitHeapToAddressSpace();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvik %s\n", MORVIK_VERSION_TEXT);
            return 0;
        }
        // Given on the terminal: needs no display.
        if (std::strcmp(argv[i], "--set-admin-password") == 0)
            return setAdministratorPasswordOnTerminal();
        bool exporting = std::strcmp(argv[i], "--export-settings") == 0;
        if (exporting || std::strcmp(argv[i], "--import-settings") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "morvik: %s demande un nom de fichier\n", argv[i]);
                return 2;
            }
            return exporting ? exportSettingsToFile(argv[i + 1], stderr) : importSettingsFromFile(argv[i + 1], stderr);
        }
    }
    // Without a display Qt would abort before the console could say why.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "morvik: aucun écran où ouvrir la fenêtre de la console. Donnez DISPLAY ou "
                             "WAYLAND_DISPLAY\u00a0; ou QT_QPA_PLATFORM=vnc:port=5900 et branchez un client VNC au "
                             "port 5900 (le serveur VNC de Qt écoute sur toutes les adresses, sans mot de passe)\u00a0; "
                             "ou QT_QPA_PLATFORM=offscreen pour fonctionner sans fenêtre. tools/run-console choisit "
                             "VNC de lui-même, sur l'adresse de bouclage seulement.\n");
        return 1;
    }
    // Before the first thread: a termination signal reaches a thread of its own, whatever the
    // others wait in (platform/termination.h).
    holdTerminationSignalsForTheirThread();
    gapplication app(argc, argv);
    if (!installFrenchQtTexts())
        std::fprintf(stderr, "morvik: les textes français de Qt manquent (qt6-translations-l10n)\u00a0: ses boutons "
                             "standard restent en anglais\n");
    // From here the main thread is the user-interface thread: posts to windows, the bridge
    // of worker threads and the message boxes go through the layer until it stops.
    gqtLayer::start();
    // Other consoles find this one from the start-up on (it binds once the network is ready).
    startProbeResponder();
    std::vector<std::string> arguments = app.arguments();
    int status = 1;
    {
        consoleWindows windows;
        CConsoleApp console(windows, std::move(arguments));
        console.endWithTheProcess();
        if (console.initInstance())
            status = app.run();
        else if (console.quitRequested())
            status = 0; // a termination signal ended the start-up: the end that was asked for
        console.exitInstance();
    }
    stopProbeResponder();
    gqtLayer::stop();
    registryClose();
    return status;
}
