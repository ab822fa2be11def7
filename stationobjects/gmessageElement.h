#pragma once
// An element of a template's RESPONSE_ELEMENT or ERROR_ELEMENT list: one part of a device's
// reply, matched in list order. Some elements check that the reply holds an expected value,
// others read a value out of it and keep it under a name of the run.
#include <cstdint>
#include <memory>

#include "stationobjects/gcondition.h"
#include "definition/gparseObject.h"

class g2dataEntry;
class g2errorCode;
class g2namedValue;
class g2replyRun;
class gbytePatternList;
class gmessageElementList;

// Answers of match.
namespace elementMatch {
constexpr int matched = 0;        // the cursor stands after the element
constexpr int noMatch = 1;        // the reply does not match here; the cursor is unchanged
constexpr int cannotEvaluate = 2; // a value it depends on is missing or gives a negative length
}

class gmessageElement : public gparseObject {
public:
    gmessageElementList* list = nullptr; // the list that made it; not owned
    int32_t index = -1;                  // its place in that list, from 0
    std::unique_ptr<gcondition> condition;

    // CONDITION once; every other keyword goes to the parse object.
    int setAttribute(int32_t token, const gstr& value) override;

    // The named entries that the element defines, each only for the kinds that have one.
    virtual g2dataEntry* namedDataEntry() const { return nullptr; }
    virtual g2namedValue* namedValueEntry() const { return nullptr; }
    virtual g2errorCode* errorCodeEntry() const { return nullptr; }
    // The pattern by which the matcher matches the element together with its neighbouring
    // pattern elements; null for an element matched through match.
    virtual gbytePatternList* jointPattern() { return nullptr; }

    // Matches the element at the cursor, with `available` reply bytes from there.
    virtual int match(g2replyRun& run, const char*& cursor, int64_t available) = 0;
};

// A new element of the kind word's token for a response list (errorList 0) or an error list
// (1); null when the word names no kind allowed in that list.
gmessageElement* createMessageElement(int32_t token, int32_t errorList);
