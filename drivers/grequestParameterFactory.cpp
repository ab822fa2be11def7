#include "definition/gkeywordTokens.h"
#include "drivers/grequestParameter.h"
#include "stationobjects/gbooleanText.h"

std::unique_ptr<grequestParameter> createRequestParameter(int32_t word)
{
    switch (word) {
    case kwBOOLEAN: return std::make_unique<gbooleanText>();
    default: return nullptr;
    }
}
