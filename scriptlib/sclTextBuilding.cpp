// Texts built piece by piece (APPENDSTR, APPENDCSTR, APPENDHEX, APPENDENC) and read field by
// field at a moving position (PARSEDEC, SKIPDEC, PARSEREGEX, SKIPREGEX). Positions are 1-based
// in the script; 0 reads as the start and, written back, says nothing was found.
#include "scriptlib/sclStringFunctions.h"

#include <cmath>

#include "base/gbytePattern.h"
#include "script/sclSource.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"
#include "stationobjects/gdecoder.h"
#include "stationobjects/gvalueEncoder.h"

namespace {

// How a piece becomes bytes: taken as it is, with escape sequences interpreted, from a hexadecimal
// dump, or through one of the program's encoders.
enum class appendRule { asIs, escapes, hexDump, encoder };

// Appends a comma-separated list of pieces to a string variable. With "AB" in the variable, the
// pieces "C" and "D" build "ABCD" in a local text, which is written back once at the end.
int32_t appendPieces(sclTask& task, appendRule rule)
{
    sclVariableReference target;
    sclKeyword* end = task.parseVariableReference(sclValue::stringKind, target, sclTask::argumentPlace::beforeMore, false);
    sclValue current;
    target.variable->getValue(target.indices, current);
    gstr text("");
    current.copyString(text);
    // The text must be non-null from here on, since its length is read and pieces are appended to
    // it.
    if (text.isNull())
        text = "";
    gvalueEncoder* encoder = nullptr;
    // The encoder number stands once, before the pieces, and serves all of them.
    if (rule == appendRule::encoder) {
        task.skipBlanks();
        const char* numberStart = task.argumentStart();
        sclValue number;
        task.parseExpression(sclValue::unsignedRange, number, sclTask::argumentPlace::beforeMore);
        uint32_t n = 0;
        number.getUnsigned(n);
        encoder = task.program().encoders.find(n);
        if (!encoder)
            sclTask::raiseAt(numberStart, sclError::unknownEncoder);
    }
    // Every piece is read before the variable changes: an error leaves it as it was.
    do {
        task.skipBlanks();
        const char* start = task.argumentStart();
        sclValue piece;
        // For an encoder the kind is not limited to strings here; encode decides, and its refusal
        // becomes a type mismatch.
        end = task.parseExpression(rule == appendRule::encoder ? 0xFF : sclValue::stringKind, piece,
                                   sclTask::argumentPlace::either);
        gstr bytes;
        switch (rule) {
        case appendRule::asIs: piece.getString(bytes); break;
        case appendRule::escapes:
            if (!bytes.interpret(piece.text.c_str(), true))
                sclTask::raiseAt(start, sclError::illegalEscapeSequence);
            break;
        case appendRule::hexDump:
            // An empty piece is not converted, so it raises no error.
            if (piece.text.length > 0 && !bytes.setFromHexDump(piece.text))
                sclTask::raiseAt(start, sclError::illegalHexadecimalString);
            break;
        case appendRule::encoder:
            bytes = "";
            if (!encoder->encode(piece, bytes))
                sclTask::raiseAt(start, sclError::typeMismatch);
            break;
        }
        // The sum is formed in 64 bits, so two long texts cannot overflow before the limit is
        // checked. The error points at the piece that went too far.
        sclTask::checkTextLength(static_cast<int64_t>(text.length) + bytes.length, start);
        text.append(bytes);
    } while (end == &sclTokens().comma);
    sclValue result;
    result.adoptString(text);
    target.variable->setValue(target.indices, result);
    return end->isStatementEnd();
}

// A position variable and its 0-based offset.
struct movingPosition {
    // Kept from read to store, so the new position goes back into the variable it came from.
    sclVariableReference reference;
    uint32_t offset = 0;
    // The position is the last argument, so the keyword that ends it also ends the statement.
    sclKeyword* end = nullptr;

