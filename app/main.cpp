#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>

#include "platform/qt/qtlayer.h"
#include "platform/qt/translation.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("morvik %s\n", MORVIK_VERSION_TEXT);
            return 0;
        }
    }
    // Without a display Qt would abort before the console could say why.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "morvik: no display to open the console's window on: set DISPLAY or WAYLAND_DISPLAY "
                             "(or QT_QPA_PLATFORM=offscreen to run without one)\n");
        return 1;
    }
    QApplication app(argc, argv);
    if (!installFrenchQtTexts())
        std::fprintf(stderr, "morvik: Qt's French texts are missing (qt6-translations-l10n): its standard buttons read in English\n");
    // From here the main thread is the user-interface thread: posts to windows, the bridge
    // of worker threads and the message boxes go through the layer until it stops.
    gqtLayer::start();
    std::fprintf(stderr, "morvik: opening a station is not available yet; try --version\n");
    gqtLayer::stop();
    return 1;
}
