// The receive loop of a computer link: what the other computer writes while the link lasts, and
// what this console does with each message. Windows are not driven from here: boxes, events and
// the sign-on dialog's answers are posted to the main window, changed areas to the screens' views.
#include <memory>
#include <string>
#include <vector>

#include "base/fsocketError.h"
#include "base/gqueue.h"
#include "base/gexception.h"
#include "base/gjournalSink.h"
#include "base/plog.h"
#include "network/glinkEvent.h"
#include "network/gremoteCommandConnections.h"
#include "network/gremoteDialog.h"
#include "network/gmainWindowMessages.h"
#include "network/gremoteStation.h"
#include "network/gstationDialogue.h"
#include "network/guser.h"
#include "platform/cnumber.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "screens/gscreen.h"
#include "screens/gscreenControls.h"
#include "screens/gscreenWindows.h"
#include "script/sclLinkSession.h"
#include "script/sclTask.h"

namespace {
// How a code is handled. The register messages share one reader; the codes without a row are
// no message at all.
enum class messageKind {
    none,
    registerChange,
    journalEntry,
    message,
    question,
    input,
    warning,
    signedOnElsewhere,
    signedOnHere,
    signedOff,
    signOnRefused,
    signOnConflict,
    signOnAccepted,
    signOnChallenge,
    programEnded,
    programFailed,
    programRefused,
    userInterfaceOff,
    runtimeDialog,
    serverStopped,
    callerVariable,
    programStopped,
    relayedFailure,
};

struct messageRow {
    messageKind kind = messageKind::none;
    // A remote-command link shows no station: these codes have no business there.
    bool refusedOnCommandLink = false;
    // The warning of the code, ^1 the station's name.
    const char* text = nullptr;
};

constexpr int32_t firstCode = linkCode::registerValue;
constexpr int32_t lastCode = linkCode::relayedProgramFailure;
// Peers from this version on keep the sign-on dialog open for another try after a refusal.
constexpr int32_t retryingSignOnVersion = 511;

struct messageTable {
    messageRow rows[lastCode + 1];

