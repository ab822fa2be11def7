/*
 * Implements the controls by which a screen opens another screen or starts a program, here or on
 * the linked computer that sent the screen. Keywords fill a local control, while writeTo and
 * readFrom carry it over the link: a local PROGRAM control sends its entry number, and the
 * receiving side reads that record into a gremoteProgramControl, whose run sends the number back
 * to ask for the program. A record begins with its tag byte, which the caller of readFrom must
 * already have taken from the stream.
 */
#include "screens/gscreenControls.h"

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/glinkCode.h"
#include "base/glockOrder.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "network/gremoteStation.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "definition/gsignOnState.h"
#include "script/sclIndicatorProgramTask.h"
#include "script/sclSource.h"

namespace {
// The entry of the screen a control of that screen names, in its station's table, counted as
// not defined yet when new.
gscreen* referredScreen(const gscreen& screen, const gstr& name)
{
    if (screen.station == localStation || !screen.station)
        return screenTable.crossReferenceElement(name, undefinedReferenceCount);
    return screen.station->withTables(
        [&](gremoteStation::tables& held) { return held.screens.crossReferenceElement(name, held.forwardReferences); });
}

// Below version 514 a program number travels as a string of its four bytes, low byte first.
constexpr int32_t numberAsIntegerVersion = 514;

void writeProgramNumber(gbyteStream& stream, int32_t number)
{
    if (stream.version >= numberAsIntegerVersion) {
        stream.writeInt32(number);
        return;
    }
    // The shifts work on the unsigned value: 258 becomes the bytes 2, 1, 0, 0, and
    // readProgramNumber puts them together again as 2 + 1 * 256.
    const auto n = static_cast<uint32_t>(number);
    const char bytes[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                           static_cast<char>(n >> 24)};
    gstr(bytes, 4).writeTo(stream);
}

int32_t readProgramNumber(gbyteStream& stream)
{
    if (stream.version >= numberAsIntegerVersion)
        return stream.readInt32();
    gstr number;
    number.readFrom(stream, gbadData::throws);
    if (number.length != 4)
        throw fsocketError::badData;
    // Each byte is widened to 32 bits before its shift, so that a high fourth byte does not
    // overflow a signed int.
    return static_cast<int32_t>(uint32_t{number.at(0)} | uint32_t{number.at(1)} << 8 | uint32_t{number.at(2)} << 16 |
                                uint32_t{number.at(3)} << 24);
}
}

// ---- SCREEN ----

int gscreenControlScreen::setAttribute(int32_t token, const gstr& value)
{
    if (token != kwSCREEN)
        return gwindowDefinition::setAttribute(token, value);
    if (target)
        return setter::givenTwice;
    gstr screenName;
    if (!screenName.interpret(value.c_str()) || screenName.isEmpty())
        return setter::badValue;
    target = referredScreen(owner, screenName);
    return setter::accepted;
}

// Asks only whether a screen was named; that screen's own block may still be unread.
int gscreenControlScreen::isComplete() { return target && gwindowDefinition::isComplete(); }

void gscreenControlScreen::run()
{
    if (target)
        target->show();
}

// LOCAL is looked up in the target at each call, not when the keyword is read, because the target
// may be defined after this control.
int gscreenControlScreen::isTransmitted() const { return target && !isYes(target->local); }

void gscreenControlScreen::writeTo(gbyteStream& stream) const
{
    // Not even the tag goes out for a control that is held back: receiveState would take it for
    // the start of a record.
    if (!isTransmitted())
        return;
    stream.writeByte(recordTag);
    writeDefinition(stream);
    target->name.writeTo(stream);
}

void gscreenControlScreen::readFrom(gbyteStream& stream)
{
    readDefinition(stream);
    gstr screenName;
    screenName.readFrom(stream, gbadData::throws);
    if (screenName.isNull() || screenName.isEmpty())
        throw fsocketError::badData;
    if (owner.station && owner.station != localStation) {
        target = owner.station->image().referToScreen(screenName);
        return;
    }
    target = screenTable.crossReferenceElement(screenName, undefinedReferenceCount);
}

// ---- PROGRAM ----

