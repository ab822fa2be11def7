#pragma once
// This test process as a whole console, with its real windows (offscreen), in the folders of a
// consoleHome: what its operator would see can be rendered and looked at, while the consoles it
// links to run as processes of their own (support/testConsole.h).
//
//     consoleHome a(env.dir(), "a", "127.0.0.2");
//     viewerConsole viewer(a);
//     ASSERT_TRUE(viewer.started());
//     CScreenDoc* doc = viewer.waitForScreen("B", "POMPE");
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/consoleApp.h"
#include "app/consoleWindows.h"
#include "network/gremoteStation.h"
#include "platform/registry.h"
#include "screens/gscreen.h"
#include "support/qt/uiharness.h"
#include "support/testConsole.h"
#include "ui/windows/screenDoc.h"

class viewerConsole {
public:
    explicit viewerConsole(const consoleHome& home, std::vector<std::string> arguments = {"--nologo"})
    {
        registryClose();
        for (const std::string& entry : home.environment()) {
            const std::string name = entry.substr(0, entry.find('='));
            const char* old = std::getenv(name.c_str());
            saved.push_back({name, old != nullptr, old ? old : ""});
            setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
        }
        console = std::make_unique<CConsoleApp>(windows, std::move(arguments));
        running = console->initInstance();
    }
    ~viewerConsole()
    {
        console->exitInstance();
        console.reset();
        processEventsFor(10);
        registryClose();
        for (const savedVariable& v : saved) {
            if (v.had)
                setenv(v.name.c_str(), v.value.c_str(), 1);
            else
                unsetenv(v.name.c_str());
        }
    }
    viewerConsole(const viewerConsole&) = delete;
    viewerConsole& operator=(const viewerConsole&) = delete;

    bool started() const { return running; }

    // The document of the screen of the station (a linked one's name, or "" for this
    // console's own) once its window shows, handling events meanwhile; null after boundMs.
    CScreenDoc* waitForScreen(const std::string& station, const std::string& screen, int boundMs = 30000)
    {
        for (int waited = 0; waited < boundMs; waited += 20) {
            for (CScreenDoc* doc : screenDocumentTemplate.documents())
                if (shows(*doc, station, screen))
                    return doc;
            processEventsFor(20);
        }
        return nullptr;
    }

private:
    struct savedVariable {
        std::string name;
        bool had;
        std::string value;
    };
    static bool shows(const CScreenDoc& doc, const std::string& station, const std::string& screen)
    {
        const gscreen* s = doc.screen();
        if (!s || !doc.view() || s->name.compareNoCase(gstr(screen.c_str())) != 0)
            return false;
        const bool linked = s->station && s->station != localStation;
        if (station.empty())
            return !linked;
        return linked && s->station->name.compareNoCase(gstr(station.c_str())) == 0;
    }

    consoleWindows windows;
    std::unique_ptr<CConsoleApp> console;
    std::vector<savedVariable> saved;
    bool running = false;
};
