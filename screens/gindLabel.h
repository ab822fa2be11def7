#pragma once
// LABEL (record tag 12): a text in a rectangle that names a register, a caption beside a value.
// Its text is a pattern in which each single "%" stands for the register's current title (the
// operator's or a script's name, else its TITLE, else its name) and "%%" for one percent sign:
// renaming the register renames every label that shows it. TEXT gives the pattern whole; PREFIX
// and SUFFIX (not with TEXT) give what stands before and after the title, literally. BOUNDS,
// REGISTER (of any class) and STYLE are required. A label follows neither the register's value
// nor its alarms; it is hidden with the register and not sent for a LOCAL one.
//
// Record: the tag, the indicator's common part, the register's name, the pattern (for peers of
// version 510 and older a prefix and a suffix, the title put in after the first placeholder),
// the font value.
#include <cstdint>

#include "base/gstr.h"
#include "registers/gregisterIndicator.h"
#include "screens/gfontStyle.h"
#include "screens/gindObject.h"

class gindLabel : public gindObject, public gregisterIndicator {
public:
    static constexpr uint8_t recordTag = 12;
    static constexpr int32_t lastPrefixVersion = 510;
    using gindObject::gindObject;

    gfontStyle style;
    gregister* reg = nullptr;
    gstr text;           // the pattern; null until TEXT, or built from PREFIX and SUFFIX at END
    gstr shown;          // the pattern with the title put in (under the register's data mutex)
    gstr prefix, suffix; // while the block is read

    int setAttribute(int32_t token, const gstr& value) override;
    // Without TEXT the pattern becomes the prefix, the title, the suffix; the shown text is
    // filled in.
    void setDefaults() override;
    int isComplete() override;
    int isVisible() override;
    void draw(gdrawContext& context) override;
    void transmitState(gbyteStream& stream) override;
    // After the tag. A record without a register name is fsocketError::badData.
    void receiveState(gbyteStream& stream) override;
    int isTransmitted() override;
    // Configuring, as the register allows; nothing while it is hidden.
    gregister* getCapabilities(int32_t& bits) override;

    // Puts the register's current title in again; when the text has a placeholder, the label's
    // area is queued for redraw. The number of places put in.
    int update();

    // What the register asks: only a change of its names matters to a label.
    void markChanged() override {}
    void setBlinking(int32_t) override {}
    void setScreenAlarm(int32_t) override {}
    void redraw() override { update(); }
    void setRange(gregister*, double, double) override {}
    void resetRange(gregister*) override {}

private:
    bool bind(const gstr& registerName);
};

// Every label of the register shows its current title again (its names changed, it was hidden
// or shown, or the station's indicators are refreshed). Request-queue thread.
void updateRegisterLabels(gregister& reg);
