#include "network/gremoteLink.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/fsocketError.h"
#include "base/plog.h"
#include "network/glinkDeadlineWatch.h"
#include "network/glinkHandshake.h"
#include "network/gmainWindowMessages.h"
#include "network/gnetworkChangeCounts.h"
#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"
#include "network/gsignOn.h"
#include "platform/clock.h"
#include "platform/cnumber.h"
#include "platform/locale.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gsoundEvents.h"

namespace {
gstr french(const char* utf8) { return gstr(utf8ToCp1252(utf8).c_str()); }

// A bound as the journal says it: in minutes when whole ones, else in seconds (rounded up).
gstr durationText(uint32_t ms)
{
    char text[24];
    if (ms >= 60000 && ms % 60000 == 0)
        cFormat(text, sizeof text, "%u\xa0min", ms / 60000);
    else
        cFormat(text, sizeof text, "%u\xa0s", (ms + 999) / 1000);
    return gstr(text);
}

gstr amountText(int64_t bytes) { return gstr(formatByteAmount(bytes).c_str()); }
}

gremoteLink::~gremoteLink() { linkDeadlines().disarm(socket); }

void gremoteLink::markConnected(int32_t entry, gbyteStream* through)
{
    connectedIndex = entry;
    linkStream = through ? through : this;
    connected = true;
}

void gremoteLink::markDown()
{
    connectedIndex = -1;
    connected = false;
    linkStream = nullptr;
}

bool gremoteLink::writeMessage(const std::function<void(gbyteStream&)>& write)
{
    if (!connected.load() || !linkStream)
        return false;
    try {
        write(*linkStream);
        linkStream->flush();
        return true;
    } catch (fsocketError) {
        // The reader's next read fails and its thread takes the loss.
        shut();
        return false;
    }
}

glinkClientBounds& linkClientBounds()
{
    static glinkClientBounds bounds;
    return bounds;
}

bool gremoteLink::serverAnswers(uint32_t address)
{
    const glinkClientBounds& bounds = linkClientBounds();
    // Closed under the station lock, as the link's socket is.
    struct closing {
        gremoteLink& link;
        ~closing()
        {
            gmutexLock hold(link.station.lock());
            link.probe.close();
        }
    } closedAfter{*this};
    try {
        probe.bind(0, true);
        // A request raised before the bind found nothing to shut.
        if (requestRaised())
            return true;
        if (!probe.connect(address, linkPort, static_cast<int32_t>(bounds.connectMs)))
            return requestRaised();
        probe.setReceiveTimeout(static_cast<int32_t>(bounds.probeMs));
        gmemoryStream opening;
        opening.writeByte(static_cast<uint8_t>(linkKind::remoteValues));
        opening.writeInt32(gbyteStream::ownVersion);
        opening.flush();
        probe.send(opening.bytes(), static_cast<int32_t>(opening.size()));
        uint8_t answer[4];
        probe.receiveSome(answer, sizeof answer);
        return true;
    } catch (fsocketError failure) {
        // Its close is an answer: only a process that runs closes a connection it accepted.
        return failure == fsocketError::connectionLost || requestRaised();
    }
}

void gremoteLink::connectTo(uint32_t address)
{
    // Disarmed before the socket goes: the watch never shuts the next connection for this one.
    linkDeadlines().disarm(socket);
    wholeDeadline = false;
    stopOutbox();
    socket.close();
    forgetInput();
    socket.bind(0, true);
    if (!socket.connect(address, linkPort, static_cast<int32_t>(linkClientBounds().connectMs)))
        throw fsocketError::cannotConnect;
    owes(serverOwes::opening);
}

