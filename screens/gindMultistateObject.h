#pragma once
// MULTISTATE_IND: a digital register shown by one drawing per value (STATE n), and optional
// drawings for the masked register (MASKED_STATE), the register in error (ERROR_STATE) and the
// blink phase of an unacknowledged alarm (BLINK_STATE). Every drawing is a state of the shape
// named on the MULTISTATE_IND line; the shape's own keywords (its BOUNDS, POINTS) and the
// states' blocks follow up to the indicator's END. The indicator's area is the union of what
// all its drawings cover.
//
// Drawing chooses, in this order: the masked drawing (nothing without one), the error
// drawing, the drawing of the current value; in an unacknowledged alarm the phases alternate
// between the drawing of the last alarm value and the blink drawing over the current value's.
//
// The states' texts take the register's title under its data mutex, which drawing holds too.
//
// Record (tag 8): the shape, the indicator's common part, the register's name, the three
// optional drawings (a presence byte each), then each STATE as 1, its value and its drawing,
// ended by 0. A record that gives a value twice is malformed.
#include <cstdint>
#include <map>
#include <memory>

#include "screens/gindObjectInfo.h"
#include "screens/gindRegisterObject.h"
#include "screens/gshape.h"

class gregisterDigitalSupplement;

class gindMultistateObject : public gindRegisterObject {
public:
    static constexpr uint8_t recordTag = 8;

    gindMultistateObject(gscreen& owner, std::unique_ptr<gshape> shape);
    ~gindMultistateObject() override;

    gregisterDigitalSupplement* supplement = nullptr; // null until REGISTER
    std::unique_ptr<gshape> shape;
    std::unique_ptr<gindObjectInfo> masked, error, blink;
    std::map<uint32_t, std::unique_ptr<gindObjectInfo>> states;

    // REGISTER, STATE, MASKED_STATE, ERROR_STATE, BLINK_STATE; then the shape's keywords,
    // then USER_LEVEL.
    int setAttribute(int32_t token, const gstr& value) override;
    // The shape's defaults, then the area of all drawings.
    void setDefaults() override;
    // The shape complete, a register, and at least one STATE.
    int isComplete() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // After the tag and the shape's type byte. A register that is not digital, or a STATE
    // given twice, is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
    gregister* getCapabilities(int32_t& bits) override;
    // The drawings look their images up again; the area follows when one changed.
    void reloadImages() override;

    // The drawings put the register's current title in again; the area follows when one did.
    void refresh() override;

    gregister* bound() const override;

private:
    // REGISTER: 3 for no name or a register that is not digital, 4 once one is bound.
    int bindRegister(const gstr& value);
    // The digital register of that name bound; false for no name or another class.
    bool bindNamedRegister(const gstr& registerName);
    int openState(std::unique_ptr<gindObjectInfo>& slot, const gstr& value);
    // Each drawing present, masked, error, blink, then the values in ascending order.
    template <typename visitor>
    void forEachDrawing(visitor&& visit) const;
    grectangle areaOfDrawings() const;
    // Queues the old area, takes the new one and queues it too.
    void moveArea();
    void drawValue(gdrawContext& context, uint32_t value, const gindObjectInfo* second = nullptr);
};