    constexpr messageTable()
    {
        for (int32_t code :
             {linkCode::registerValue, linkCode::registerAcknowledgement, linkCode::registerError, linkCode::operatorMask,
              linkCode::automaticMask, linkCode::registerFullState, linkCode::displayName, linkCode::analogUnits,
              linkCode::analogDecimals, linkCode::registerHidden, linkCode::analogRange, linkCode::analogRangeCleared})
            rows[code] = {messageKind::registerChange, true};
        rows[linkCode::journalEntry] = {messageKind::journalEntry, true};
        rows[linkCode::olderMessage] = {messageKind::message, false};
        rows[linkCode::yesNoQuestion] = {messageKind::question, false};
        rows[linkCode::okCancelQuestion] = {messageKind::question, false};
        rows[linkCode::textInput] = {messageKind::input, false};
        rows[linkCode::signOnTakenOver] = {
            messageKind::warning, true,
            "Quelqu'un avec une autorisation supérieure vient d'entrer à ^1. Vous avez été forcé de sortir."};
        rows[linkCode::signOnExpired] = {messageKind::warning, true,
                                         "Votre poste sur ^1 s'est terminé. Vous avez été sorti automatiquement."};
        rows[linkCode::otherSignedOn] = {messageKind::signedOnElsewhere, true};
        rows[linkCode::yourSignOn] = {messageKind::signedOnHere, true};
        rows[linkCode::nobodySignedOn] = {messageKind::signedOff, true};
        rows[linkCode::signOnRefused] = {messageKind::signOnRefused, true,
                                         "Le nom d'usager et le mot de passe pour ^1 ne sont pas valides."};
        rows[linkCode::signOnConflict] = {messageKind::signOnConflict, true};
        rows[linkCode::signOnOutranked] = {messageKind::signOnRefused, true,
                                           "Quelqu'un avec une autorisation égale ou supérieure est déjà entré à ^1."};
        rows[linkCode::signOnNotAllowed] = {messageKind::signOnRefused, true, "^1 n'accepte pas d'entrées à distance."};
        rows[linkCode::programEnded] = {messageKind::programEnded, false};
        rows[linkCode::programFailed] = {messageKind::programFailed, false};
        rows[linkCode::programRefused] = {messageKind::programRefused, true,
                                          "Vous n'avez pas la permission d'exécuter la télécommande demandée sur la station ^1."};
        rows[linkCode::stationClosing] = {messageKind::userInterfaceOff, false};
        rows[linkCode::localSignOnTookOver] = {
            messageKind::warning, true,
            "Quelqu'un vient d'entrer à ^1 sur l'ordinateur même de ^1. Vous avez été forcé de sortir."};
        rows[linkCode::informationMessage] = {messageKind::message, false};
        rows[linkCode::plainMessage] = {messageKind::message, false};
        rows[linkCode::stopMessage] = {messageKind::message, false};
        rows[linkCode::dialogDescription] = {messageKind::runtimeDialog, false};
        rows[linkCode::dialogUpdate] = {messageKind::runtimeDialog, false};
        rows[linkCode::signOnAccepted] = {messageKind::signOnAccepted, true};
        rows[linkCode::signOnChallenge] = {messageKind::signOnChallenge, true};
        rows[linkCode::serverStopped] = {messageKind::serverStopped, false};
        rows[linkCode::readCallerVariable] = {messageKind::callerVariable, false};
        rows[linkCode::setCallerVariable] = {messageKind::callerVariable, false};
        rows[linkCode::programStopped] = {messageKind::programStopped, false};
        rows[linkCode::relayedProgramFailure] = {messageKind::relayedFailure, false};
    }
};

constexpr messageTable catalogue;

const messageRow& rowOf(int32_t code)
{
    static const messageRow unknown;
    if (code < firstCode || code > lastCode)
        return unknown;
    return catalogue.rows[code];
}

gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

gstr countText(uint32_t n)
{
    gstr text("");
    text.appendUnsigned(n);
    return text;
}

gstr readText(gbyteStream& stream)
{
    gstr s;
    s.readFrom(stream, gbadData::throws);
    return s;
}

// A remote program's error: the script error's text by its number, then the sentence that
// says where. Numbers from 147 on are none the script language gives.
constexpr int32_t lastScriptErrorCode = 146;
constexpr int scriptErrorTexts = 60000;

gstr scriptErrorText(uint8_t errorCode)
{
    if (errorCode > lastScriptErrorCode)
        return french("Erreur non spécifiée");
    return gstr::loaded(scriptErrorTexts + errorCode);
}

gstr dottedAddress(uint32_t address)
{
    // Addresses are kept as they travel: the lowest byte in memory is the first number.
    char text[20];
    cFormat(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address & 0xff), static_cast<int>((address >> 8) & 0xff),
            static_cast<int>((address >> 16) & 0xff), static_cast<int>((address >> 24) & 0xff));
    return gstr(text);
}

constexpr int outrankedText = 60407;
constexpr int forcedOutText = 60408;
constexpr int signOnRefusedText = 60412;
constexpr int signOnNotAllowedText = 60413;
constexpr int forcedOutLocallyText = 60409;
constexpr int signedOnHereText = 60430;
constexpr int signedOffHereText = 60431;
constexpr int ranOutText = 60432;
constexpr int signedOffThereText = 60433;
constexpr int endedWithLinkText = 60434;
constexpr int refusedText = 60263;
constexpr int refusedUnsignedText = 60264;
constexpr int failureText = 60265;
constexpr int failureByAddressText = 60266;

gstr programErrorMessage(int32_t line, const gstr& program, const gstr& where, bool byAddress, uint8_t errorCode)
{
    gstr message;
    message.appendFormatNumber(
        french(byAddress ? "Il y a eu l'erreur suivante dans la ligne ^1 de la télécommande ^2 sur l'ordinateur à "
                           "l'adresse ^3\u00a0:\n\n\t^4"
                         : "Il y a eu l'erreur suivante dans la ligne ^1 de la télécommande ^2 sur ^3\u00a0:\n\n\t^4"),
        line, program, where, scriptErrorText(errorCode));
    return message;
}
}