void gremoteLink::owes(serverOwes what)
{
    const glinkClientBounds& bounds = linkClientBounds();
    if (!socket.isOpen())
        return;
    // Each read's bound, and the deadline of what is owed whole (0: none).
    struct owedBounds {
        uint32_t read;
        uint32_t whole;
    };
    owedBounds owedNow{0, 0};
    switch (what) {
    case serverOwes::opening:
    case serverOwes::openingEnd: owedNow = {bounds.silenceMs, bounds.openingMs}; break;
    case serverOwes::verdict: owedNow = {bounds.signOnVerdictMs, bounds.signOnVerdictMs}; break;
    case serverOwes::image: owedNow = {bounds.silenceMs, 0}; break;
    case serverOwes::stream: owedNow = {bounds.silenceMs, 0}; break;
    case serverOwes::nothing:
    case serverOwes::whenItLikes: break;
    }
    imageWindowBytes = 0;
    imageDueWhole = false;
    if (what == serverOwes::image) {
        imageStartedAt = gclock::current().tickCount();
        imageBytes = 0;
        // With no other computer to try, cutting this one would only start its image again.
        imageCutWhole = !isLastResort(tryEntry());
        armImageWindow();
    } else if (owedNow.whole > 0) {
        owesWholeWithin(owedNow.whole);
    } else {
        linkDeadlines().disarm(socket);
        wholeDeadline = false;
    }
    if (what != serverOwes::nothing) {
        try {
            socket.setReceiveTimeout(static_cast<int32_t>(owedNow.read));
        } catch (fsocketError) {
            // The socket is already gone: the next read says so.
        }
    }
    // Said last: whoever sees what is owed (a test) finds its deadline armed.
    owed = what;
}

void gremoteLink::owesWholeWithin(uint32_t ms)
{
    wholeDue = gclock::current().tickCount() + ms;
    wholeDeadline = linkDeadlines().arm(socket, ms);
}

bool gremoteLink::deadlineOverran() const
{
    return wholeDeadline && static_cast<int32_t>(gclock::current().tickCount() - wholeDue) >= 0;
}

void gremoteLink::armImageWindow()
{
    const glinkClientBounds& bounds = linkClientBounds();
    uint32_t ms = bounds.imageWindowMs;
    imageDueWhole = false;
    if (imageCutWhole) {
        const uint32_t age = gclock::current().tickCount() - imageStartedAt;
        const uint32_t left = age >= bounds.imageWholeMs ? 0 : bounds.imageWholeMs - age;
        if (left <= ms) {
            ms = left;
            imageDueWhole = true;
        }
    }
    owesWholeWithin(ms);
}

void gremoteLink::imageBytesCame(int32_t n)
{
    if (owed != serverOwes::image || n <= 0)
        return;
    const glinkClientBounds& bounds = linkClientBounds();
    // Seen as bytes come, which is at least once a window: within a window of the mark, saying
    // what came before these.
    const uint32_t age = gclock::current().tickCount() - imageStartedAt;
    if (age >= bounds.imageLongMs)
        journalImageProgress(tryEntry(), age);
    imageBytes += n;
    imageWindowBytes += static_cast<uint32_t>(n);
    if (imageWindowBytes < bounds.imageLeastBytes)
        return;
    imageWindowBytes = 0;
    armImageWindow();
}

void gremoteLink::journalImageProgress(int32_t entry, uint32_t age)
{
    constexpr int longText = 60480;
    constexpr int keptOnText = 60482;
    const glinkClientBounds& bounds = linkClientBounds();
    // With this thread's journal lines, no lock held: the image is read outside them.
    if (firstNews(entry, entryNews::imageLong)) {
        gstr line;
        line.appendFormat(gstr::loaded(longText), station.name, station.entryName(entry), durationText(bounds.imageLongMs),
                          amountText(imageBytes));
        plog::write(line, plogKind::station, plogWindow::shown, plogReach::local);
    }
    if (!imageCutWhole && age >= bounds.imageWholeMs && firstNews(entry, entryNews::imageBeyondWhole)) {
        gstr line;
        line.appendFormat(gstr::loaded(keptOnText), station.name, station.entryName(entry), durationText(bounds.imageWholeMs),
                          amountText(imageBytes));
        plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
    }
}

