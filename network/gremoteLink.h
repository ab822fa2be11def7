#pragma once
// A station's link to its computer (a viewed station's, a remote command's or a remote-value
// connection's): the socket stream, which only the thread that reads it closes while others shut
// it down; whether it is up and the stream its messages go through; the requests that steer the
// link thread; the keep-alive's watch and the computer's heartbeats; the computer entry it is up
// on or tries, and how much of the station image has come. A viewed station's link thread and
// the receive loop of every link run here, on the station that holds the link: its computer
// entries, its tables and its windows.
//
// What it says of itself changes under its station's lock, which the link's writers hold from a
// message's first byte to its post (base/glockOrder.h: station); its flags are atomics any
// thread reads. Its writers post to the stream's outbox, whose sender alone writes the socket.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/fsocketError.h"
#include "base/gsocketStream.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "base/plogKind.h"
#include "network/glinkBoxes.h"
#include "network/glinkJournalBudget.h"
#include "network/glinkLossPace.h"
#include "network/gpeerLinePace.h"

class glinkEvent;
class gremoteStation;

// What a follower waits for of its server, in ms, from the connect on; past any of them the server
// hangs, and the link takes the loss as for a server that went away. The server owes all of it
// at once: only a person typing a sign-on here, the follower reading its own cache file, and a
// quiet server between messages are waited for without these bounds. Tests make them small.
//
// The station image is owed at a least rate: the offer counts items, not bytes (a register is a
// few dozen bytes, a picture up to megabytes), servers before 514 announce nothing, and a count
// is the server's word, which buys no time. So every window of imageWindowMs must bring
// imageLeastBytes (a window starts as the image is asked for, and again each time that much
// came): an image that crawls is cut after one window whatever its size. One that keeps that
// pace but lasts is journaled once past imageLongMs, with how much came; and while another
// computer of the station may serve it, it is owed whole within imageWholeMs, past which its
// computer is set aside and the next tried at once. The largest real station (100,000 registers
// on 1,000 screens, 14 MB) comes within it at 48 KB/s, a 400 kbit/s line: a link that carries a
// console's own traffic (its followers' changes, journal and pictures, on a LAN or a WAN) gives
// more, and a computer slower than that is worth less than the station's next. With no other
// to try (a station of one computer, the others set aside, or the computer tried again once
// every other failed), the image keeps loading at the least rate, journaled as the bound passes,
// and its own bound in bytes (network/gstationImage.h) at that rate bounds the whole.
struct glinkClientBounds {
    uint32_t connectMs = 5000;            // the connect's answer
    uint32_t openingMs = 30000;           // the opening whole, up to the station's offer, however it is sent; and its end
    uint32_t signOnVerdictMs = 40000;     // a sign-on packet's verdict: a server may hold a refusal 30 s
    uint32_t silenceMs = 10000;           // no byte: an opening or an image that stops moving, a heartbeat that does not come
    uint32_t probeMs = 5000;              // a quiet server's answer, on a connection of its own, to a version sent
    uint32_t imageWindowMs = 10000;       // the image's window, which must bring imageLeastBytes
    uint32_t imageLeastBytes = 16 * 1024; // 1.6 KB/s, a 13 kbit/s line: a 14 MB image within 2.5 h
    uint32_t imageLongMs = 30000;         // an image still coming: journaled once
    uint32_t imageWholeMs = 300000;       // the whole image, while another computer may serve the station
};
glinkClientBounds& linkClientBounds();

class gremoteLink : public fsocketStream {
public:
    // The link of the station that holds it.
    explicit gremoteLink(gremoteStation& station) : station(station) {}
    // The deadline watch never keeps a socket that is gone, whatever ended the link's reading.
    ~gremoteLink() override;

    // ---- the link thread of a viewed station (network/gremoteLink.cpp) ----
    // Connects to the computer entries in turn, loads the station, reads its messages, and
    // after a loss reconnects (from the next entry, from the first after a requested loss or the
    // server's end, after a pause of linkPassPause once every entry failed) or stays idle until a
    // request. Returns once the station has ended.
    void run();

