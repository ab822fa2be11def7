#pragma once
// The shapes given by one rectangle, BOUNDS: RECTANGLE (type 5) and ELLIPSE (type 6), drawn
// with their state's line and fill.
#include "screens/gshape.h"

class gshapeBounded : public gshape {
public:
    // BOUNDS, normalised; null until given.
    grectangle bounds;

    // A line-and-fill object, nothing given yet.
    std::unique_ptr<gindObjectInfo> createInfo() const override;
    // The bounds grown by how far the state's line reaches.
    grectangle extent(const gindObjectInfo& info) const override;
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !bounds.isNull(); }
    void readFrom(gbyteStream& stream) override;

protected:
    void writeBounds(gbyteStream& stream, uint8_t type) const;
};

class gshapeRectangle : public gshapeBounded {
public:
    static constexpr uint8_t type = 5;
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    void writeTo(gbyteStream& stream) const override { writeBounds(stream, type); }
};

class gshapeEllipse : public gshapeBounded {
public:
    static constexpr uint8_t type = 6;
    void draw(gdrawContext& context, const gindObjectInfo& info, const gindObjectInfo* second) const override;
    void writeTo(gbyteStream& stream) const override { writeBounds(stream, type); }
};