bool gremoteLink::fillWindow()
{
    const int32_t before = inputHeld();
    const bool filled = fsocketStream::fillWindow();
    imageBytesCame(inputHeld() - before);
    return filled;
}

void gremoteLink::readRaw(void* buffer, int32_t n)
{
    if (owed != serverOwes::image) {
        fsocketStream::readRaw(buffer, n);
        return;
    }
    // Pieces smaller than the stream's window go through it (and through fillWindow).
    constexpr int32_t piece = 32 * 1024;
    auto* to = static_cast<unsigned char*>(buffer);
    do {
        const int32_t part = std::min(n, piece);
        fsocketStream::readRaw(to, part);
        to += part;
        n -= part;
    } while (n > 0);
}

int32_t gremoteLink::firstOpenEntry(int32_t from) const
{
    for (int32_t i = std::max(from, 0); i < station.computers().computerCount(); ++i)
        if (!isSetAside(i))
            return i;
    return -1;
}

bool gremoteLink::moveToNextEntry(bool requested)
{
    if (!requested) {
        const int32_t next = firstOpenEntry(tryEntry() + 1);
        if (next != -1) {
            setTryEntry(next);
            return false;
        }
    }
    const int32_t first = firstOpenEntry(0);
    setTryEntry(first);
    return !requested && first != -1;
}

gremoteLink::entryState* gremoteLink::entryAt(int32_t entry)
{
    if (entry < 0 || entry >= station.computers().computerCount())
        return nullptr;
    if (entries.size() < static_cast<size_t>(station.computers().computerCount()))
        entries.resize(static_cast<size_t>(station.computers().computerCount()));
    return &entries[static_cast<size_t>(entry)];
}

bool gremoteLink::firstNews(int32_t entry, entryNews news)
{
    if (entry < 0 || entry >= station.computers().computerCount())
        return false;
    if (toldOfEntries.size() < static_cast<size_t>(station.computers().computerCount()))
        toldOfEntries.resize(static_cast<size_t>(station.computers().computerCount()));
    uint8_t& told = toldOfEntries[static_cast<size_t>(entry)];
    const auto bit = static_cast<uint8_t>(news);
    if ((told & bit) != 0)
        return false;
    told |= bit;
    return true;
}

gpeerLinePace::verdict gremoteLink::paceImageRefusal(peerLine why)
{
    const int32_t entry = tryEntry();
    if (entry < 0 || entry >= station.computers().computerCount())
        return {gpeerLinePace::outcome::line, 0, 0};
    return imageRefusals.offer(station.computers().address(entry), why);
}

bool gremoteLink::cutForNotReading()
{
    gsocketOutbox* sender = outbox();
    return sender && sender->tookNothing();
}

bool gremoteLink::isLastResort(int32_t entry) const
{
    if (entry < 0 || entry >= station.computers().computerCount())
        return true;
    if (static_cast<size_t>(entry) < entries.size() && entries[static_cast<size_t>(entry)].triedAgain)
        return true;
    for (int32_t i = 0; i < station.computers().computerCount(); ++i)
        if (i != entry && !isSetAside(i))
            return false;
    return true;
}

bool gremoteLink::trySetAsideAgain(retried which)
{
    constexpr int triedAgainText = 60483;
    const uint32_t now = gclock::current().tickCount();
    bool any = false;
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i) {
        entryState& state = entries[static_cast<size_t>(i)];
        const bool again =
            state.aside == refusal::slowImage ||
            (which == retried::slowAndDueOnes && state.aside == refusal::badStation && now - state.asideAt >= setAsideRetryPause);
        if (!again)
            continue;
        state.aside = refusal::none;
        state.triedAgain = true;
        any = true;
        if (firstNews(i, entryNews::triedAgain)) {
            gstr line;
            line.appendFormat(gstr::loaded(triedAgainText), station.name, station.entryName(i));
            plog::write(line, plogKind::station, plogWindow::shown, plogReach::local);
        }
    }
    return any;
}