    // ---- messages from the computer (network/gremoteLinkMessages.cpp) ----
    // The receive loop of an established link: reads the messages of the link's stream one after
    // the other, each whole and applied before the next code byte is read. It never returns; it
    // leaves by throwing fsocketError, and the link thread decides from the value:
    // - linkEnded: the computer ended the link in order (its code 81; on a remote-command link
    //   also the end of the command: 31, 32 and 85);
    // - badData: a code that no message has, a code refused on this kind of link, or a message
    //   that does not read (a register the station does not know, a damaged record);
    // - anything else the stream throws: connectionLost when the computer closed, or when the
    //   socket was shut down here (disconnect, remove: the caller looks at ended and
    //   the link's choice to stay disconnected), timedOut and the like.
    // remoteCommand: the link runs one remote command (connection kind 3) rather than showing
    // the station. Only the link thread reads the stream; the loop writes its answers under the
    // station lock and flushes them before releasing it.
    enum class receiveMode { station, remoteCommand };
    [[noreturn]] void receiveMessages(receiveMode mode);

    // ---- writing ----
    // The one way to write on the link, from any thread: under the station lock, while the link
    // is connected (and, given a connection serial, still the connection it names), the message
    // is written whole and posted to the link's outbox, and the caller goes on. A message the
    // outbox refuses shuts the link, whose thread then takes the loss. True when posted.
    static constexpr int32_t anyConnection = -1;
    bool post(const std::function<void(gbyteStream&)>& write, int32_t connection = anyConnection);

    // ---- up or down (the station lock held by the caller of the mark) ----
    bool isConnected() const { return connected.load(); }
    // The stream the link's messages are read from and written to while it is up; null while
    // it is down.
    gbyteStream* stream() const { return linkStream; }
    // Up on the computer entry: through this link's own socket stream, or through another
    // stream that stands for it. The entry and the flag move together.
    void markConnected(int32_t entry, gbyteStream* through = nullptr);
    void markDown();

    // ---- the computer entries ----
    // The entry whose link is up (-1 while none).
    int32_t connectedEntry() const { return connectedIndex.load(); }
    // The entry tried or last used (-1: idle, try none).
    int32_t tryEntry() const { return tryIndex.load(); }
    void setTryEntry(int32_t entry) { tryIndex = entry; }
    // After a failed attempt: back to the first entry after a requested loss, else on to the
    // next; true when that ends a whole pass, which waits linkPassPause before the next. Entries
    // set aside (refuseEntry) are passed over; with none left the link goes idle (entry -1).
    bool moveToNextEntry(bool requested);
    // A computer set aside for what it sent is tried again once every other computer of the
    // station failed a whole pass, and no sooner than this after it was set aside (ms, on the
    // one clock): one that keeps sending what is no station costs an image twice a minute at
    // most, while one that came back serves within half a minute of the others' failure.
    static constexpr uint32_t setAsideRetryPause = 30000;

    // ---- the station image's progress ----
    // Items expected (-1 unknown; 0 no count worth following) and received so far.
    int32_t imageTotal() const { return totalItems.load(); }
    int32_t imageReceived() const { return receivedItems.load(); }
    // A new image of total items, none received yet.
    void expectImage(int32_t total)
    {
        totalItems = total;
        receivedItems = 0;
    }
    // The count a cache file kept; what was received stays.
    void setImageTotal(int32_t total) { totalItems = total; }
    void noteItemsReceived(int32_t items)
    {
        if (totalItems.load() == 0)
            receivedItems = 0;
        else
            receivedItems += items;
    }
    void forgetReceivedItems() { receivedItems = 0; }
    // The message written whole and posted while the link is up; a write that fails shuts the
    // link, whose reader then takes the loss. True when posted. The station lock is held.
    bool writeMessage(const std::function<void(gbyteStream&)>& write);

    // ---- the socket ----
    void shut() { socket.shutdown(); }
    // A new socket connected to the address's link port within connectMs (fsocketError::
    // cannotConnect when it cannot be), with nothing of the previous connection left in it and
    // the server owing its opening; its outbox is not started yet.
    void connectTo(uint32_t address);

