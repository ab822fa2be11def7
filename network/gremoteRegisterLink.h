#pragma once
// SOURCE NETWORK of a bistate register: the register follows a station that another computer
// supervises (STATION), either one register of it (REGISTER) or the whole station's alarm
// situation (no REGISTER). STATION and REGISTER are each one non-empty item, given once.
//
// At the end of its block the link joins the list of network register links, oldest first,
// which the link client walks to attach each link to its remote station and to feed it the
// remote states through requests; the link leaves the list when it is destroyed. The register
// takes no part in the station's alarm counts (the alarm is the other computer's), and a
// whole-station link sets the register again at every new remote alarm (retrigger).
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/glockOrder.h"
#include "base/gqueue.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "registers/gregisterFollower.h"
#include "registers/gvalueField.h"

class glistRequest;
class gregisterBistateSupplement;
class gregister;
class gremoteStation;
class grequestPropagateState;

class gremoteRegisterLink : public gvalueField<gregisterBistateSupplement>, public gregisterFollower {
public:
    explicit gremoteRegisterLink(gregisterBistateSupplement& owner) : gvalueField(owner) {}
    ~gremoteRegisterLink() override;

    gstr stationName;  // STATION; null until given
    gstr registerName; // REGISTER; null: the whole station

    // STATION and REGISTER; then END.
    int setAttribute(int32_t token, const gstr& value) override;
    // Without REGISTER the register retriggers; never counted in the station's totals; the link
    // joins the list.
    void setDefaults() override;
    // STATION given.
    int isComplete() override;

    // On the request-queue thread: the remote register's state. Masked there masks this one
    // automatically and nothing else; otherwise the automatic mask goes, and an error there is
    // an error here, an active register sets this one when it has just gone on (changed) and
    // acknowledges it once acknowledged there, an inactive one sets it off.
    void applyRegisterState(int32_t active, int32_t acknowledged, int32_t inError, int32_t masked, int32_t changed) override;
    // On the request-queue thread: the remote station's alarm situation, as a grand summary
    // follows this station's: nothing in alarm sets the register off; a new alarm (changed)
    // sets it on, and none left unacknowledged acknowledges it.
    void applyStationAlarms(int32_t inAlarm, int32_t unacknowledged, int32_t changed);

    // Attached to a register of its remote station, the link follows that register's state.
    gregister& followingRegister() override;

    gqueueObject link{this};
};

// Serialises the attaching and detaching of links to remote stations and the filling of the
// requests that carry them.
inline gmutex remoteLinksMutex{glockRank::remoteLinks};
// 1 while the open station's links are attached to their remote stations (the network objects
// are active); the link client leaves the links alone while it is 0. Under remoteLinksMutex.
inline std::atomic<int32_t> registerLinksResolved{0};

// The links of the open station, oldest first.
std::vector<gremoteRegisterLink*> listNetworkRegisterLinks();

// Once the open station's file has been read: every link joins the remote station it names
// (and, when that station's registers are there, the register it names); a link whose station
// is not configured has its register masked automatically. Then each register that follows
// gets the present state of what it follows. From then on the links are resolved.
void resolveRegisterLinks();
// As the open station closes: the links leave their remote stations, nothing queued; the link
// client leaves the links alone until the next station is resolved.
void releaseRegisterLinks();
// A remote station joined the table: while the open station's links are resolved, those that
// name it (in any letter case) join it, and their registers show an error, unmasked, until the
// first state arrives. Nothing, and nothing queued, while no station is open.
void moveMatchingEntriesToStation(gremoteStation& station);
// Appends the links to the request (the list is read under remoteLinksMutex), or every
// follower of the register, only while the links are resolved; how many were appended.
int32_t addListToRequest(glistRequest& request, const std::vector<gremoteRegisterLink*>& links);
int32_t addListToRequest(grequestPropagateState& request, const gregister& followed);