bool gremoteLink::post(const std::function<void(gbyteStream&)>& write, int32_t connection)
{
    gmutexLock hold(station.lock());
    if (connectedEntry() < 0 || (connection != anyConnection && station.linkEstablishments() != connection))
        return false;
    return writeMessage(write);
}

void gremoteLink::closeSocket()
{
    // Whatever a writer left unsent belonged to the link that is gone.
    gmutexLock hold(station.lock());
    linkDeadlines().disarm(socket);
    stopOutbox();
    socket.close();
    forgetInput();
    flush();
}

void gremoteLink::raiseRequest()
{
    requestFlag = true;
    shut();
    probe.shutdown();
    linkWake.set();
}

bool gremoteLink::pause(uint32_t ms, const std::atomic<bool>& ended)
{
    // On the one clock, in steps no longer than it allows, so that a manual clock ends the
    // pause when moved; a request or the end wakes it at once.
    gclock& clock = gclock::current();
    const uint32_t start = clock.tickCount();
    pausing = true;
    struct pauseEnd {
        std::atomic<bool>& flag;
        ~pauseEnd() { flag = false; }
    } end{pausing};
    for (;;) {
        if (ended)
            return true;
        const uint32_t passed = clock.tickCount() - start;
        if (passed >= ms)
            return false;
        if (linkWake.wait(gtimeout(std::min(ms - passed, clock.longestBlindWait()))))
            return true;
    }
}

bool gremoteLink::waitForRequest(const std::atomic<bool>& ended)
{
    // Woken by the request once its writer has shut the link; the bound only covers a flag set
    // without a wake.
    for (;;) {
        if (ended)
            return false;
        linkWake.wait(gtimeout(100));
        if (requestFlag)
            return !ended;
    }
}

void gremoteLink::run()
{
    // A thread started anew knows nothing yet of the computers.
    startAfresh();
    // Boxes not shown are told as the station ends: nobody would tell them later.
    struct tellBoxesAtEnd {
        gremoteLink& link;
        ~tellBoxesAtEnd() { link.tellUntoldBoxes(glinkBoxes::which::all); }
    } atEnd{*this};
    for (;;) {
        if (station.hasEnded())
            return;
        if (staysDisconnected() || station.computers().computerCount() == 0)
            setTryEntry(-1);
        if (tryEntry() == -1) {
            if (!waitForRequest(station.endedMark()))
                return;
            takeRequest();
            if (staysDisconnected() || station.computers().computerCount() == 0)
                continue;
            setTryEntry(0);
            startAfresh();
        }
        try {
            connectAndServe();
        } catch (fsocketError failure) {
            handleLinkFailure(failure);
        }
    }
}

void gremoteLink::connectAndServe()
{
    const int32_t index = tryEntry();
    if (index < 0 || index >= station.computers().computerCount())
        throw fsocketError::cannotConnect;
    station.connectToEntry(index);
    forgetHeartbeats();
    station.allowUserInterface(true);
    openViewerLink(station, *this);
    {
        gmutexLock hold(station.lock());
        station.noteLinkEstablished();
        advanceLinkChangeCounts();
        station.markLinkUp(index);
    }
    // What set computers aside ended: one served. What was told of them is told again only
    // once a link held.
    entries.clear();
    if (lossPace.isBlind()) {
        backOwed = true;
        serverHeard();
    } else {
        journalLinked(index, 0);
    }
    redrawRegisterIndicators(&station);
    postToMainWindow(
        msgOpenLinkedScreens, 0, 0,
        std::make_unique<gpayload<std::unique_ptr<gremoteStationRef>>>(std::make_unique<gremoteStationRef>(&station)));
    station.attachNetworkObjects();
    receiveMessages(receiveMode::station);
}