    // ---- what the server owes (linkClientBounds) ----
    enum class serverOwes {
        opening,     // the opening: each read within silenceMs, the whole within openingMs from now
        verdict,     // a sign-on packet's verdict: within signOnVerdictMs
        nothing,     // a person types here: no deadline (no read waits meanwhile)
        image,       // the station image: each read within silenceMs, imageLeastBytes in each imageWindowMs,
                     // and the whole within imageWholeMs while another computer may serve the station
        openingEnd,  // what follows the image or the cache up to the link: as the opening, from now
        stream,      // messages once linked, the follower's own work between: each read within silenceMs
        whenItLikes, // a remote command's server, silent while its task runs: no bound
    };
    // Sets the bounds of the connection's reads from now on; nothing happens without a socket.
    void owes(serverOwes what);
    serverOwes owing() const { return owed.load(); }
    // True when the deadline of what is owed whole passed (the opening, a verdict, a window of
    // the image, the whole image): the link was shut for it.
    bool deadlineOverran() const;
    // True when it was the whole image's.
    bool imageOverranWhole() const { return owed == serverOwes::image && imageDueWhole && deadlineOverran(); }
    // A server that may be quiet (one that never sent a heartbeat, or one serving remote values)
    // is asked whether it is alive once silent for the silence bound: a connection of its own, a
    // remote-value opening's kind and version, and any answer within probeMs (its version, or
    // its close: a refusal is an answer too). False when it does not answer: it hangs. A request
    // ends the wait, true: the link's next read meets the request.
    bool serverAnswers(uint32_t address);
    // The socket closed, and whatever a writer left unsent dropped with it. Takes the station
    // lock.
    void closeSocket();
    // The connection was cut for a computer that took nothing of what it was sent (its outbox
    // overran or stalled): told by the link's reader with the loss that follows, within the
    // loss's pace, not by the outbox's sender. Until the socket is closed.
    bool cutForNotReading();

    // ---- a station image refused at one of its bounds (network/gstationImageReader.cpp) ----
    // Whether the line of that refusal of the computer tried is written now, and how many it
    // tells of: by the computer and the bound, the first at once and those that follow within
    // gpeerLinePace::paceMs counted, told by the next one written (until a request starts
    // anew). A computer set aside for it is tried again every setAsideRetryPause while every
    // other one fails, and would write a line each time.
    gpeerLinePace::verdict paceImageRefusal(peerLine why);

    // ---- the link thread's steering ----
    // Any thread asks the link thread to act: the link is shut between the flag and the wake,
    // so that a link thread woken by the request never has its next connection shut by the
    // request it serves.
    void raiseRequest();
    bool requestRaised() const { return requestFlag.load(); }
    // The request taken (false when none was raised).
    bool takeRequest() { return requestFlag.exchange(false); }
    // The operator's choice to keep the link down until asked again.
    void setStayDisconnected(bool stay) { stayDisconnected = stay; }
    bool staysDisconnected() const { return stayDisconnected.load(); }
    // True once since the last look when the link thread was woken (a request or the end).
    bool woken() { return linkWake.wait(gtimeout(0)); }
    // Waits up to ms on the one clock; true when woken earlier by a request or the end.
    bool pause(uint32_t ms, const std::atomic<bool>& ended);
    bool isPausing() const { return pausing.load(); }
    // The idle state: waits for a request; false when the station ended meanwhile.
    bool waitForRequest(const std::atomic<bool>& ended);

    // ---- the keep-alive and the heartbeats ----
    // The watchdog looked at this tick: a manual clock is moved only once it has.
    void noteWatchdogLook(uint32_t tick)
    {
        watchdogSeenTick = tick;
        watchdogLooked = true;
    }
    bool watchdogLookedAt(uint32_t tick) const { return watchdogLooked.load() && watchdogSeenTick.load() == tick; }
    // A new connection: no heartbeat seen yet.
    void forgetHeartbeats() { heartbeatsSeen = false; }
    // From the first heartbeat on, a link silent for silenceMs is lost: the computer hangs.
    // Before it, the computer may be one that never sends them: silent that long, it is asked
    // whether it is alive (serverAnswers) and lost only when it does not answer.
    void heartbeatCame() { heartbeatsSeen = true; }