uint8_t gremoteLink::readMessageCode(gbyteStream& in)
{
    for (;;) {
        try {
            const uint8_t code = in.readByte();
            serverHeard();
            return code;
        } catch (fsocketError failure) {
            // Silent between two messages for the bound: a server that sends heartbeats hangs;
            // one that never did may only be quiet, and is lost only once it does not answer.
            const int32_t entry = connectedEntry();
            if (failure != fsocketError::timedOut || heartbeatsSeen || entry < 0 ||
                !serverAnswers(station.computers().address(entry)))
                throw;
            serverHeard();
        }
    }
}

void gremoteLink::receiveMessages(receiveMode mode)
{
    const bool remoteCommandMode = mode == receiveMode::remoteCommand;
    journalBudget.fitTo(plog::getSizeLimit());
    // The loop leaves only by throwing: what the computer sent has ended with its link.
    struct tellDroppedAtEnd {
        gremoteLink& link;
        ~tellDroppedAtEnd()
        {
            if (const uint32_t count = link.journalBudget.settle(glinkJournalBudget::moment::linkEnd))
                link.journalDroppedEntries(count);
            link.tellUntoldBoxes(glinkBoxes::which::gone);
        }
    } atEnd{*this};
    for (;;) {
        // The count of boxes not shown is told once their kind's box is gone.
        tellUntoldBoxes(glinkBoxes::which::gone);
        gbyteStream* from = stream();
        if (!from)
            throw fsocketError::connectionLost;
        gbyteStream& in = *from;
        // A signed byte: the codes above 127 are negative, and no message.
        const int32_t code = static_cast<int8_t>(readMessageCode(in));
        if (remoteCommandMode && station.call().relays() && station.call().relay(station, in, code))
            continue;
        const messageRow& row = rowOf(code);
        if (row.kind == messageKind::none)
            throw fsocketError::badData;
        if (station.signOn().ownEndUntold.load() && code != linkCode::signOnExpired)
            journalOwnSignOn(ownSignOnNews::otherMessage);
        if (remoteCommandMode && row.refusedOnCommandLink)
            throw fsocketError::badData;
        switch (row.kind) {
        case messageKind::registerChange: try { receiveRegisterMessage(station, in, code);
            } catch (const gtextException&) {
                // A part that the register's kind has not (a value list for a bistate): the two
                // sides disagree about the station, and the link reports it like any bad data.
                throw fsocketError::badData;
            }
            // Only the areas this message changed are waiting: the views redraw just those.
            station.postChangedAreas();
            break;
        case messageKind::journalEntry: receiveJournalEntry(in); break;
        case messageKind::message:
            forwardEvent(std::make_unique<glinkMessageEvent>(&station, code == linkCode::olderMessage
                                                                           ? static_cast<int32_t>(gmessageKind::plain)
                                                                           : code - linkCode::informationMessage));
            break;
        case messageKind::question:
            forwardEvent(std::make_unique<glinkConfirmationEvent>(&station, code == linkCode::yesNoQuestion));
            break;
        case messageKind::input: forwardEvent(std::make_unique<glinkInputEvent>(&station)); break;
        case messageKind::warning:
            warn(code, row.text);
            if (code == linkCode::signOnTakenOver || code == linkCode::localSignOnTookOver) {
                journalForcedOut(code == linkCode::localSignOnTookOver);
                journalOwnSignOn(ownSignOnNews::takenOver);
            } else if (code == linkCode::signOnExpired) {
                journalOwnSignOn(ownSignOnNews::ranOut);
            }
            break;
        case messageKind::signedOnElsewhere:
        case messageKind::signedOnHere:
        case messageKind::signedOff:
            receiveSignedOnUser(in, row.kind == messageKind::signedOnElsewhere ? signedOnElsewhere
                                    : row.kind == messageKind::signedOnHere    ? signedOnHere
                                                                               : nobodySignedOn);
            break;
        case messageKind::signOnRefused:
            warn(code, row.text);
            if (code == linkCode::signOnOutranked)
                journalOutranked();
            else
                journalSignOnRefused(code == linkCode::signOnNotAllowed ? signOnNotAllowedText : signOnRefusedText);
            if (in.version >= retryingSignOnVersion)
                postToMainWindow(msgSignOnAnswer, 0);
            break;
        case messageKind::signOnConflict: {
            auto conflict = std::make_unique<gsignOnConflict>(&station);
            conflict->readFrom(in);
            postToMainWindow(msgSignOnConflict, 0, 0,
                             std::make_unique<gpayload<std::unique_ptr<gsignOnConflict>>>(std::move(conflict)));
            break;
        }
        case messageKind::signOnAccepted:
            if (station.signOn().signOnAcceptedCame())
                postToMainWindow(msgSignOnAnswer, 1);
            break;
        case messageKind::signOnChallenge: answerSignOnChallenge(in); break;
        case messageKind::programRefused:
            warn(code, row.text);
            journalRefusal();
            [[fallthrough]];
        case messageKind::programEnded: {
            const int32_t number = in.readInt32();
            if (remoteCommandMode && code == linkCode::programEnded)
                remoteCommandEndedWell(station.computers().firstAddress(), station.call().command());
            if (remoteCommandMode) {
                // Whatever number it carries: this link runs one command.
                station.call().complete(1);
                throw fsocketError::linkEnded;
            }
            if (code == linkCode::programEnded && number == gremoteStation::heartbeatNumber) {
                heartbeatCame();
                if (const uint32_t count = journalBudget.settle(glinkJournalBudget::moment::heartbeat))
                    journalDroppedEntries(count);
                break;
            }
            releaseProgramControl(number);
            break;
        }
        case messageKind::programFailed: {
            const int32_t number = in.readInt32();
            const int32_t line = in.readInt32();
            const gstr program = readText(in);
            const uint8_t errorCode = in.readByte();
            const bool named = !station.name.isNull();
            const gstr where = named ? station.name : dottedAddress(station.computers().firstAddress());
            postBox(code, programErrorMessage(line, program, where, !named, errorCode), messageStyle::iconStop);
            journalProgramFailure(line, program, where, !named, errorCode, mode);
            if (remoteCommandMode)
                throw fsocketError::linkEnded;
            releaseProgramControl(number);
            break;
        }
        case messageKind::relayedFailure: {
            in.readInt32();
            const int32_t line = in.readInt32();
            const gstr program = readText(in);
            const uint32_t address = in.readUInt32();
            const uint8_t errorCode = in.readByte();
            postBox(code, programErrorMessage(line, program, dottedAddress(address), true, errorCode), messageStyle::iconStop);
            journalProgramFailure(line, program, dottedAddress(address), true, errorCode, mode);
            break;
        }
        case messageKind::userInterfaceOff:
            // The computer's station is closing: what it asks of the user is no longer shown.
            station.allowUserInterface(false);
            break;
        case messageKind::runtimeDialog:
            if (code == linkCode::dialogDescription)
                gremoteDialog::receiveDescription(station, in);
            else
                gremoteDialog::receiveUpdateFor(station, in);
            break;
        case messageKind::serverStopped: throw fsocketError::linkEnded;
        case messageKind::callerVariable: {
            if (!remoteCommandMode)
                throw fsocketError::badData;
            if (!station.call().serveVariable(in, code, station.lock()))
                throw fsocketError::badData;
            break;
        }
        case messageKind::programStopped:
            in.readInt32();
            if (remoteCommandMode)
                throw fsocketError::linkEnded;
            break;
        case messageKind::none: throw fsocketError::badData;
        }
    }
}

