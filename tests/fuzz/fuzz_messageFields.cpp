// Message fields: cutting a field out of any reply (KEY, OFFSET and LENGTH as a station file
// gives them) and decoding it in each of the numeric encodings, as an integer and as the number
// of an analog LEVEL source.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definition/gkeywordTokens.h"
#include "fuzzInput.h"
#include "registers/gregisterLevelSource.h"
#include "stationobjects/gmessageField.h"
#include "stationobjects/gnumericField.h"

namespace {
// Checks that the field lies inside the reply, then decodes it.
class checkedField : public gmessageField {
public:
    int32_t type = 0;
    const char* replyStart = nullptr;
    const char* replyEnd = nullptr;

    void fieldFound(const char* bytes, int32_t count) override
    {
        FUZZ_CHECK(count >= 1);
        FUZZ_CHECK(bytes >= replyStart && bytes + count <= replyEnd);
        if (length > 0)
            FUZZ_CHECK(count == length);
        uint32_t v = 0;
        if (gnumericField::decodeValue(type, bytes, count, v) && type == gnumericField::byte)
            FUZZ_CHECK(v == static_cast<unsigned char>(bytes[0]));
        double number = 0;
        if (gregisterLevelSource::decodeNumber(type, bytes, count, number))
            FUZZ_CHECK(std::isfinite(number));
    }
    void setResponseActivity(int32_t) override {}
    void fieldMissing() override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    checkedField field;
    field.type = in.byte() % 12;
    const uint8_t given = in.byte();
    const std::string key = in.text();
    const std::string offset = in.text();
    const std::string length = in.text();
    if (given & 1)
        field.setAttribute(kwKEY, gstr(key.c_str()));
    if (given & 2)
        field.setAttribute(kwOFFSET, gstr(offset.c_str()));
    if (given & 4)
        field.setAttribute(kwLENGTH, gstr(length.c_str()));
    const std::string reply = in.rest();
    field.replyStart = reply.data();
    field.replyEnd = reply.data() + reply.size();
    field.locate(reply.data(), static_cast<int32_t>(reply.size()));
    return 0;
}
