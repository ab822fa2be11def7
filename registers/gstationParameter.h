#pragma once
// A station parameter: a named text of the open station, declared by a PARAMETER block with its
// DEFAULT text, changed at run time by scripts and followed by registers.
//
// A changed text outlives the program (stationParameterStore.h) as long as it differs from
// DEFAULT. Every change, and the text the parameter takes at the end of its block, is announced
// to its listeners through the request queue: they run on the request-queue thread, newest
// first, never under the parameter's mutex, and read the text again with getValue.
//
// Listeners join while the station file is read and stay for the life of the station model;
// the chain is not changed once the station runs.
#include "base/glockOrder.h"
#include "base/gstr.h"
#include "base/gsyncObjects.h"
#include "definition/gdefinitionObject.h"

class gstationParameter;

// What follows a station parameter.
class gstationParameterListener {
public:
    virtual ~gstationParameterListener() = default;

    // PARAMETER: the name of the parameter to follow, one non-empty item, once. The parameter is
    // found or made (a block further down defines it; one never defined fails the station), and
    // the listener joins it. 0, or badValue, or givenTwice.
    int follow(const gstr& value);
    // The followed parameter's text changed (or was announced again): on the request-queue
    // thread.
    virtual void parameterChanged() = 0;

    gstationParameter* followed = nullptr;             // not owned
    gstationParameterListener* nextListener = nullptr; // the one that joined before
};

class gstationParameter : public gdefinitionObject {
public:
    gstr defaultText; // DEFAULT; null until given, empty when not given by the block's end

    gdatabaseTableType* getClass() const override;
    // DEFAULT, one text item; then TITLE and END.
    int setAttribute(int32_t token, const gstr& value) override;
    // The text becomes the stored one, else DEFAULT; the listeners are told.
    void setDefaults() override;

    // A copy of the current text: null before the block's end.
    void getValue(gstr& text);
    // Any thread. The text is stored while it differs from DEFAULT (byte for byte), deleted
    // from the store when it equals it; the listeners are told even when nothing changed.
    void setValue(gstr text);

    // The listener becomes the first to be told.
    void addListener(gstationParameterListener& listener);
    gstationParameterListener* firstListener() const { return listeners; }

private:
    void announceChange();

    gmutex mutex{glockRank::stationParameter}; // guards currentText
    gstr currentText;                          // null until the block's end
    gstationParameterListener* listeners = nullptr;
};