void gremoteLink::receiveJournalEntry(gbyteStream& stream)
{
    // Read whole whatever the budget decides, so that the next message's code comes next.
    struct budgetGate : plogEntryGate {
        gremoteLink& link;
        explicit budgetGate(gremoteLink& link) : link(link) {}
        bool admits(const gstr& message) override
        {
            const auto bytes = static_cast<uint32_t>(message.length) + static_cast<uint32_t>(link.station.name.length) +
                               glinkJournalBudget::lineFrameBytes;
            const glinkJournalBudget::verdict verdict = link.journalBudget.offer(bytes);
            if (verdict.dropped > 0)
                link.journalDroppedEntries(verdict.dropped);
            return verdict.write;
        }
    } gate(*this);
    plog::receiveEntry(stream, station.name, &gate);
}

void gremoteLink::journalDroppedEntries(uint32_t count)
{
    gstr line("");
    line.appendFormat(french("^1 : ^2 lignes du journal de la station non écrites ici\u00a0: elle en envoie plus que ce "
                             "poste n'en prend (^3\u00a0Kio par heure, ^4\u00a0Kio d'un coup)"),
                      station.name, countText(count), countText(journalBudget.bytesPerHour() / 1024),
                      countText(journalBudget.burstBytes() / 1024));
    writeJournalEntry(line, journalFaultKind);
}

