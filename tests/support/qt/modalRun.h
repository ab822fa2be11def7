#pragma once
// Modal dialogs in tests: the dialog's own loop runs, the test acts from inside it.
#include <cstdint>
#include <functional>
#include <utility>

#include <QCoreApplication>

#include "ui/qt/dialog.h"
#include "support/qt/uiharness.h"

// The modal hook for a scope: each dialog run modally meanwhile is handed to it.
struct hookScope {
    explicit hookScope(gdialog::modalHook h) { gdialog::setModalHook(std::move(h)); }
    ~hookScope() { gdialog::setModalHook(nullptr); }
};

enum class modalStart {
    asShown,
    // Made the active window first, as the user's click would: what focus and the default
    // button depend on.
    active,
};

// Runs the dialog modally; act works on it, then events are handled until it ends (Cancel
// when act left it open).
inline int64_t runModal(gdialog& dialog, const std::function<void(gdialog&)>& act, modalStart start = modalStart::asShown)
{
    gdialog::modalHook previous = gdialog::setModalHook([&](gdialog& d) {
        if (start == modalStart::active) {
            d.qwidget()->activateWindow();
            QCoreApplication::processEvents();
        }
        if (act)
            act(d);
        if (!d.ended())
            d.runCommand(2);
        for (int i = 0; i < 1000 && !d.ended(); ++i)
            processEventsFor(2);
    });
    const int64_t result = dialog.doModal();
    gdialog::setModalHook(previous);
    return result;
}
