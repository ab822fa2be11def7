#pragma once
// The base of every object that a block of the station file defines: a named element of its
// block type's table, with the TITLE keyword and the defined flag that its block's "END" sets.
#include <cstdint>

#include "base/gobject.h"
#include "base/gstr.h"
#include "definition/gparseObject.h"

class gdatabaseTableType;

// The TITLE interface. At "END" it marks its owner defined, so an object made by a mere
// reference stays recognisable as undefined until its own block has been read.
class gtitledObject : public gparseObject {
public:
    gstr title; // null until TITLE

    explicit gtitledObject(int32_t& ownerDefined) : ownerDefined(ownerDefined) {}

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;

private:
    int32_t& ownerDefined;
};

class gdefinitionObject : public gobject, public gtitledObject {
public:
    gdefinitionObject() : gtitledObject(defined) {}

    // Ties the object to the block type that defines it; only registers keep it (their class).
    virtual void setClass(gdatabaseTableType* type);
    // The block type the object belongs to.
    virtual gdatabaseTableType* getClass() const = 0;
};
