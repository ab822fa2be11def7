#pragma once
// STRING item of a DATA list: a string register's text, alone or in a field of fixed width.
// A shorter text is filled with the fill character after it (LEFT) or before it (RIGHT); a
// longer one keeps its first (LEFT) or last (RIGHT) bytes. Bytes that are not printable become
// the fill character. A masked register writes MASKED_STRING alone, one in error ERROR_STRING
// alone.
#include <cstdint>

#include "registers/gregisterTextFormat.h"

class gregisterStringSupplement;

class gstringDataItem : public gregisterTextFormat {
public:
    // REGISTER (a string register) and FORMAT (fill character, or fill character, width and
    // LEFT or RIGHT), once each; then ERROR_STRING and MASKED_STRING.
    int setAttribute(int32_t token, const gstr& value) override;
    // REGISTER and FORMAT.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;
    // The field of a text, as the item writes it.
    gstr field(const gstr& text) const;

    gregisterStringSupplement* registerSupplement = nullptr; // not owned; null until REGISTER
    int32_t width = 0;                                       // 0: the text's own length
    uint8_t fill = 0;                                        // 0 until FORMAT
    int32_t rightAligned = 0;

private:
    int setFormat(const gstr& value);
};
