#pragma once
// The drawing information of a text state: a text and its font value. TEXT shows its value as
// written; TEXT2 shows the register's current title in place of each "%" and one "%" for
// "%%". Both are kept in one pattern (TEXT's with every "%" doubled), from which the shown text
// is rebuilt whenever the register's title may have changed.
//
// Link form: the text, then the font value. Peers of version 510 and older know only the
// shown text: they are sent it, and a text from them has every "%" doubled so that it still
// shows literally.
#include "base/gstr.h"
#include "screens/gfontStyle.h"
#include "screens/gindObjectInfo.h"

class gindTextInfo : public gindObjectInfo {
public:
    static constexpr int32_t lastLiteralVersion = 510;

    gstr pattern; // null until TEXT or TEXT2
    gstr shown;
    gfontStyle style;

    // TEXT or TEXT2 (one of them, once) and STYLE (once).
    int setAttribute(int32_t token, const gstr& value) override;
    // Until a register's title is put in, a "%" shows nothing.
    void setDefaults() override;
    int isComplete() override;
    const gstr& getText() const override { return shown; }
    const gfontStyle& getTextInfo() const override { return style; }
    void writeTo(gbyteStream& stream) const override;
    void readFrom(gbyteStream& stream) override;
    int refreshText(gregister& reg) override;
};