    // ---- reading (the link thread) ----
    // While the image is owed, what each receive brings counts toward its window, and a read as
    // large as the socket stream's window goes through it in pieces, so that no byte waits to
    // be counted until a whole picture came.
    bool fillWindow() override;
    void readRaw(void* buffer, int32_t n) override;

private:
    // One attempt at the entry tried; leaves only by throwing the failure that ended it.
    void connectAndServe();
    // After a failed attempt or a lost link: what to say, what to drop, where to try next.
    void handleLinkFailure(fsocketError failure);
    // Whether the link's failure is told already: a whole pass over entries that none answered,
    // or the loss of the link. Until a link held or a request starts anew, nothing more
    // is journaled of it. The link thread's own.
    bool failureJournaled = false;
    // The link's losses and returns, paced as a remote-value connection's: once a loss was told,
    // a link is back only once it held, and those that came and broke before are counted in its
    // line; each line goes with its sound. The link thread's own.
    glinkLossPace lossPace;
    // Up after a loss, its line waits until the link held: each message, and a quiet server's
    // answer, is the server heard.
    bool backOwed = false;
    void serverHeard();
    // "Branchée", with the links that came and broke since the loss line; the spell ends.
    void journalLinked(int32_t entry, int32_t brokenLinks);
    // The spell ends: what is told once a spell may be told again.
    void endSpell();
    // A request starts anew, or the thread does: nothing is told yet, and nothing is set aside.
    void startAfresh();
    // The image refusals, by the computer's address and the bound.
    gpeerLinePace imageRefusals;
    // Journals, once for the entry, that its server closed the opening or hung in it.
    void journalOpeningFailure(fsocketError failure, int32_t entry);
    // What the link thread knows of each computer entry while the station loads, until the link
    // comes up or a request starts anew (the vector is then empty).
    //
    // A computer is set aside for what ended its loading: one that sent what is no station (or
    // an image past its bounds) would send it again, one whose image did not come whole in its
    // bound would again be slow, and one whose sign-on the operator gave up would ask again; the
    // station's other computers are tried meanwhile. Once every other computer failed a whole
    // pass, those set aside for what they sent or for their pace are tried again (a bad one after
    // setAsideRetryPause), with nothing better to wait for; a sign-on given up stays given up.
    enum class refusal : uint8_t { none, badStation, slowImage, signOnCancelled };
    // What was journaled of a computer, told once each.
    enum class entryNews : uint8_t {
        refusedOpening = 1,
        hung = 2,
        setAsideBad = 4,
        setAsideSlow = 8,
        triedAgain = 16,
        imageLong = 32,
        imageBeyondWhole = 64,
        notReading = 128,
    };
    struct entryState {
        refusal aside = refusal::none;
        uint32_t asideAt = 0;    // on the one clock
        bool triedAgain = false; // after every other computer failed: its image is not cut whole
    };
    std::vector<entryState> entries;
    // The entry's state, the vector grown to the station's entries; null outside them.
    entryState* entryAt(int32_t entry);
    // What was journaled of each computer (entryNews), until a link held or a request starts
    // anew: a server whose links come and break would otherwise have each told once a link.
    std::vector<uint8_t> toldOfEntries;
    bool isSetAside(int32_t entry) const
    {
        return entry >= 0 && static_cast<size_t>(entry) < entries.size() &&
               entries[static_cast<size_t>(entry)].aside != refusal::none;
    }
    // True once for the entry and the news: it is to be journaled now.
    bool firstNews(int32_t entry, entryNews news);
    // The first entry from that one on that is not set aside; -1 when none.
    int32_t firstOpenEntry(int32_t from) const;
    // No other computer of the station is left to try while this one loads.
    bool isLastResort(int32_t entry) const;
    // Sets the entry aside for what ended its loading, and journals why and what follows; once
    // every entry is set aside, those set aside for their pace only are tried again, and a
    // station that none could load is shown in a box.
    void refuseEntry(int32_t entry, refusal why);
    // The set-aside computers that may be tried again once every other one failed (those set
    // aside for their pace, or those too whose pause is over), journaled each as it is: true when
    // any was.
    enum class retried : uint8_t { slowOnes, slowAndDueOnes };
    bool trySetAsideAgain(retried which);

