/*
 * Keeps the current text of a station parameter and tells its followers when it is set.
 * setDefaults and setValue put the text in place under the mutex, then queue an announcement whose
 * execute walks the listener chain. While the station file is read, follow finds or makes the
 * parameter by name and puts the listener at the head of that chain.
 */
#include "registers/gstationParameter.h"

#include <cstring>
#include <utility>

#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "registers/gstationParameterTable.h"
#include "registers/stationParameterStore.h"

namespace {
// The listeners are read when the request runs, not when it is queued: a block read after the
// parameter's own still hears the text it took at its end.
class gstationParameterAnnouncement : public grequest {
public:
    explicit gstationParameterAnnouncement(gstationParameter& parameter) : parameter(parameter) {}
    void execute() override
    {
        for (gstationParameterListener* l = parameter.firstListener(); l; l = l->nextListener)
            l->parameterChanged();
    }

private:
    gstationParameter& parameter;
};

bool sameBytes(const gstr& a, const gstr& b)
{
    // Equal lengths come first so that memcmp stays inside both texts; at length 0 the data
    // pointers are not used at all.
    return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, static_cast<size_t>(a.length)) == 0);
}
}

int gstationParameterListener::follow(const gstr& value)
{
    // A listener has a single nextListener, so joining a second parameter would overwrite that
    // link and break the first one's chain.
    if (followed)
        return setter::givenTwice;
    gstr name;
    if (!name.interpret(value.c_str()) || name.isEmpty())
        return setter::badValue;
    followed = parameterTable.crossReferenceElement(name, undefinedReferenceCount);
    followed->addListener(*this);
    return setter::accepted;
}

gdatabaseTableType* gstationParameter::getClass() const { return &parameterType; }

int gstationParameter::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwDEFAULT)
        return gdefinitionObject::setAttribute(token, value);
    if (!defaultText.isNull())
        return setter::givenTwice;
    gstr text;
    if (value.isEmpty() || !text.interpret(value.c_str()))
        return setter::badValue;
    // A null defaultText means not given, so an empty DEFAULT is made non-null; otherwise a second
    // DEFAULT would be accepted.
    if (text.isNull())
        text.setLength(0);
    defaultText = std::move(text);
    return setter::accepted;
}

void gstationParameter::setDefaults()
{
    gdefinitionObject::setDefaults();
    if (defaultText.isNull())
        defaultText.setLength(0);
    gstr stored;
    // Any result other than 1 falls back to defaultText, which therefore has to be settled first.
    const bool found = readStationParameter(stored, name) == 1;
    {
        gmutexLock lock(mutex);
        currentText = found ? std::move(stored) : defaultText;
    }
    announceChange();
}

void gstationParameter::getValue(gstr& text)
{
    gmutexLock lock(mutex);
    text = currentText;
}

void gstationParameter::setValue(gstr text)
{
    {
        gmutexLock lock(mutex);
        currentText = std::move(text);
        // The store changes under the same lock as the text, so two threads setting the parameter
        // at once cannot leave one text in memory and the other in the store.
        if (sameBytes(currentText, defaultText))
            deleteStationParameter(name);
        else
            writeStationParameter(currentText, name);
    }
    announceChange();
}

void gstationParameter::addListener(gstationParameterListener& listener)
{
    listener.nextListener = listeners;
    listeners = &listener;
}

void gstationParameter::announceChange() { (new gstationParameterAnnouncement(*this))->queue(grequestWait::senderGoesOn); }