void gremoteLink::handleLinkFailure(fsocketError failure)
{
    const int32_t tried = tryEntry();
    const bool loading = connectedEntry() == -1;
    expectImage(0);
    // The request is taken here, so that a later loss that nobody asked for is not counted as
    // asked for.
    const bool operatorRequest = takeRequest();
    const bool imageTooLong = !operatorRequest && loading && failure == fsocketError::connectionLost && imageOverranWhole();
    if (operatorRequest)
        startAfresh();
    else if (loading && failure == fsocketError::badData)
        refuseEntry(tried, refusal::badStation);
    else if (loading && failure == fsocketError::signOnCancelled)
        refuseEntry(tried, refusal::signOnCancelled);
    else if (imageTooLong)
        refuseEntry(tried, refusal::slowImage);
    const bool requested = operatorRequest || failure == fsocketError::linkEnded;
    if (staysDisconnected())
        setTryEntry(-1);
    const bool passEnded = tryEntry() != -1 && moveToNextEntry(requested);
    if (failure == fsocketError::cannotConnect && passEnded && !failureJournaled) {
        // The operator sees the station not linked from its start: the journal says why, once.
        static_assert(gremoteStation::linkPassPause == 1000, "the journal says that a pass is tried every second");
        station.journalLink("^1 : Le branchement à l'ordinateur ^2 ne s'établit pas\u00a0; nouvel essai chaque seconde",
                            station.entryNames("ou", [this](int32_t i) { return !isSetAside(i); }), plogKind::fault);
        failureJournaled = true;
    }
    // Every computer not set aside failed this pass: the next starts from the first entry with
    // those set aside that may serve after all.
    if (passEnded && trySetAsideAgain(retried::slowAndDueOnes))
        setTryEntry(firstOpenEntry(0));
    // Taken before the socket goes with its outbox.
    const bool notReading = cutForNotReading();
    if (!operatorRequest && loading && notReading && firstNews(tried, entryNews::notReading))
        station.journalNotReading(tried);
    if (!operatorRequest && loading && !imageTooLong)
        journalOpeningFailure(failure, tried);
    // Whether this loss is told: an operator's always, a computer's once a spell (lossPace).
    bool lossTold = false;
    if (failure != fsocketError::cannotConnect) {
        // Journaled as it happens, before the windows' close waits for the user-interface
        // thread, and with no link lock held: the journal's lock and the log window's are
        // outside the link's lock order. This thread alone changes the entry.
        const int32_t was = connectedEntry();
        if (was != -1) {
            lossTold = operatorRequest || lossPace.lost(gclock::current().tickCount(), true);
            backOwed = false;
            if (!lossTold) {
                // A link that came and broke before it held: counted in the line of the one
                // that holds.
            } else if (operatorRequest && station.endsWithConsole()) {
                // The follower's last word on the station: without its cause the next shift
                // reads an operator's disconnection that nobody asked for.
                station.journalLink("^1 : Débranchée de l'ordinateur ^2\u00a0: la console s'arrête", station.entryName(was),
                                    plogKind::station);
            } else if (operatorRequest) {
                station.journalLink("^1 : Débranchée de l'ordinateur ^2", station.entryName(was), plogKind::station);
            } else {
                if (notReading)
                    station.journalNotReading(was);
                if (failure == fsocketError::linkEnded)
                    // In order, but the station is no longer supervised here: a loss the next
                    // shift must see, in the fault's colour, in words that say it was no break.
                    station.journalLink(
                        "^1 : L'ordinateur ^2 a fermé la station ou cessé de la servir\u00a0; elle n'est plus suivie ici "
                        "jusqu'à son retour",
                        station.entryName(was), plogKind::fault);
                else
                    station.journalLink("^1 : Le branchement à l'ordinateur ^2 a été rompu", station.entryName(was),
                                        plogKind::fault);
            }
            // The computer ends the session of a link that goes, and a sign-on from here with it.
            journalOwnSignOn(ownSignOnNews::linkEnded);
        }
        // A station that was shown stays shown, in error, until its next image: the operator
        // sees what it was and that it is no longer true; an attempt that fails before its
        // image leaves it so. What the operator ended, or a load that failed, goes at once with
        // its windows.
        const bool keptShown = !operatorRequest && (was != -1 || station.showsLostLink());
        if (was != -1) {
            // No longer current: no window takes the objects up while those that show them close.
            gmutexLock hold(station.lock());
            station.markLinkDown();
            station.advanceObjectGeneration();
        }
        if (!keptShown)
            station.closeScreenWindows();
        {
            gmutexLock hold(station.lock());
            // Before the registers go: they let their links go first.
            if (operatorRequest)
                station.releaseNetworkObjects(gremoteStation::releaseCause::disconnectRequested);
            else
                station.markLinkLost();
            if (!keptShown)
                station.dropLinkedObjects();
            if (was != -1)
                failureJournaled = true;
            station.resetAlarmCounts();
            advanceLinkChangeCounts();
            {
                gmutexLock signOn(station.signOn().levels().signOnLock);
                station.signOn().levels().clear();
            }
            // Once the record is cleared: the views look at their controls again.
            if (keptShown && was != -1)
                station.showLinkLost();
        }
        if (keptShown && was != -1)
            station.postChangedAreas();
        // Out of the station's lock: whoever waits for it (the window thread) never waits for a
        // sound. It goes with its line.
        if (lossTold)
            playEventSound(requested ? soundDisconnect : soundLoseConnection, operatorRequest ? 0 : 1);
    }
    closeSocket();
    if (passEnded)
        pause(gremoteStation::linkPassPause, station.endedMark());
}

