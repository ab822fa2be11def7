/*
 * Starts and stops the window layer over Qt and answers for its fonts, colours and dialog units.
 * start() fills the shared layerState, then installs the layer's hooks in the platform interfaces;
 * stop() empties the queue first, then takes the hooks out and deletes what start() made. The
 * queue and the running flag change under the state's lock. Dialog units and character sizes
 * follow the default GUI font.
 */
#include "ui/qt/qtlayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>

#include "platform/collation.h"
#include "platform/messagebox.h"
#include "ui/qt/dispatch.h"
#include "ui/qt/layerqueue.h"
#include "ui/qt/qtext.h"
#include "ui/qt/painter.h"

using namespace qtlayer;

void gqtLayer::start()
{
    layerState& s = state();
    if (s.running)
        return;
    s.dispatcher = makeDispatcher();
    s.filter = makeAcceleratorFilter();
    qApp->installEventFilter(s.filter);
    // aboutToBlock comes just before the event loop goes to sleep, which is when no work is left.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread()))
        s.idleConnection = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, s.dispatcher, runIdleTasks);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // Relaxed is enough here: the release store of running that follows publishes the thread
        // id to a thread that reads running with acquire.
        s.uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        s.running.store(true, std::memory_order_release);
    }
    gwindowPoster::install(windowPoster());
    guiThread::install(uiBridge());
    installQtUserDialogs();
    // The model's sorts of names then agree with the lists' own.
    setDisplayCollation(compareShownBytes);
}

void gqtLayer::stop()
{
    layerState& s = state();
    if (!s.running)
        return;
    std::vector<queuedItem> dropped;
    {
        // One hold of the lock covers both the flag and the queue, so no one who takes it finds a
        // stopped layer with items waiting. The items are finished after the lock is released, so
        // that what they run may take it.
        std::lock_guard<std::mutex> hold(s.lock);
        s.running.store(false, std::memory_order_release);
        while (!s.queue.empty()) {
            dropped.push_back(std::move(s.queue.front()));
            s.queue.pop_front();
        }
    }
    finish(dropped);
    // install() hands back the poster it replaces, which tells whether the layer's own was still
    // in place.
    if (gwindowPoster::install(nullptr) != windowPoster())
        std::fprintf(stderr, "morvik: another window poster was installed over the layer's\n");
    guiThread::install(nullptr);
    removeQtUserDialogs();
    setDisplayCollation(nullptr);
    QObject::disconnect(s.idleConnection);
    qApp->removeEventFilter(s.filter);
    delete s.filter;
    s.filter = nullptr;
    delete s.dispatcher;
    s.dispatcher = nullptr;
    s.idleTasks.clear();
}

bool gqtLayer::started() { return state().running; }

bool gqtLayer::headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

size_t gqtLayer::queuedCount()
{
    layerState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.queue.size();
}

QFont gqtLayer::defaultGuiFont()
{
    layerState& s = state();
    return s.guiFont ? *s.guiFont : QApplication::font();
}

void gqtLayer::setDefaultGuiFont(const QFont& font) { state().guiFont = font; }

QPalette gqtLayer::palette() { return QApplication::palette(); }

gcolour gqtLayer::systemColour(gsystemColour which) { return paletteColour(palette(), which); }

std::string gqtLayer::stockFontFace(stockFont which)
{
    switch (which) {
    case stockFont::system: return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
    case stockFont::defaultGui: return defaultGuiFont().family().toStdString();
    case stockFont::fixedPitch: return QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString();
    }
    return {};
}

gsize gqtLayer::dialogBaseUnits()
{
    QFontMetrics m(defaultGuiFont());
    // The average width of the letters, rounded, as dialog layouts have always measured it.
    int letters = m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // There are 52 letters, so letters / 26 is twice the average, and adding 1 before halving
    // rounds it: 340 pixels give 13, then 7.
    return {(letters / 26 + 1) / 2, m.height()};
}

gsize gqtLayer::defaultGuiCharacterSize()
{
    QFontMetrics m(defaultGuiFont());
    return {m.averageCharWidth(), m.height()};
}

grect gqtLayer::mapDialogRect(const grect& units)
{
    gsize base = dialogBaseUnits();
    // The product is taken in 64 bits so that large units do not overflow; the division drops the
    // fraction: 50 units at a base of 7 give 350 / 4 = 87.
    auto mx = [&](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * base.cx) / 4); };
    auto my = [&](int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) * base.cy) / 8); };
    return {mx(units.left), my(units.top), mx(units.right), my(units.bottom)};
}