void gremoteLink::journalWithinBudget(const gstr& line, plogKind kind)
{
    const glinkJournalBudget::verdict verdict =
        journalBudget.offer(static_cast<uint32_t>(line.length) + glinkJournalBudget::lineFrameBytes);
    if (verdict.dropped > 0)
        journalDroppedEntries(verdict.dropped);
    if (verdict.write)
        writeJournalEntry(line, kind);
}

void gremoteLink::journalProgramFailure(int32_t line, const gstr& program, const gstr& where, bool byAddress, uint8_t errorCode,
                                        receiveMode mode)
{
    // A command that a program here runs may fail at every call: once per spell. A program
    // run by a press on a screen is journaled at each failure, as the operator asked.
    if (mode == receiveMode::remoteCommand &&
        !remoteCommandFailureIsNews(station.computers().firstAddress(), station.call().command()))
        return;
    gstr number("");
    number.appendInteger(line);
    gstr message("");
    message.appendFormat(gstr::loaded(byAddress ? failureByAddressText : failureText), program, where, number,
                         scriptErrorText(errorCode));
    journalWithinBudget(message, journalFaultKind);
}

void gremoteLink::journalRefusal()
{
    gstr who;
    {
        gmutexLock hold(station.signOn().levels().signOnLock);
        if (station.signOn().levels().signedOnLevel > 0)
            who = station.signOn().levels().userName;
    }
    gstr message("");
    if (who.isEmpty())
        message.appendFormat(gstr::loaded(refusedUnsignedText), station.name);
    else
        message.appendFormat(gstr::loaded(refusedText), station.name, who);
    journalWithinBudget(message, journalFaultKind);
}

namespace {
// A user named in a line of this console's journal: «name», or who it is when the name is not
// known (capitalised where it begins what follows the station's name).
gstr quotedUser(const gstr& name, bool first = false)
{
    if (name.isEmpty())
        return gstr(utf8ToCp1252(first ? "L'usager de ce poste" : "l'usager de ce poste").c_str());
    gstr quoted;
    quoted.appendFormat(gstr(utf8ToCp1252("«\u00a0^1\u00a0»").c_str()), name);
    return quoted;
}
}

void gremoteLink::journalOutranked()
{
    gstr holder, refused;
    if (!station.signOn().signOnOutranked(holder, refused))
        return;
    gstr line("");
    line.appendFormat(gstr::loaded(outrankedText), station.name, quotedUser(refused),
                      holder.isEmpty() ? gstr(utf8ToCp1252("quelqu'un").c_str()) : quotedUser(holder));
    journalWithinBudget(line, plogKind::ordinary);
}

void gremoteLink::journalSignOnRefused(int why)
{
    // A refusal of nothing asked from here is a computer's own doing, and no one's action.
    const gstr refused = station.signOn().lastSignOnName();
    if (refused.isNull())
        return;
    gstr line("");
    line.appendFormat(gstr::loaded(why), station.name, quotedUser(refused));
    journalWithinBudget(line, plogKind::ordinary);
}

void gremoteLink::journalForcedOut(bool byLocalSignOn)
{
    gstr who;
    {
        gmutexLock hold(station.signOn().levels().signOnLock);
        if (station.signOn().levels().signedOnLevel > 0)
            who = station.signOn().levels().userName;
    }
    gstr line("");
    line.appendFormat(gstr::loaded(byLocalSignOn ? forcedOutLocallyText : forcedOutText), station.name, quotedUser(who, true));
    journalWithinBudget(line, plogKind::ordinary);
}

