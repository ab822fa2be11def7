#pragma once
// An object built while the station file is read whose one operation must wait until the whole
// station exists: a value kept from the last run is restored only once every register it may
// touch is built. Construction puts the object at the head of one process-wide list (newest
// first); the station's start request runs the list once and empties it. An object destroyed
// before that (a station that never started) leaves the list, so it is never run afterwards.
//
// The list is changed under its own lock; restore runs without it, on the request-queue thread.
#include "base/gyesNo.h"

class gdeferredObject {
public:
    gdeferredObject();
    gdeferredObject(const gdeferredObject&) = delete;
    gdeferredObject& operator=(const gdeferredObject&) = delete;
    virtual ~gdeferredObject();

    virtual void restore() = 0;

    // PERSISTENT: the value is kept across runs.
    gyesNo persistent = gyesNo::notGiven;

private:
    friend void runDeferredObjects();
    friend bool hasDeferredObjects();
    gdeferredObject* next = nullptr; // the older neighbour
    bool linked = true;
};

// Restores every object of the list, newest first, each once; the list is empty afterwards.
// The objects are not deleted.
void runDeferredObjects();
bool hasDeferredObjects();
