// The program's own DECODER and ENCODER entries, reached from expressions: DECODE, DECODE$ and
// DECODE% read a text with a decoder, ENCODE$ writes a value with an encoder.
#include "scriptlib/sclCodecFunctions.h"

#include "script/sclArgumentList.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "definition/sclValue.h"

namespace {

// The decoder's value for the whole text; 143 when the program has no such decoder.
sclValue decoded(sclSource& program, sclArgumentList& arguments)
{
    uint32_t number = 0;
    // The decoder's number is the second argument here; functionEncode takes its encoder's number
    // first.
    arguments.values[1].getUnsigned(number);
    gdecoder* decoder = program.decoders.find(number);
    // The error is placed at the decoder's number. The lines below use decoder without another
    // test, so they rely on raiseAt not returning.
    if (!decoder)
        sclTask::raiseAt(arguments.starts[1], sclError::unknownDecoder);
    const gstr& text = arguments.values[0].text;
    sclValue value;
    // The length goes along with the pointer, and a null text is passed as zero bytes.
    decoder->decode(text.c_str(), static_cast<uint32_t>(text.isNull() ? 0 : text.length), value, nullptr);
    return value;
}

}

void functionDecode(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclValue value = decoded(task.program(), arguments);
    // The kind of value is known only after the decoder has run, so the check follows the
    // decoding. A wrong kind is reported at position, not at either argument.
    if (value.kindOf() != sclValue::numberKind)
        sclTask::raiseAt(position, sclError::numericalDecoderExpected);
    // The value is moved over only after the check, so this function leaves result untouched when
    // it raises an error.
    result.moveFrom(value);
}

void functionDecodeText(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclValue value = decoded(task.program(), arguments);
    if (value.kindOf() != sclValue::stringKind)
        sclTask::raiseAt(position, sclError::stringDecoderExpected);
    result.moveFrom(value);
}

void functionDecodeBoolean(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    sclValue value = decoded(task.program(), arguments);
    if (value.kindOf() != sclValue::booleanKind)
        sclTask::raiseAt(position, sclError::booleanDecoderExpected);
    result.moveFrom(value);
}

void functionEncode(sclTask& task, sclValue& result, sclArgumentList& arguments, const char* position)
{
    (void)position;
    uint32_t number = 0;
    // The number comes first and the value to write second, the reverse of the order in decoded.
    arguments.values[0].getUnsigned(number);
    gvalueEncoder* encoder = task.program().encoders.find(number);
    if (!encoder)
        sclTask::raiseAt(arguments.starts[0], sclError::unknownEncoder);
    gstr text("", 0);
    // When the encoder answers false, the value is reported as a type mismatch at its own place,
    // the second argument.
    if (!encoder->encode(arguments.values[1], text))
        sclTask::raiseAt(arguments.starts[1], sclError::typeMismatch);
    result.adoptString(text);
}