void gremoteLink::journalOwnSignOn(ownSignOnNews news)
{
    struct told {
        int text;
        gstr name;
    };
    std::vector<told> lines;
    {
        gsignOnState& record = station.signOn().levels();
        gremoteSignOn::ownSignOn& own = station.signOn().fromHere;
        gmutexLock hold(record.signOnLock);
        // An end whose cause came (or will never come) is told with it.
        auto tellEnd = [&](int text) {
            gstr& name = own.endUntold.isNull() ? own.name : own.endUntold;
            if (!name.isNull() && text != 0)
                lines.push_back({text, name});
            own = {};
            station.signOn().ownEndUntold = false;
        };
        switch (news) {
        case ownSignOnNews::record: {
            // An end still untold was told as this message came (receiveMessages).
            const bool here = record.userLevel.load() > 0;
            if (here && own.name == record.userName)
                break;
            if (!own.name.isNull()) {
                // Asked from here, the end is the operator's; else its cause may follow.
                if (own.signOffAsked || here) {
                    lines.push_back({signedOffHereText, own.name});
                    own = {};
                } else {
                    own.endUntold = own.name;
                    own.name = gstr();
                    station.signOn().ownEndUntold = true;
                }
            }
            if (here) {
                own.name = record.userName;
                lines.push_back({signedOnHereText, own.name});
            }
            break;
        }
        case ownSignOnNews::ranOut: tellEnd(ranOutText); break;
        case ownSignOnNews::takenOver: tellEnd(0); break;
        case ownSignOnNews::otherMessage: tellEnd(signedOffThereText); break;
        case ownSignOnNews::linkEnded: tellEnd(own.endUntold.isNull() ? endedWithLinkText : signedOffThereText); break;
        }
    }
    // What the computer says of a sign-on may come without end: within the link's budget.
    const int32_t entry = connectedEntry() >= 0 ? connectedEntry() : tryEntry();
    for (const told& t : lines) {
        gstr line("");
        line.appendFormat(gstr::loaded(t.text), station.name, quotedUser(t.name), station.entryName(entry));
        journalWithinBudget(line, plogKind::ordinary);
    }
}

void gremoteLink::warn(int32_t code, const char* utf8Text)
{
    gstr text;
    text.appendFormat(french(utf8Text), station.name);
    postBox(code, text, messageStyle::iconExclamation);
}

void gremoteLink::postBox(int32_t code, const gstr& text, uint32_t icon)
{
    tellUntoldBoxes(glinkBoxes::which::gone);
    std::unique_ptr<gmessagePayload> box = boxes.admit(static_cast<uint8_t>(code), text);
    if (box)
        postToMainWindow(msgShowMessageBox, 0, static_cast<int64_t>(messageStyle::ok | icon), std::move(box));
}

void gremoteLink::tellUntoldBoxes(glinkBoxes::which taken)
{
    constexpr int untoldOnceText = 60850;
    constexpr int untoldText = 60851;
    if (!boxes.hasUntold())
        return;
    // The box's text on one line of the journal, cut short: a program's name may be long.
    constexpr size_t quotedBytes = 240;
    auto oneLine = [](const gstr& text) {
        std::string flat;
        for (const char* c = text.c_str(); *c && flat.size() < quotedBytes; ++c) {
            const bool blank = static_cast<unsigned char>(*c) < 0x20 || *c == ' ';
            if (!blank)
                flat += *c;
            else if (!flat.empty() && flat.back() != ' ')
                flat += ' ';
        }
        if (text.length > 0 && static_cast<size_t>(text.length) > flat.size() && flat.size() >= quotedBytes)
            flat += '\x85'; // an ellipsis in Windows-1252
        return gstr(flat.c_str());
    };
    for (const glinkBoxes::untold& u : boxes.takeUntold(taken)) {
        gstr line("");
        line.appendFormat(gstr::loaded(u.count == 1 ? untoldOnceText : untoldText), station.name, countText(u.count),
                          oneLine(u.firstText));
        journalWithinBudget(line, journalFaultKind);
    }
}