void gremoteLink::serverHeard()
{
    if (!backOwed)
        return;
    const std::optional<int32_t> broken = lossPace.heard(gclock::current().tickCount());
    if (!broken)
        return;
    backOwed = false;
    journalLinked(connectedEntry(), *broken);
}

void gremoteLink::journalLinked(int32_t entry, int32_t brokenLinks)
{
    playEventSound(soundConnect, 0);
    gstr line;
    line.appendFormat(french("^1 : Branchée à l'ordinateur ^2"), station.name, station.entryName(entry));
    plog::write(glinkLossPace::withBrokenLinks(line, brokenLinks), plogKind::station, plogWindow::shown, plogReach::local);
    endSpell();
}

void gremoteLink::endSpell()
{
    failureJournaled = false;
    toldOfEntries.clear();
}

void gremoteLink::startAfresh()
{
    endSpell();
    entries.clear();
    lossPace = glinkLossPace();
    backOwed = false;
    imageRefusals.forget();
}

void gremoteLink::refuseEntry(int32_t entry, refusal why)
{
    constexpr int badStationText = 60451;
    constexpr int imageRefusedText = 60452;
    constexpr int cancelledText = 60454;
    constexpr int cancelledByText = 60455;
    constexpr int othersTriedText = 60456;
    constexpr int noneLeftText = 60457;
    constexpr int severalBoxText = 60458;
    constexpr int slowImageText = 60481;
    entryState* state = entryAt(entry);
    if (!state)
        return;
    state->aside = why;
    state->asideAt = gclock::current().tickCount();
    // With no computer left, one set aside for its pace alone is better than none.
    bool noneLeft = firstOpenEntry(0) == -1;
    bool slowLeft = false;
    for (const entryState& other : entries)
        slowLeft = slowLeft || other.aside == refusal::slowImage;
    const bool slowTriedAgain = noneLeft && slowLeft;
    noneLeft = noneLeft && !slowLeft;
    const gstr next = gstr::loaded(noneLeft ? noneLeftText : othersTriedText);
    gstr line;
    if (why == refusal::signOnCancelled) {
        const gstr who = signedOnName();
        line.appendFormat(gstr::loaded(who.isEmpty() ? cancelledText : cancelledByText), station.name, station.entryName(entry),
                          next, who);
    } else if (why == refusal::slowImage) {
        if (firstNews(entry, entryNews::setAsideSlow))
            line.appendFormat(gstr::loaded(slowImageText), station.name, station.entryName(entry),
                              durationText(linkClientBounds().imageWholeMs), amountText(imageBytes), next);
    } else if (firstNews(entry, entryNews::setAsideBad)) {
        // An image past its bounds was journaled with the bound as it was refused.
        const bool atBound = owing() == serverOwes::image && station.image().refusedAtBound();
        line.appendFormat(gstr::loaded(atBound ? imageRefusedText : badStationText), station.name, station.entryName(entry),
                          next);
    }
    // A computer that sends the same again once tried again is not told again.
    if (!line.isEmpty())
        plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
    if (slowTriedAgain)
        trySetAsideAgain(retried::slowOnes);
    if (!noneLeft)
        return;
    // No computer of the station loads it: the operator is told, as a station that cannot be
    // loaded always was. Posted: the operator reads it while the thread goes idle.
    auto refusedStation = [this](int32_t i) { return entries[static_cast<size_t>(i)].aside == refusal::badStation; };
    int32_t refusedCount = 0;
    for (int32_t i = 0; i < station.computers().computerCount(); ++i)
        refusedCount += refusedStation(i) ? 1 : 0;
    if (refusedCount == 0)
        return;
    gstr text;
    if (refusedCount == 1)
        text.appendFormat(french("Une erreur s'est produite en chargeant la station ^1 de l'ordinateur ^2."), station.name,
                          station.entryNames("et", refusedStation));
    else
        text.appendFormat(gstr::loaded(severalBoxText), station.name, station.entryNames("et", refusedStation));
    postToMainWindow(msgShowMessageBox, 0, messageStyle::ok | messageStyle::iconStop, std::make_unique<gpayload<gstr>>(text));
}

