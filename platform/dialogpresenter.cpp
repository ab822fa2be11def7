/*
 * Carries a dialog's open, update and close from the owner's thread to the user-interface thread,
 * where the presenter in force does the work. The presenter is looked up when the work runs there,
 * not when it is requested.
 */
#include "platform/dialogpresenter.h"

#include <atomic>

#include "platform/uithread.h"

namespace {
std::atomic<dialogPresenter*> presenterInForce{nullptr};
}

// Returns the first match, so of several labels sharing an id only the first is found. The pointer
// goes into the controls vector and is invalid once that reallocates.
gdialogControl* gdialogForm::find(int32_t id)
{
    for (gdialogControl& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

const gdialogControl* gdialogForm::find(int32_t id) const
{
    for (const gdialogControl& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

dialogPresenter* dialogPresenter::install(dialogPresenter* presenter) { return presenterInForce.exchange(presenter); }

dialogPresenter* dialogPresenter::current() { return presenterInForce.load(); }

bool openDialogWindow(const gdialogForm& form, gdialogSession& session)
{
    // The form is copied: the window keeps its own while the owner goes on with its copy.
    auto shown = askUiThread([copy = form, &session]() {
        dialogPresenter* presenter = presenterInForce.load();
        return presenter && presenter->open(copy, session);
    });
    // No answer from the user-interface thread counts as not shown.
    return shown.value_or(false);
}

void updateDialogWindow(gdialogSession& session, const gdialogForm& form)
{
    // The form travels as a copy but the session by reference, so the session must still exist
    // when this runs.
    guiThread::current().call(
        [copy = form, &session]() {
            if (dialogPresenter* presenter = presenterInForce.load())
                presenter->update(session, copy);
        },
        nullptr);
}

void closeDialogWindow(gdialogSession& session)
{
    guiThread::current().call(
        [&session]() {
            if (dialogPresenter* presenter = presenterInForce.load())
                presenter->close(session);
        },
        nullptr);
}
