// The value readers of definition lines: conditions, colours, bit fields, value texts, fill
// characters, rotated parameters and parameter declarations. An input is a run of lines (each
// ended by a NUL), each line's first byte choosing the reader, so that names declared by one
// line meet the next ones.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definition/gbitField.h"
#include "definition/gcolor.h"
#include "stationobjects/gcondition.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gfillCharacter.h"
#include "definition/gkeywordTokens.h"
#include "stationobjects/gmessageElementList.h"
#include "definition/gparameterDeclaration.h"
#include "definition/gparseObject.h"
#include "stationobjects/grotateParam.h"
#include "definition/gvalueStrings.h"
#include "drivers/g2serialTransaction.h"
#include "fuzzInput.h"
#include "base/gbyteStream.h"
#include "definition/gtypedValue.h"

namespace {

// Only result 2 promises a position in next, so the pointer is left alone for 0 and 1. It may
// equal the end of the text, where the NUL stands.
void checkItem(int result, const std::string& text, const char* next)
{
    FUZZ_CHECK(result >= 0 && result <= 2);
    if (result == 2)
        FUZZ_CHECK(next >= text.c_str() && next <= text.c_str() + text.size());
}

void checkSetter(int result)
{
    FUZZ_CHECK(result == setter::accepted || result == setter::unknown || result == setter::badValue ||
               result == setter::givenTwice);
}

// Both the bit field and the value texts are given keywords from this one list, so each setter can
// also meet a keyword meant for another object.
const int32_t anyKeyword[] = {kwMASK, kwINVERT, kwVALUE_STRING, kwDEFAULT_STRING, kwTITLE};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // This count is global and outlives a call; without the reset one input would start with the
    // count of the input before.
    undefinedReferenceCount = 0;
    fuzzInput in(data, size);
    // These objects last for the whole input, so each line works on what earlier lines left.
    // Conditions and rotations are declared after the lists they are parsed against and are
    // therefore destroyed before them.
    gmessageElementList elements(nullptr, 0);
    g2serialTransaction run;
    gparameterDeclarationList parameters;
    gtypedValueTable values;
    gbitField bits;
    gvalueStrings texts;
    gcolor colour;
    std::vector<std::unique_ptr<gcondition>> conditions;
    std::vector<std::unique_ptr<grotateParam>> rotations;

    while (!in.empty()) {
        uint8_t choice = in.byte();
        std::string text = in.text();
        const char* next = nullptr;
        // The low three bits pick the reader and the higher ones its options: 26 gives reader 2
        // and, by (26 >> 3) % 5 = 3, the keyword kwDEFAULT_STRING.
        switch (choice % 8) {
        case 0: {
            auto c = std::make_unique<gcondition>();
            int r = c->parse(text.c_str(), next, elements);
            checkItem(r, text, next);
            if (r) {
                // Evaluated at once, possibly before the run has a value for it, and kept for
                // later passes. The result is ignored: evaluation only has to finish.
                c->evaluate(run);
                conditions.push_back(std::move(c));
            }
            break;
        }
        case 1: {
            gcolor before = colour;
            int r = colour.parse(text.c_str(), next);
            checkItem(r, text, next);
            // A refused text must leave the colour from an earlier line untouched, hence the copy
            // taken before parsing.
            if (!r)
                FUZZ_CHECK(colour.given == before.given && colour.red == before.red && colour.green == before.green &&
                           colour.blue == before.blue);
            gmemoryStream stream;
            colour.writeTo(stream);
            stream.flush();
            gcolor back;
            back.readFrom(stream);
            FUZZ_CHECK(back.given == colour.given);
            break;
        }
        case 2: checkSetter(bits.setAttribute(anyKeyword[(choice >> 3) % 5], gstr(text.c_str()))); break;
        case 3: {
            checkSetter(texts.setAttribute(anyKeyword[(choice >> 3) % 5], gstr(text.c_str())));
            gstr out;
            // Asked here before setDefaults has run, so the lookup must manage without it. The
            // number is the choice byte itself: 3, 11, 19 and so on up to 251.
            texts.getString(out, choice);
            break;
        }
        case 4: {
            gfillCharacter fill;
            int r = fill.parse(text.c_str(), next, choice & 8);
            checkItem(r, text, next);
            if (!r)
                FUZZ_CHECK(fill.state == gfillCharacter::notGiven);
            break;
        }
        case 5: {
            auto rotation = std::make_unique<grotateParam>();
            int r = rotation->parse(parameters, text.c_str(), next);
            checkItem(r, text, next);
            if (r) {
                rotation->value(values);
                rotations.push_back(std::move(rotation));
            } else {
                // A refused rotation may not keep a parameter it found on the way.
                FUZZ_CHECK(rotation->parameter == nullptr);
            }
            break;
        }
        case 6: checkSetter(parameters.parseNewEntry(gstr(text.c_str()), (choice >> 3) % 3, (choice >> 5) & 1)); break;
        case 7: {
            // A value for the rotated parameters and the reply: "name", four bytes, a text.
            int32_t count = 0;
            gstr name(text.c_str());
            // Leaves before the four value bytes are taken, so after an empty name those bytes
            // begin the next line.
            if (name.length == 0)
                break;
            gtypedValue* v = values.crossReferenceElement(name, count);
            v->kind = static_cast<valueKind>((choice >> 3) % 5);
            v->integer = static_cast<uint32_t>(in.byte()) << 24 | static_cast<uint32_t>(in.byte()) << 16 |
                         static_cast<uint32_t>(in.byte()) << 8 | in.byte();
            // The entry just changed may be one that a rotation from an earlier line looks up, so
            // all of them are asked again.
            for (auto& rotation : rotations)
                rotation->value(values);
            // The same name as a value of the reply, number or text, for the conditions.
            gstr replyText(in.text().c_str());
            // The first reply value under a name stays. The reply text has been consumed by now,
            // so a repeated name takes the same bytes from the input as a new one.
            if (run.findValue(name))
                break;
            auto* replyValue = new g2transactionValue;
            replyValue->name = name;
            // Number and text are both filled in whichever form is chosen. A choice of 0x87 picks
            // this reader, kind 16 % 5 = 1 and the text form.
            replyValue->form = (choice & 0x80) ? fieldForm::text : fieldForm::number;
            replyValue->integer = v->integer;
            replyValue->text = replyText;
            run.setValue(replyValue);
            // Conditions parsed before this value existed are evaluated again now that the run
            // holds it.
            for (auto& c : conditions)
                c->evaluate(run);
            break;
        }
        }
    }
    // Called once after the last line, when no more strings can be added, and also when no line
    // gave any.
    texts.setDefaults();
    for (auto& c : conditions)
        c->evaluate(run);
    return 0;
}
