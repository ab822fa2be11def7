#pragma once
// SOURCE STRING of a string data object: the text that the pattern search (PREFIX, PATTERN,
// SUFFIX) extracts from the field; a field in which it finds none has no value.
#include "drivers/gvalueSource.h"
#include "stationobjects/gpatternSearch.h"

class gstringProcessor : public gvalueSource {
public:
    gpatternSearch search;

    int acceptsKind(valueKind kind) const override { return kind == valueKind::string; }

protected:
    int setOwnAttribute(int32_t token, const gstr& value) override { return search.setAttribute(token, value); }
    int isOwnComplete() override { return search.pattern.isGiven(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