    void read(sclTask& task)
    {
        task.skipBlanks();
        const char* start = task.argumentStart();
        end = task.parseVariableReference(sclValue::numberKind, reference, sclTask::argumentPlace::last, false);
        sclValue value;
        reference.variable->getValue(reference.indices, value);
        double x = value.number;
        // The range check must precede the cast, because converting a double outside uint32_t is
        // undefined. Fractions are refused, and so is NaN, which never equals its own floor.
        if (value.kindOf() != sclValue::numberKind || x < 0 || x > 4294967295.0 || std::floor(x) != x)
            sclTask::raiseAt(start, sclError::illegalValue);
        // Both 0 and 1 mean the first byte: 0 gives offset 0, 1 gives 0 and 5 gives 4.
        offset = x > 0 ? static_cast<uint32_t>(x) - 1 : 0;
    }
    // The offset after a field, or none found.
    void store(bool found, uint32_t after)
    {
        sclValue value;
        // An offset just behind the field becomes a 1-based position: 3 is stored as 4, which the
        // next read turns back into 3. Adding in double keeps the largest offset from wrapping to
        // 0, which would read as not found.
        value.setNumber(found ? static_cast<double>(after) + 1 : 0);
        reference.variable->setValue(reference.indices, value);
    }
};

// Decodes one field at the position and moves the position behind it. With keep the value goes to
// a target variable; without it the statement has no target argument.
int32_t decodeField(sclTask& task, bool keep)
{
    sclValue text;
    task.parseExpression(sclValue::stringKind, text, sclTask::argumentPlace::beforeMore);
    task.skipBlanks();
    const char* numberStart = task.argumentStart();
    sclValue number;
    task.parseExpression(sclValue::unsignedRange, number, sclTask::argumentPlace::beforeMore);
    uint32_t n = 0;
    number.getUnsigned(n);
    gdecoder* decoder = task.program().decoders.find(n);
    if (!decoder)
        sclTask::raiseAt(numberStart, sclError::unknownDecoder);
    sclVariableReference target;
    const char* targetStart = nullptr;
    if (keep) {
        task.skipBlanks();
        targetStart = task.argumentStart();
        task.parseVariableReference(0xFF, target, sclTask::argumentPlace::beforeMore, false);
    }
    movingPosition position;
    position.read(task);
    // Goes in as the offset to start from and comes back as the offset behind the field, or as
    // notFound.
    uint32_t at = position.offset;
    sclValue value;
    const gstr& bytes = text.text;
    decoder->decode(bytes.c_str(), static_cast<uint32_t>(bytes.isNull() ? 0 : bytes.length), value, &at);
    // The target is assigned before the position, so a type mismatch leaves the position where it
    // was. It is assigned even when no field was found.
    if (keep && !target.variable->setValue(target.indices, value))
        sclTask::raiseAt(targetStart, sclError::typeMismatch);
    position.store(at != gdecoder::notFound, at);
    return position.end->isStatementEnd();
}

// A pattern argument compiled; an empty optional one is absent.
bool readPattern(sclTask& task, gbytePatternList& list, bool optional)
{
    task.skipBlanks();
    const char* start = task.argumentStart();
    sclValue value;
    task.parseExpression(sclValue::stringKind, value, sclTask::argumentPlace::beforeMore);
    const gstr& text = value.text;
    int32_t length = text.isNull() ? 0 : text.length;
    // Only an optional pattern may be absent; a required one is compiled even when empty.
    if (optional && length == 0)
        return false;
    const char* end = list.compile(text.c_str(), true, true);
    if (!end || end != text.c_str() + length)
        sclTask::raiseAt(start, sclError::badRegularExpression);
    return true;
}

// Finds the next match at or after the position. For "a=12;b" at position 1, with prefix "=", a
// pattern for digits and suffix ";", the field is "12"; the suffix ends at offset 5, so the
// position becomes 6, the "b".
int32_t searchField(sclTask& task, bool keep)
{
    sclValue text;
    task.parseExpression(sclValue::stringKind, text, sclTask::argumentPlace::beforeMore);
    gbytePatternList prefix(1), pattern(1), suffix(1);
    // Without keep the call is skipped altogether, so no prefix argument is read from the script.
    bool withPrefix = keep && readPattern(task, prefix, true);
    readPattern(task, pattern, false);
    bool withSuffix = keep && readPattern(task, suffix, true);
    sclVariableReference target;
    if (keep)
        task.parseVariableReference(sclValue::stringKind, target, sclTask::argumentPlace::beforeMore, false);
    movingPosition position;
    position.read(task);
    const gstr& s = text.text;
    uint32_t length = static_cast<uint32_t>(s.isNull() ? 0 : s.length);
    // Absent parts keep their slot as null, so the pattern is always part 1 and the match
    // positions below keep their meaning.
    gbytePatternList* parts[3] = {withPrefix ? &prefix : nullptr, &pattern, withSuffix ? &suffix : nullptr};
    gpatternMatch match;
    // The offset is compared first because the unsigned subtraction would wrap for a position
    // beyond the text. An offset equal to the length searches an empty rest.
    bool found =
        position.offset <= length && match.find(parts, 3, gbyteSpan{s.c_str() + position.offset, length - position.offset}, 0, 0);
    uint32_t after = 0;
    gstr field("");
    if (found) {
        // A leading absent part moves the match start to position(1): the value starts there
        // with a prefix or without one.
        const char* valueStart = match.position(1);
        const char* valueEnd = match.position(2);
        // The suffix is consumed but not kept: the next search starts behind it, while the field
        // ends before it.
        const char* last = withSuffix ? match.position(3) : valueEnd;
        // Measured from the start of the whole text, not of the searched rest, because positions
        // in the script count from there.
        after = static_cast<uint32_t>(last - s.c_str());
        field.assign(valueStart, static_cast<int32_t>(valueEnd - valueStart));
    }
    // When nothing matches, the target is set to the empty text instead of keeping its old value.
    if (keep) {
        sclValue value;
        value.adoptString(field);
        target.variable->setValue(target.indices, value);
    }
    position.store(found, after);
    return position.end->isStatementEnd();
}

}

int32_t statementAppendStr(sclTask& task) { return appendPieces(task, appendRule::asIs); }
int32_t statementAppendCStr(sclTask& task) { return appendPieces(task, appendRule::escapes); }
int32_t statementAppendHex(sclTask& task) { return appendPieces(task, appendRule::hexDump); }
int32_t statementAppendEnc(sclTask& task) { return appendPieces(task, appendRule::encoder); }
int32_t statementParseDec(sclTask& task) { return decodeField(task, true); }
int32_t statementSkipDec(sclTask& task) { return decodeField(task, false); }
int32_t statementParseRegex(sclTask& task) { return searchField(task, true); }
// Takes just a text, a pattern and a position; prefix, suffix and target belong to the keeping
// form.
int32_t statementSkipRegex(sclTask& task) { return searchField(task, false); }