gqueue& screenProgramEntries()
{
    // Never destroyed: controls leave it in their destructors, which may run at exit.
    static gqueue* entries = new gqueue(glockRank::screenPrograms);
    return *entries;
}

gscreenControlProgram::gscreenControlProgram(gscreen& owner) : gwindowDefinition(owner)
{
    gqueue& entries = screenProgramEntries();
    gmutexLock lock(entries.mutex);
    entry.queue(entries);
}

gscreenControlProgram::~gscreenControlProgram()
{
    // The entry leaves before the members are destroyed, so a walk under the mutex does not meet a
    // control half gone.
    gmutexLock lock(screenProgramEntries().mutex);
    entry.remove();
}

int gscreenControlProgram::setAttribute(int32_t token, const gstr& value)
{
    if (token == kwPROGRAM || token == kwARGUMENT)
        return call.setAttribute(token, value);
    return gwindowDefinition::setAttribute(token, value);
}

int gscreenControlProgram::isComplete() { return call.program && gwindowDefinition::isComplete(); }

bool gscreenControlProgram::isAllowed(const gsignOnState& levels) const
{
    // SHOW_ALWAYS replaces only the CONTROL level test; the base class's test must pass in either
    // case.
    return (isOpenToAll() || levels.allows(actionControl)) && gwindowDefinition::isAllowed(levels);
}

bool gscreenControlProgram::isOpenToAll() const
{
    // A program only named (its block never read) keeps notGiven: it opens nothing.
    return call.program && isYes(call.program->showAlways);
}

void gscreenControlProgram::press()
{
    if (!call.namesDefinedProgram() || !sclThreadTask::mayStart() || isBusy())
        return;
    sclThreadTask::start(new sclIndicatorProgramTask(*call.program, &call.arguments, *this));
}

void gscreenControlProgram::writeTo(gbyteStream& stream) const
{
    stream.writeByte(recordTag);
    writeDefinition(stream);
    // The entry number stands for the whole call: the program's name and arguments are not written
    // here.
    writeProgramNumber(stream, entry.number);
    stream.writeByte(isOpenToAll() ? 1 : 0);
}

void gscreenControlProgram::readFrom(gbyteStream&)
{
    // Never on the link: a received PROGRAM control is a gremoteProgramControl.
    throw fsocketError::badData;
}

// ---- PROGRAM of a remote computer ----

bool gremoteProgramControl::isAllowed(const gsignOnState& levels) const
{
    return (openToAll || levels.allows(actionControl)) && gwindowDefinition::isAllowed(levels);
}

void gremoteProgramControl::writeTo(gbyteStream& stream) const
{
    stream.writeByte(recordTag);
    writeDefinition(stream);
    // programNumber is the sender's number and is passed on unchanged; entry.number is this side's
    // own.
    writeProgramNumber(stream, programNumber);
    stream.writeByte(openToAll ? 1 : 0);
}

gremoteProgramControl::~gremoteProgramControl()
{
    gremoteStation* station = owner.station;
    // The same test as in readFrom, so a control without a remote station touches no queue. One
    // whose readFrom threw comes here without having joined.
    if (!station || station == localStation)
        return;
    station->leaveRemotePrograms(entry);
}

void gremoteProgramControl::readFrom(gbyteStream& stream)
{
    readDefinition(stream);
    programNumber = readProgramNumber(stream);
    openToAll = stream.readByte() ? 1 : 0;
    gremoteStation* station = owner.station;
    if (!station || station == localStation)
        return;
    // Joined last, so that a record that breaks off does not leave a half-read control in the
    // queue.
    station->joinRemotePrograms(entry);
}

void gremoteProgramControl::press()
{
    running = 1;
    redrawButton();
}

void gremoteProgramControl::run()
{
    gremoteStation* station = owner.station;
    bool sent = false;
    if (station && station != localStation)
        sent = station->post([&](gbyteStream& link) {
            link.writeByte(linkCode::runProgram);
            // entry.number goes first as this side's name for the control, a plain integer at
            // every version; programNumber then tells the other computer what to run.
            link.writeInt32(entry.number);
            writeProgramNumber(link, programNumber);
        });
    // Without a remote station, or when post reports failure, no answer will clear the mark, so it
    // is undone here.
    if (!sent) {
        running = 0;
        redrawButton();
    }
}
