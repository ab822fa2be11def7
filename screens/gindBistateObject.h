#pragma once
// BISTATE_IND: a register shown by one drawing per condition: masked (MASKED_STATE), in error
// (ERROR_STATE), active (ON_STATE, and BLINK_STATE in the blink phase of an unacknowledged
// alarm) and inactive (OFF_STATE). Every drawing is a state of the shape named on the
// BISTATE_IND line; the shape's own keywords and the states' blocks follow up to the
// indicator's END. Any register class is taken: active is the register's on or latched state.
//
// Drawing chooses the first condition that holds, in the order above, and draws nothing when
// that condition has no drawing: a masked register without MASKED_STATE shows nothing, even
// with an OFF_STATE. The indicator's area is the union of what all its drawings cover, so that
// a redraw after any change covers the old look and the new.
//
// The states' texts take the register's title under its data mutex, which drawing holds too.
//
// Record (tag 7): the shape, the indicator's common part, the register's name, then the masked,
// error, off, on and blink drawings, each behind a presence byte. Nothing for a LOCAL register.
#include <array>
#include <cstdint>
#include <memory>

#include "screens/gindObjectInfo.h"
#include "screens/gindRegisterObject.h"
#include "screens/gshape.h"

class gindBistateObject : public gindRegisterObject {
public:
    static constexpr uint8_t recordTag = 7;

    // The drawings, in the order of the record and of the area's union.
    enum drawingSlot : size_t { maskedDrawing, errorDrawing, offDrawing, onDrawing, blinkDrawing, drawingCount };

    gindBistateObject(gscreen& owner, std::unique_ptr<gshape> shape);
    ~gindBistateObject() override;

    gregister* reg = nullptr; // null until REGISTER
    std::unique_ptr<gshape> shape;
    std::array<std::unique_ptr<gindObjectInfo>, drawingCount> drawings;

    gregister* bound() const override { return reg; }
    // The register it is bound to, found for it by name (gscreen::bindOnceRead).
    static bool takeRegister(gindBlinkableObject& indicator, gregister& found);

    // REGISTER, MASKED_STATE, ERROR_STATE, OFF_STATE, ON_STATE, BLINK_STATE; then the shape's
    // keywords, then USER_LEVEL.
    int setAttribute(int32_t token, const gstr& value) override;
    // The shape's defaults, then the area of all drawings.
    void setDefaults() override;
    // The shape complete, a register, and at least one drawing.
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // After the tag and the shape's type byte.
    void receiveState(gbyteStream& stream) override;
    // Masking and configuring as the register allows; the reaction delay of a bistate
    // register (a register without a class becomes one), calibration and limits of an analog one.
    gregister* getCapabilities(int32_t& bits) override;
    // The drawings look their images up again; the area follows when one changed.
    void reloadImages() override;

    // The drawings put the register's current title in again; redrawn when one did.
    void refresh() override;

    // The drawing the register's condition chooses now (null: nothing to draw), and the one
    // drawn under it (the on drawing under the blink drawing). The caller holds dataMutex.
    const gindObjectInfo* chooseDrawing(const gindObjectInfo*& under) const;

private:
    // REGISTER: 3 for no name, 4 once one is bound.
    int bindRegister(const gstr& value);
    bool bindNamedRegister(const gstr& registerName);
    int openState(drawingSlot slot, const gstr& value);
    grectangle areaOfDrawings() const;
};
