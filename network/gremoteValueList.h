#pragma once
// What a remote-value connection serves (network/gremoteValueConnections.h): its place in the
// list of connections and the references subscribed through it.
#include <vector>

#include "base/gqueue.h"

class gregisterReference;
class gremoteStation;

class gremoteValueList {
public:
    // The list gives the connection back from its place.
    explicit gremoteValueList(gremoteStation& connection) : place(&connection) {}
    gremoteValueList(const gremoteValueList&) = delete;
    gremoteValueList& operator=(const gremoteValueList&) = delete;

    // It joins and leaves the list of connections (under the list's mutex), and serves
    // references (not owned; the station's model outlives them in the list), filled and
    // emptied under that mutex too.
    void joinConnections(gqueue& list) { place.queue(list); }
    void leaveConnections() { place.remove(); }
    const std::vector<gregisterReference*>& served() const { return references; }
    // The reference is served (once, however often it subscribes); all are forgotten.
    void serve(gregisterReference& reference);
    void forget() { references.clear(); }

private:
    gqueueObject place;
    std::vector<gregisterReference*> references;
};