void gremoteLink::journalOpeningFailure(fsocketError failure, int32_t entry)
{
    constexpr int hungText = 60280;
    constexpr int refusedText = 60281;
    constexpr int cutWhileLoadingText = 60282;
    constexpr int slowImageText = 60450;
    const bool overran = failure == fsocketError::connectionLost && deadlineOverran();
    const bool hung = failure == fsocketError::timedOut || overran;
    const bool closed = !hung && failure == fsocketError::connectionLost;
    if (!hung && !closed)
        return;
    // Closed before its offer was whole: the server would not have this follower.
    const bool refused = closed && owing() == serverOwes::opening;
    // Told once for the entry until a link held or a request starts anew.
    if (!firstNews(entry, refused ? entryNews::refusedOpening : entryNews::hung))
        return;
    const glinkClientBounds& bounds = linkClientBounds();
    auto wholeSeconds = [](uint32_t ms) {
        char seconds[16];
        cFormat(seconds, sizeof seconds, "%u", (ms + 999) / 1000);
        return gstr(seconds);
    };
    gstr line;
    if (overran && owing() == serverOwes::image) {
        char kibibytes[16];
        cFormat(kibibytes, sizeof kibibytes, "%u", bounds.imageLeastBytes / 1024);
        line.appendFormat(gstr::loaded(slowImageText), station.name, station.entryName(entry), gstr(kibibytes),
                          wholeSeconds(bounds.imageWindowMs));
    } else {
        const uint32_t waited = failure == fsocketError::timedOut
                                    ? (owing() == serverOwes::verdict ? bounds.signOnVerdictMs : bounds.silenceMs)
                                    : bounds.openingMs;
        line.appendFormat(gstr::loaded(hung      ? hungText
                                       : refused ? refusedText
                                                 : cutWhileLoadingText),
                          station.name, station.entryName(entry), wholeSeconds(waited));
    }
    plog::write(line, plogKind::fault, plogWindow::shown, plogReach::local);
}
