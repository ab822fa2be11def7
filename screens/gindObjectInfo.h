#pragma once
// Drawing information: how one state of an indicator is drawn. An indicator whose look follows
// its register owns one object per state (its ON_STATE, MASKED_STATE ... blocks); the state's
// shape asks it for what it needs. Each kind answers only the getters that make sense for it:
// asking another is a broken internal rule and throws.
#include <cstddef>
#include <cstdint>

#include "base/gobjectArena.h"
#include "definition/gparseObject.h"
#include "screens/gbrush.h"
#include "screens/glineStyle.h"

class gbitmapEntry;
class gbitmapHashtable;
class gbyteStream;
class gfontStyle;
class gregister;
class gstr;

class gindObjectInfo : public gparseObject {
public:
    // Made by the thousand with a linked station's image, side by side in its arena
    // (base/gobjectArena.h).
    static void* operator new(std::size_t size) { return takeObjectMemory(size); }
    static void operator delete(void* object) noexcept { giveObjectMemory(object); }

    virtual const glineStyle& getLineInfo() const;
    virtual const gbrush& getFillInfo() const;
    // The text to draw, the register's current title put in.
    virtual const gstr& getText() const;
    virtual const gfontStyle& getTextInfo() const;
    // The state's picture (the library's), null until looked up.
    virtual gbitmapEntry* getBitmap() const;

    virtual void writeTo(gbyteStream&) const {}
    virtual void readFrom(gbyteStream&) {}
    // The state of an indicator of a screen whose pictures are those of the given library (a
    // linked station's own); kinds without a picture read as readFrom does.
    virtual void readFromStation(gbyteStream& stream, gbitmapHashtable&) { readFrom(stream); }
    // Looks the state's image up again; 1 when it changed.
    virtual int reloadImage() { return 0; }
    // Rebuilds the shown text from the register's current title; the number of places put in.
    virtual int refreshText(gregister&) { return 0; }
};

// A line: LINE_STYLE, required.
class gindLineInfo : public gindObjectInfo {
public:
    glineStyle line;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return line.isGiven() && gparseObject::isComplete(); }
    const glineStyle& getLineInfo() const override { return line; }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};

// A closed figure: LINE_STYLE and FILL_STYLE, both required.
class gindLineFillInfo : public gindObjectInfo {
public:
    glineStyle line;
    gbrush fill;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return line.isGiven() && fill.isGiven() && gparseObject::isComplete(); }
    const glineStyle& getLineInfo() const override { return line; }
    const gbrush& getFillInfo() const override { return fill; }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
};