    // ---- the receive loop's handlers (network/gremoteLinkMessages.cpp) ----
    // The next message's code: a server that never sent a heartbeat and is silent for the bound
    // is waited for again while it answers for itself.
    uint8_t readMessageCode(gbyteStream& in);
    enum signedOnUser { signedOnElsewhere, signedOnHere, nobodySignedOn };
    // A box of that kind (the message's code) posted to the main window with the text, ^1 the
    // station's name, unless one of its kind is up (boxes).
    void warn(int32_t code, const char* utf8Text);
    void postBox(int32_t code, const gstr& text, uint32_t icon);
    // The boxes of the station's computer on the operator's screen, and the count of those
    // that were not shown, told within the journal budget once their kind's box is gone.
    glinkBoxes boxes;
    void tellUntoldBoxes(glinkBoxes::which taken);
    // Beside the box of a remote program's error (where: the station's name, or an address)
    // and of a refused screen program: a fault line, so the journal holds what the box says.
    void journalProgramFailure(int32_t line, const gstr& program, const gstr& where, bool byAddress, uint8_t errorCode,
                               receiveMode mode);
    void journalRefusal();
    // This console's own sign-on there refused for the level of the user signed on there
    // (code 29), or taken over (code 17 from another computer, 36 at the computer itself): the
    // box says it, and the journal too, for the next shift.
    void journalOutranked();
    void journalForcedOut(bool byLocalSignOn);
    // Refused for its name and password, or because the station takes no sign-on from away.
    void journalSignOnRefused(int why);
    // This console's own sign-on there, told to the journal once: when it is made, and when it
    // ends, with who, the computer and why. The record names the sign-on from here or not (its
    // end comes before its cause: the station says who is signed on, then, for a session that
    // ran out, that it did); the cause came (ran out, or taken over, whose line is its own), or
    // any other message, with no cause, after the end; or the link went.
    enum class ownSignOnNews { record, ranOut, takenOver, otherMessage, linkEnded };
    void journalOwnSignOn(ownSignOnNews news);
    // Reads the event; posts it while the station shows what the computer asks, else answers
    // at once as not shown.
    void forwardEvent(std::unique_ptr<glinkEvent> event);
    void receiveSignedOnUser(gbyteStream& stream, signedOnUser who);
    void answerSignOnChallenge(gbyteStream& stream);
    // The remote PROGRAM control of that number (if any) takes clicks again.
    void releaseProgramControl(int32_t number);
    // A journal entry of the computer's, written under the station's name within the budget.
    void receiveJournalEntry(gbyteStream& stream);
    // The entries the budget dropped, told when it pays for the line (settle).
    void journalDroppedEntries(uint32_t count);
    // A line of this console's own about what the computer sent (a refusal, a failure, a
    // sign-on put out): within the same budget, since the computer may send it without end.
    void journalWithinBudget(const gstr& line, plogKind kind);
    // What the computer may write into this console's journal, across its connections.
    glinkJournalBudget journalBudget;

    gremoteStation& station;
    // The connection that asks a quiet server whether it is alive; a request shuts it too.
    fsocket probe;
    std::atomic<bool> connected{false};
    gbyteStream* linkStream = nullptr;
    std::atomic<bool> requestFlag{false};
    std::atomic<bool> stayDisconnected{false};
    gevent linkWake{true, true};
    std::atomic<bool> pausing{false};
    std::atomic<uint32_t> watchdogSeenTick{0};
    std::atomic<bool> watchdogLooked{false};
    bool heartbeatsSeen = false;
    std::atomic<int32_t> connectedIndex{-1};
    std::atomic<int32_t> tryIndex{0};
    std::atomic<int32_t> totalItems{-1};
    std::atomic<int32_t> receivedItems{0};
    // The deadline of what is owed whole on the one clock, while it runs, and the bytes of the
    // image's window so far (the link thread's own).
    bool wholeDeadline = false;
    uint32_t wholeDue = 0;
    uint32_t imageWindowBytes = 0;
    std::atomic<serverOwes> owed{serverOwes::whenItLikes};
    // The image being loaded: since when, its bytes so far, whether it is cut once imageWholeMs
    // passed, and whether the deadline armed is that (the link thread's own).
    uint32_t imageStartedAt = 0;
    int64_t imageBytes = 0;
    bool imageCutWhole = false;
    bool imageDueWhole = false;
    // Arms the deadline of what is owed whole, ms from now.
    void owesWholeWithin(uint32_t ms);
    // The image's next window, or what is left of the whole when that comes first.
    void armImageWindow();
    // Bytes of the image came: a window that has its due starts the next, and an image that
    // lasts is journaled.
    void imageBytesCame(int32_t n);
    void journalImageProgress(int32_t entry, uint32_t age);
};
