// Keys before the focused widget sees them: the application's watch of typed characters, then
// the keyboard shortcuts of the frame's commands.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/qt/layerqueue.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"

namespace qtlayer {
namespace {
class acceleratorFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Gives the watches their turn first, then tries the shortcuts of the top-level window that holds
// the widget. True, which stops the event in Qt, comes only from a command that runCommand reports
// as run.
bool acceleratorFilter::eventFilter(QObject* watched, QEvent* e)
{
    const bool press = e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress ||
                       e->type() == QEvent::MouseButtonDblClick || e->type() == QEvent::NonClientAreaMouseButtonPress;
    // Queued, so the watch runs after the press has been handed on; it is looked up at that time
    // and may have been removed by then.
    if (press && watched->isWidgetType() && state().pressWatch)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (std::function<void()> watch = state().pressWatch)
                    watch();
            },
            Qt::QueuedConnection);
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(e);
    // The local copy lets a watch replace or remove itself while it runs.
    if (!key->text().isEmpty())
        if (std::function<void()> watch = state().characterKeyWatch)
            watch();
    QWidget* top = static_cast<QWidget*>(watched)->window();
    gwindow* frame = windowOf(top);
    if (!frame || frame->accelerators().empty())
        return false;
    return runAccelerator(*frame, frame->accelerators(), *key);
}

}

bool runAccelerator(gwindow& window, const std::vector<gaccelerator>& table, const QKeyEvent& key)
{
    uint32_t vk = virtualKeyFromQt(key.key());
    uint32_t modifiers = 0;
    if (key.modifiers() & Qt::ShiftModifier)
        modifiers |= accShift;
    if (key.modifiers() & Qt::ControlModifier)
        modifiers |= accControl;
    if (key.modifiers() & Qt::AltModifier)
        modifiers |= accAlt;
    // Modifiers must match exactly: Ctrl+Shift+S does not set off an entry for Ctrl+S. The first
    // matching entry decides, even when its command returns false.
    for (const gaccelerator& a : table)
        if (a.key == vk && a.modifiers == modifiers)
            return window.runCommand(a.command);
    return false;
}

QObject* makeAcceleratorFilter() { return new acceleratorFilter; }
}

void gqtLayer::watchCharacterKeys(std::function<void()> watch) { qtlayer::state().characterKeyWatch = std::move(watch); }

void gqtLayer::watchPresses(std::function<void()> watch) { qtlayer::state().pressWatch = std::move(watch); }

bool gqtLayer::shiftKeyDown() { return (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; }

namespace {
// Made at the first use, so it can be set at any time during start-up.
std::function<void()>& beepWatch()
{
    static std::function<void()> watch;
    return watch;
}
}

void gqtLayer::beep()
{
    // The watch runs before the sound; an empty function ends the watching.
    if (beepWatch())
        beepWatch()();
    QApplication::beep();
}

void gqtLayer::watchBeeps(std::function<void()> watch) { beepWatch() = std::move(watch); }
