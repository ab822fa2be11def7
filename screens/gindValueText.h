#pragma once
// The base of the indicators that show a register's value as a line of text in a box
// (DIGITAL_IND, ANALOG_IND, STRING_IND): a prefix and a suffix around the value, optional
// margins in which they are drawn apart, the text style of each state (off, on, blinking),
// and the texts shown instead of the value while the register is masked or in error. A kind
// binds the register's supplement of its class and turns the value into text. In error
// without a text of its own (no ERROR_STATE), the indicator shows unknownValueMark in its
// first style rather than nothing, so that a value that is not current is never taken for an
// empty one.
//
// The value may come in three parts: the first text (prefix and number), a second text drawn
// in the exponent's style and raised (ANALOG_IND's power of ten), and the third (suffix and
// units). Each part gets a rectangle of the width it needs, aligned as the style says.
//
// The shown prefix, suffix and state texts are rebuilt when the register's title changes and
// read by drawing, both under the register's data mutex, held for nothing else.
//
// Record: after the kind's tag, the indicator's common part, the prefix and suffix (as shown
// to peers of version 510 and older, as defined to later ones), the margins (peers of version
// 512 and later), then the masked and error texts and the three styles, each behind a presence
// byte; the kind's own fields follow.
#include <cstdint>
#include <memory>

#include "screens/gfontStyle.h"
#include "screens/gindObject.h"
#include "screens/gindTextInfo.h"

class gregisterSupplement;

class gindValueText : public gindBlinkableObject {
public:
    static constexpr int32_t lastLiteralVersion = 510;
    static constexpr int32_t marginsVersion = 512;
    static constexpr char unknownValueMark[] = "???";

    explicit gindValueText(gscreen& owner) : gindBlinkableObject(owner) {}
    ~gindValueText() override;

    gstr shownPrefix, shownSuffix;             // with the register's current title put in
    gstr prefix, suffix;                       // as defined (TEXT's "%" doubled); null until given
    int32_t leftMargin = -1, rightMargin = -1; // -1 until given, 0 after the layout
    grectangle leftRect, textRect, rightRect;
    std::unique_ptr<gindTextInfo> maskedText, errorText;
    std::unique_ptr<gfontStyle> offStyle, onStyle, blinkStyle;

    // REGISTER, PREFIX, PREFIX2, SUFFIX, SUFFIX2, LEFT_MARGIN, RIGHT_MARGIN, BOUNDS,
    // MASKED_STATE, ERROR_STATE, OFF_STYLE, ON_STYLE, BLINK_STYLE; then USER_LEVEL.
    int setAttribute(int32_t token, const gstr& value) override;
    // The layout; a prefix or suffix not given is empty.
    void setDefaults() override;
    // A bound register and at least one style.
    int isComplete() override;
    void draw(gdrawContext& context) override;
    // The value-text part of the record (no tag).
    void transmitState(gbyteStream& stream) override;
    void receiveState(gbyteStream& stream) override;

    int isVisible() override;
    int isTransmitted() override;
    void acknowledge() override;
    // The register's level is ALARM.
    int isInAlarm() override;
    int isAlarmPending() override;
    // Puts the register's current title in the prefix, the suffix and the state texts; queues
    // the area when any took it.
    void refresh() override;

    // Binds the register's supplement of the kind's class (which the register takes when it has
    // none yet).
    virtual void bindRegister(gregister& reg) = 0;
    // The bound supplement; null when none (the register is of another class).
    virtual gregisterSupplement* getBinding() = 0;
    // Appends the value to the texts: first after the prefix, second the raised part, third
    // before the suffix.
    virtual void formatText(gstr& first, gstr& second, gstr& third) = 0;
    // The exponent's style and raise from the main style's copy (kinds with an exponent).
    virtual void adjustTextStyle(gfontStyle&, int32_t&) {}

protected:
    gregister* bound();
    // REGISTER's name: looked up (entered when missing) and bound; 3 for a register of another
    // class, 4 when one is bound already.
    int parseRegister(const gstr& registerName);
    // The register of that name bound; false for no name or a register of another class.
    bool bindNamedRegister(const gstr& registerName);
    // The register named on the link, bound; fsocketError::badData for another class.
    void receiveRegister(gbyteStream& stream);
    // The margins' and the value's rectangles from the bounds; nothing without bounds.
    void layout();

private:
    int rebuildShownTexts();
    void drawParts(gdrawContext& context, const gfontStyle& style, const gstr& first, const gstr& second, const gstr& third);
    void drawUnknownValue(gdrawContext& context) const;
};