namespace {
// An event on its way to the operator, its kind held up until it is answered or dropped.
class shownEvent : public gpayload<std::unique_ptr<glinkEvent>> {
public:
    shownEvent(std::unique_ptr<glinkEvent> event, std::unique_ptr<glinkBoxes::slot> held)
        : gpayload<std::unique_ptr<glinkEvent>>(std::move(event)), held(std::move(held))
    {}
    ~shownEvent() override
    {
        // The event goes before its slot: the kind is free only once its box is.
        value.reset();
    }

private:
    std::unique_ptr<glinkBoxes::slot> held;
};
}

void gremoteLink::forwardEvent(std::unique_ptr<glinkEvent> event)
{
    event->readFrom(*stream());
    if (station.allowsUserInterface()) {
        // A command's waiting task shows it on its own thread and answers; a command that
        // nobody waits for, and a viewed station, show it through the main window.
        if (station.call().startedFor()) {
            if (station.call().handOver(event, false))
                return;
        } else {
            // One of each kind before the operator: the others are answered at once as not
            // shown, and counted in the journal once that box is gone.
            tellUntoldBoxes(glinkBoxes::which::gone);
            if (std::unique_ptr<glinkBoxes::slot> held = boxes.take(static_cast<uint8_t>(event->code), event->text)) {
                postToMainWindow(msgLinkEvent, 0, 0, std::make_unique<shownEvent>(std::move(event), std::move(held)));
                return;
            }
        }
    }
    // The station shows nothing more; the computer still waits for an answer: not shown, which
    // a question and an input take as refused.
    station.answerNotShown(*event);
}

void gremoteLink::receiveSignedOnUser(gbyteStream& stream, signedOnUser who)
{
    gstr signedOnHereAs;
    {
        gmutexLock hold(station.signOn().levels().signOnLock);
        if (who == signedOnElsewhere) {
            // Someone else at the computer: nothing of its rights applies to this console.
            station.signOn().levels().readNameOnly(stream);
        } else if (who == signedOnHere) {
            station.signOn().levels().readFrom(stream);
            signedOnHereAs = station.signOn().levels().userName;
        } else {
            station.signOn().levels().clear();
        }
        // A refusal for the level holds only while the user who caused it stays.
        if (who != signedOnElsewhere || !(station.signOn().outrankedBy == station.signOn().levels().userName))
            station.signOn().outrankedBy = gstr();
    }
    journalOwnSignOn(ownSignOnNews::record);
    // The acceptance that came first is told now that the record holds the level.
    if (who == signedOnHere && station.signOn().signOnRecordCame(signedOnHereAs))
        postToMainWindow(msgSignOnAnswer, 1);
    // The views check on their own thread; this thread alone changes the screen table.
    jhashIterator it(station.screens());
    gobject* element = nullptr;
    while (it.get(element))
        if (gwindowHandle view = jhashTypedTable<gscreen>::elementOf(element)->window.handle.load(); view != noWindow)
            postWindowMessage(view, msgCheckControls);
}

void gremoteLink::answerSignOnChallenge(gbyteStream& stream)
{
    const uint32_t salt = stream.readUInt32();
    const uint32_t word = stream.readUInt32();
    uint8_t digest[gsignOnConflict::digestSize];
    gstr key;
    if (!station.signOn().takeSessionKey(key))
        return;
    digestWithWords(salt, word, key.data ? key.data : "", key.length, digest);
    post([&](gbyteStream& out) {
        out.writeByte(linkCode::signOn);
        out.writeBytes(digest, gsignOnConflict::digestSize);
    });
}

void gremoteLink::releaseProgramControl(int32_t number)
{
    gmutexLock hold(station.programs.mutex);
    gnumberedQueueObject* entry = station.programs.findNumbered(number);
    if (!entry)
        return;
    auto* control = entry->get<gremoteProgramControl>();
    control->running = 0;
    control->redrawButton();
}
