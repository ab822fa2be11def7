#pragma once
// SOURCE FILTER of a string data object: the text that the pattern search extracts, delivered
// only when one of the ALLOW patterns accepts the whole of it. The patterns are tried from the
// last given to the first. A text that none accepts is dropped: the value stays as it was and
// does not count as lost; a field without the text is lost.
#include "base/garray.h"
#include "base/gbytePattern.h"
#include "drivers/gvalueSource.h"
#include "stationobjects/gpatternSearch.h"

class gfilterProcessor : public gvalueSource {
public:
    gpatternSearch search;
    gptrArray<gbytePatternList> allowed; // in the order given

    int acceptsKind(valueKind kind) const override { return kind == valueKind::string; }

protected:
    // ALLOW (one pattern item each, any number of lines), then the pattern search.
    int setOwnAttribute(int32_t token, const gstr& value) override;
    int isOwnComplete() override { return allowed.count > 0 && search.pattern.isGiven(); }
    void onText(g2serialObjectSourceData& holder, const g2driverParameterValueHashtable& parameters, const char* bytes,
                int32_t length) override;
};
