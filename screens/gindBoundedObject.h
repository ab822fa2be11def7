#pragma once
// The RECTANGLE and ELLIPSE objects of a screen: a figure given by BOUNDS, outlined with a
// LINE_STYLE and filled with a FILL_STYLE, all three required. The indicator's area is the
// figure grown by how far the line reaches. Record: the tag, the indicator's common part, the
// figure, the line style, the brush.
#include "screens/gbrush.h"
#include "screens/gindObject.h"
#include "screens/glineStyle.h"

class gindBoundedObject : public gindObject {
public:
    using gindObject::gindObject;

    // BOUNDS, normalised; null until given.
    grectangle figure;
    glineStyle line;
    gbrush fill;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    void receiveState(gbyteStream& stream) override;

protected:
    void transmitTagged(gbyteStream& stream, uint8_t tag);
    void selectStyles(gdrawContext& context) const;
};

class gindShapeRectangle : public gindBoundedObject {
public:
    static constexpr uint8_t recordTag = 5;
    using gindBoundedObject::gindBoundedObject;
    // Rectangle over the figure, its right and bottom edges included.
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override { transmitTagged(stream, recordTag); }
};

class gindShapeEllipse : public gindBoundedObject {
public:
    static constexpr uint8_t recordTag = 6;
    using gindBoundedObject::gindBoundedObject;
    // The ellipse inside the figure, its right and bottom edges included.
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override { transmitTagged(stream, recordTag); }
};
