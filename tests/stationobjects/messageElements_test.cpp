/*
 * Tests the elements that a device's reply is matched against: how keyword lines build them and
 * how they read bytes. The fixture holds a driver and a template with two element lists; lines go
 * through the template to the element open in it, until kwEND closes it. testRun supplies
 * parameter values, element starts and sent bytes, and records the named values and error codes
 * that a match enters. match answers matched, noMatch or cannotEvaluate and moves the cursor only
 * when it matched. The global undefinedReferenceCount is shared by all tests.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gparameterDeclaration.h"
#include "drivers/g2serialTransaction.h"
#include "definition/gtypedValue.h"
#include "stationobjects/g2commandResponseTemplate.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gchecksumElement.h"
#include "stationobjects/gcommandEchoElement.h"
#include "stationobjects/gdataElement.h"
#include "stationobjects/gdriver.h"
#include "stationobjects/gparameterElements.h"
#include "stationobjects/gregexpElement.h"
#include "stationobjects/gvalueElements.h"
#include "support/keywordLines.h"

namespace {

using line = std::pair<int32_t, const char*>;

// One run of a reply as the elements see it.
class testRun : public g2replyRun {
public:
    // Keyed by the address of the declaration, so a driver parameter and a template parameter of
    // the same name stay apart. The map owns its values, which setParameter and the destructor
    // delete.
    std::map<const gparameterDeclaration*, gtypedValue*> parameters;
    // Holds the values that matches enter. They stay until the test ends, so a second match that
    // enters the same name is refused.
    g2serialTransaction values;
    // Keeps the form of each code beside its text. Numbers are stored as decimal digits, so a hex
    // reading of 1F appears as "31".
    std::map<std::string, std::pair<fieldForm, std::string>> errorCodes;
    // The place in the reply where each element began, by element index. The tests fill it by hand
    // because they match single elements and not a whole reply.
    std::vector<const char*> starts;
    // The bytes of each element of the command, counted from 0.
    std::vector<std::string> sent;

    ~testRun() override
    {
        for (auto& p : parameters)
            delete p.second;
    }
    // Replaces the value of one parameter. On first use parameters[d] creates a null entry, and
    // deleting null does nothing, so new and existing parameters take the same path.
    void setParameter(const gparameterDeclaration* d, valueKind kind, uint32_t integer, const char* text = "")
    {
        gtypedValue* v = new gtypedValue(kind);
        v->integer = integer;
        v->text = text;
        delete parameters[d];
        parameters[d] = v;
    }
    // setParameter has to come first: it creates the value that the next line writes into.
    void setAnalog(const gparameterDeclaration* d, double real)
    {
        setParameter(d, valueKind::analog, 0);
        parameters[d]->real = real;
    }

    // Null says that the parameter has no value. The elements then compare with 0, the off state
    // or the empty text, as the tests below show.
    const gtypedValue* parameterValue(const gparameterDeclaration& d) const override
    {
        auto found = parameters.find(&d);
        return found == parameters.end() ? nullptr : found->second;
    }
    // A name can be entered once per run. A second value answers false and keeps the first, which
    // the element that tried it reports as noMatch. The new value is handed to the transaction and
    // not freed here.
    bool enterInteger(const gstr& name, uint32_t value) override
    {
        if (values.findValue(name))
            return false;
        auto* v = new g2transactionValue();
        v->name = name;
        v->form = fieldForm::number;
        v->integer = value;
        values.setValue(v);
        return true;
    }
    bool enterText(const gstr& name, const gstr& text) override
    {
        if (values.findValue(name))
            return false;
        auto* v = new g2transactionValue();
        v->name = name;
        v->form = fieldForm::text;
        v->text = text;
        values.setValue(v);
        return true;
    }
    const g2transactionValue* findValue(const gstr& name) const override { return values.findValue(name); }
    // Unlike the named values, a later code of the same name replaces the earlier one. The text is
    // copied by its length, so it may contain zero bytes.
    void setErrorCode(const gstr& name, fieldForm form, uint32_t number, const gstr& text) override
    {
        errorCodes[name.c_str()] = {form, form == fieldForm::number
                                              ? std::to_string(number)
                                              : std::string(text.c_str(), static_cast<size_t>(text.length))};
    }
    // Null for an index outside the list means that the element has not begun. A checksum or a
    // measured length that depends on such a start cannot be evaluated.
    const char* elementStart(int32_t index) const override
    {
        return index >= 0 && index < static_cast<int32_t>(starts.size()) ? starts[static_cast<size_t>(index)] : nullptr;
    }
    int32_t sentElementCount() const override { return static_cast<int32_t>(sent.size()); }
    // There is no range check here, so an element has to compare its index with sentElementCount
    // before it asks for the bytes.
    gstr sentElementBytes(int32_t index) const override
    {
        const std::string& s = sent[static_cast<size_t>(index)];
        return gstr(s.data(), static_cast<int32_t>(s.size()));
    }
};

// A driver with one template, whose two lists take the elements.
class messageElements : public ::testing::Test {
protected:
    // Declared before the template, whose owner points to it. Members are destroyed in reverse
    // order, so the driver outlives the template.
    gdriver driver;
    g2commandResponseTemplate crTemplate;
    testRun run;

    // The reference count outlives a single test, so without the reset the names left open by one
    // test would falsify the counts of the next. The owner link is the way from an element to the
    // driver's parameters, error codes and programs.
    void SetUp() override
    {
        undefinedReferenceCount = 0;
        crTemplate.owner = &driver;
    }

    gmessageElementList& responses() { return crTemplate.responseElements; }
    gmessageElementList& errors() { return crTemplate.errorElements; }

    // A RESPONSE_ELEMENT (or ERROR_ELEMENT) line, the element's lines and its "END" as the
    // template forwards them; the element's answer to "END" (the template answers 0 for it
    // when the element closes).
    int add(const char* kind, std::initializer_list<line> lines, bool errorList = false)
    {
        gmessageElementList& list = errorList ? errors() : responses();
        // This call comes before the lines because it sets openChild, through which the template
        // passes them on to the new element.
        EXPECT_EQ(setter::accepted, list.addElement(gstr(kind))) << kind;
        for (const line& l : lines)
            EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(l.first, gstr(l.second))) << l.second;
        return endElement();
    }
    int endElement()
    {
        // The template answers accepted for an ordinary line too, so that answer alone does not
        // show that the element closed. A cleared openChild does, and the result is then turned
        // into complete.
        int result = crTemplate.parseAttribute(kwEND, gstr(""));
        return result == setter::accepted && !crTemplate.openChild ? setter::complete : result;
    }
    // Reads the entry at count - 1, so the list must hold at least one element.
    gmessageElement& last(bool errorList = false)
    {
        gmessageElementList& list = errorList ? errors() : responses();
        return *list.elements[list.elements.count - 1];
    }

    // Matches the element over the text: its answer and how far the cursor moved.
    std::pair<int, int64_t> match(gmessageElement& e, const std::string& text)
    {
        // The cursor is local, so each call starts at the first byte again. A distance is returned
        // and not a pointer, since the text may be a temporary that is gone after the call.
        const char* cursor = text.data();
        int result = e.match(run, cursor, static_cast<int64_t>(text.size()));
        return {result, cursor - text.data()};
    }
};

// The factory's second argument is 0 for the response list and 1 for the error list, and a kind
// that does not belong there gives null. DATA is for responses and the two error codes are for
// errors. kwCOMMAND_ELEMENT_SPACED names the echo element, while kwCOMMAND_ELEMENT is a line
// inside it and creates nothing.
TEST_F(messageElements, FactoryKindsByList)
{
    struct row {
        int32_t token;
        bool inResponses, inErrors;
    } rows[] = {
        {kwANALOG, true, true},          {kwBISTATE, true, true},
        {kwCHECKSUM, true, true},        {kwCOMMAND_ELEMENT_SPACED, true, true},
        {kwDATA, true, false},           {kwDIGITAL_NUMBER, true, true},
        {kwDIGITAL_STRINGS, true, true}, {kwNUMERICAL_ERROR_CODE, false, true},
        {kwNUMERICAL_VALUE, true, true}, {kwREGEXP, true, true},
        {kwSTRING, true, true},          {kwSTRING_ERROR_CODE, false, true},
        {kwSTRING_VALUE, true, true},    {kwCOMMAND_ELEMENT, false, false},
        {kwLENGTH, false, false},
    };
    for (const row& r : rows) {
        std::unique_ptr<gmessageElement> inResponses(createMessageElement(r.token, 0));
        std::unique_ptr<gmessageElement> inErrors(createMessageElement(r.token, 1));
        EXPECT_EQ(r.inResponses, inResponses != nullptr) << r.token;
        EXPECT_EQ(r.inErrors, inErrors != nullptr) << r.token;
    }
}

TEST_F(messageElements, AddElementOpensTheElement)
{
    EXPECT_EQ(setter::badValue, responses().addElement(gstr("NUMERICAL ERROR CODE")));
    EXPECT_EQ(setter::badValue, errors().addElement(gstr("DATA")));
    EXPECT_EQ(setter::badValue, responses().addElement(gstr("NO SUCH KIND")));
    EXPECT_EQ(setter::badValue, responses().addElement(gstr("REGEXP, STRING")));
    // A refused kind must leave no trace. If an element stayed open after it, the lines that
    // follow would go to that element.
    EXPECT_EQ(0, responses().elements.count);
    EXPECT_EQ(nullptr, crTemplate.openChild);

    // The name of a kind is accepted in lower case as well.
    EXPECT_EQ(setter::complete, add("regexp", {{kwPATTERN, "\"OK\""}}));
    EXPECT_EQ(setter::accepted, errors().addElement(gstr("STRING ERROR CODE")));
    // The open element is linked both ways: the template points to it through openChild, and its
    // own list field points back to the list that holds it.
    EXPECT_EQ(crTemplate.openChild, errors().elements[0]);
    EXPECT_EQ(&errors(), errors().elements[0]->list);
    EXPECT_EQ(setter::incomplete, endElement()) << "no NAME";
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "\"#+\""}}));
    // An index counts within one list. The element opened in the error list between the two REGEXP
    // elements does not shift the second one away from 1.
    EXPECT_EQ(1, responses().elements[1]->index);
    EXPECT_EQ(nullptr, crTemplate.openChild);
}

TEST_F(messageElements, ParameterBindings)
{
    // This element is created directly and not through addElement, so its list has to be set by
    // hand. A parameter line reaches the driver or the template through it.
    gdigitalNumberElement e;
    e.list = &responses();
    EXPECT_EQ(setter::badValue, e.setAttribute(kwDRIVER_PARAM, gstr("\"\"")));
    EXPECT_EQ(setter::badValue, e.setAttribute(kwDRIVER_PARAM, gstr("A, B")));
    EXPECT_EQ(setter::unknown, e.setAttribute(kwPARAMETER, gstr("A")));
    EXPECT_EQ(setter::accepted, e.setAttribute(kwDRIVER_PARAM, gstr("ADDRESS")));
    EXPECT_EQ(1, undefinedReferenceCount) << "a new name is a reference until declared";
    // An element binds a single parameter, so TEMPLATE_PARAM after DRIVER_PARAM counts as given
    // twice although the keyword and the name are both new.
    EXPECT_EQ(setter::givenTwice, e.setAttribute(kwTEMPLATE_PARAM, gstr("OTHER")));
    ASSERT_NE(nullptr, e.parameter);
    EXPECT_EQ(driver.parameters.findElement(gstr("ADDRESS")), e.parameter);
    EXPECT_EQ(gparameterDeclaration::driverParameter, e.parameter->kind);
    EXPECT_EQ(valueKind::digital, e.parameter->type);

    // The first element fixed the undeclared ADDRESS as digital, so a string element cannot share
    // it. In the template's own parameters the same name is still free, and binding it there adds
    // a second open reference.
    gstringElement clash;
    clash.list = &responses();
    EXPECT_EQ(setter::badValue, clash.setAttribute(kwDRIVER_PARAM, gstr("ADDRESS")));
    EXPECT_EQ(setter::accepted, clash.setAttribute(kwTEMPLATE_PARAM, gstr("ADDRESS")));
    EXPECT_EQ(crTemplate.parameters.findElement(gstr("ADDRESS")), clash.parameter);
    EXPECT_EQ(gparameterDeclaration::templateParameter, clash.parameter->kind);
    EXPECT_EQ(2, undefinedReferenceCount);

    // A declared parameter raises nothing.
    crTemplate.parameters.defineElement(gstr("UNIT"), undefinedReferenceCount)->defined = 1;
    // Drops the references gathered above, so that the 0 checked below speaks for UNIT alone.
    undefinedReferenceCount = 0;
    gbistateElement declared;
    declared.list = &responses();
    EXPECT_EQ(setter::accepted, declared.setAttribute(kwTEMPLATE_PARAM, gstr("UNIT")));
    EXPECT_EQ(0, undefinedReferenceCount);
}

TEST_F(messageElements, NamedValuesAndConditions)
{
    // A condition names the value before the element defines it.
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "x"}, {kwCONDITION, "MODE, IS, \"A\""}}));
    EXPECT_EQ(setter::givenTwice, last().setAttribute(kwCONDITION, gstr("MODE, IS, \"B\"")));
    EXPECT_EQ(1, undefinedReferenceCount);
    EXPECT_EQ(setter::complete, add("STRING VALUE", {{kwNAME, "MODE"}, {kwPATTERN, "@+"}}));
    EXPECT_EQ(0, undefinedReferenceCount) << "the NAME resolved the condition's reference";
    // The condition created this entry before any element defined the value. NAME then completed
    // the same entry, so the entry and the element now lead to each other.
    g2namedValue* mode = responses().namedValues.findElement(gstr("MODE"));
    ASSERT_NE(nullptr, mode);
    EXPECT_EQ(&last(), mode->element);
    EXPECT_EQ(mode, last().namedValueEntry());
    EXPECT_EQ(fieldForm::text, mode->form);

    EXPECT_EQ(setter::accepted, responses().addElement(gstr("NUMERICAL VALUE")));
    // A refused NAME does not use up the element's only one: after MODE and the empty name, COUNT
    // is still accepted, and only then does OTHER count as a second NAME.
    EXPECT_EQ(setter::givenTwice, crTemplate.parseAttribute(kwNAME, gstr("MODE"))) << "defined by another element";
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwNAME, gstr("\"\"")));
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwNAME, gstr("COUNT")));
    EXPECT_EQ(setter::givenTwice, crTemplate.parseAttribute(kwNAME, gstr("OTHER")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwTYPE, gstr("SIGNED BYTE")));
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwTYPE, gstr("DECIMAL")));
    EXPECT_EQ(setter::complete, endElement());

    // A value that a condition compared as a number cannot be a text.
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "y"}, {kwCONDITION, "LEVEL, >, 3"}}));
    EXPECT_EQ(setter::accepted, responses().addElement(gstr("STRING VALUE")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwNAME, gstr("LEVEL")));
}

TEST_F(messageElements, ErrorCodeNamesHaveOneKindPerDriver)
{
    EXPECT_EQ(setter::complete, add("NUMERICAL ERROR CODE", {{kwNAME, "FAULT"}, {kwTYPE, "HEX"}}, true));
    // The code is entered with the driver and not with the template, and its first use fixes the
    // form as a number. The string element below is refused the name FAULT for that reason.
    g2errorCode* fault = driver.errorCodes.findElement(gstr("FAULT"));
    ASSERT_NE(nullptr, fault);
    EXPECT_EQ(fieldForm::number, fault->form);
    EXPECT_EQ(fault, last(true).errorCodeEntry());
    EXPECT_EQ(1, undefinedReferenceCount) << "a reference until the driver's ERROR_CODE defines it";
    EXPECT_EQ(setter::accepted, driver.setAttribute(kwERROR_CODE, gstr("FAULT, NUMERICAL VALUE")));
    EXPECT_EQ(0, undefinedReferenceCount);

    EXPECT_EQ(setter::accepted, errors().addElement(gstr("STRING ERROR CODE")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwNAME, gstr("FAULT")));
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwNAME, gstr("MESSAGE")));
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwPATTERN, gstr("~+")));
    EXPECT_EQ(setter::complete, endElement());

    // elements[0] is a pointer, and the second [0] turns it into the reference that match expects.
    // The hex digits end at the ";", so two bytes are taken.
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(errors().elements[0][0], "1F;"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(errors().elements[0][0], "X"));
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{6}), match(errors().elements[1][0], "JAMMED"));
    // 1F in hex is 31. The failed match on "X" came after it and must not have changed the code.
    EXPECT_EQ((std::pair<fieldForm, std::string>{fieldForm::number, "31"}), run.errorCodes["FAULT"]);
    EXPECT_EQ((std::pair<fieldForm, std::string>{fieldForm::text, "JAMMED"}), run.errorCodes["MESSAGE"]);
}

TEST_F(messageElements, ParameterElementsMatchTheCurrentValue)
{
    EXPECT_EQ(setter::complete, add("DIGITAL NUMBER", {{kwDRIVER_PARAM, "ADDRESS"}, {kwTYPE, "DECIMAL"}, {kwWIDTH, "2"}}));
    gdigitalNumberElement& address = static_cast<gdigitalNumberElement&>(last());
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(address, "00;")) << "no value matches 0";
    run.setParameter(address.parameter, valueKind::digital, 7);
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(address, "07;"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(address, "08;"));
    // A single digit is shorter than the WIDTH of 2, so this fails although its value equals the
    // parameter.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(address, "7"));

    EXPECT_EQ(setter::complete, add("BISTATE", {{kwTEMPLATE_PARAM, "POWER"}, {kwOFF_STRING, "OFF"}, {kwON_STRING, "ON"}}));
    gbistateElement& power = static_cast<gbistateElement&>(last());
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{3}), match(power, "OFF"));
    // "ON" is one of the element's texts, but without a value the parameter counts as off, so the
    // state read differs from the state wanted.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(power, "ON"));
    run.setParameter(power.parameter, valueKind::bistate, 1);
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(power, "ON"));

    EXPECT_EQ(setter::complete,
              add("DIGITAL STRINGS", {{kwTEMPLATE_PARAM, "SPEED"}, {kwVALUE_STRING, "1, LOW"}, {kwVALUE_STRING, "2, HIGH"}}));
    gdigitalStringsElement& speed = static_cast<gdigitalStringsElement&>(last());
    // The text is read into a number and compared: HIGH gives 2 and equals the parameter, LOW
    // gives 1 and does not.
    run.setParameter(speed.parameter, valueKind::digital, 2);
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{4}), match(speed, "HIGH"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(speed, "LOW"));

    EXPECT_EQ(setter::complete,
              add("STRING", {{kwTEMPLATE_PARAM, "LABEL"}, {kwPREFIX, "\"<\""}, {kwPATTERN, "@+"}, {kwSUFFIX, "\">\""}}));
    gstringElement& label = static_cast<gstringElement&>(last());
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(label, "<PUMP>")) << "no value is the empty text";
    run.setParameter(label.parameter, valueKind::string, 0, "PUMP");
    // All six bytes are taken, prefix and suffix included, while only the PUMP between them is
    // compared with the parameter.
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{6}), match(label, "<PUMP>"));
    // The text between the marks has to equal the parameter as a whole; beginning with it is not
    // enough.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(label, "<PUMPS>"));

    EXPECT_EQ(setter::incomplete, add("BISTATE", {{kwTEMPLATE_PARAM, "POWER"}, {kwON_STRING, "ON"}})) << "no OFF_STRING";
}

TEST_F(messageElements, AnalogMatchesTheScaledParameter)
{
    EXPECT_EQ(setter::complete, add("ANALOG", {{kwTEMPLATE_PARAM, "SETPOINT"},
                                               {kwFACTOR, "2"},
                                               {kwOFFSET, "1"},
                                               {kwTYPE, "DECIMAL"},
                                               {kwSYMBOLS, "+, -, NONE, ."}}));
    ganalogElement& scaled = static_cast<ganalogElement&>(last());
    EXPECT_EQ(valueKind::analog, scaled.parameter->type);
    // With FACTOR 2 and OFFSET 1 a parameter of 3 corresponds to 3 * 2 + 1 = 7, so a reply of 7.0
    // matches and neither 6 nor 3 does.
    run.setAnalog(scaled.parameter, 3);
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{3}), match(scaled, "7.0;"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(scaled, "6;"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(scaled, "3;")) << "the parameter's own value";
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(scaled, "x"));

    // A device echoes the parameter as written: the reading must equal it, fractions included.
    EXPECT_EQ(setter::complete,
              add("ANALOG", {{kwTEMPLATE_PARAM, "SETPOINT"}, {kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, ."}}));
    ganalogElement& echo = static_cast<ganalogElement&>(last());
    EXPECT_EQ(
        setter::complete,
        add("ANALOG", {{kwTEMPLATE_PARAM, "SETPOINT"}, {kwTYPE, "DECIMAL"}, {kwSYMBOLS, "+, -, NONE, NONE"}, {kwDECIMALS, "2"}}));
    ganalogElement& hundredths = static_cast<ganalogElement&>(last());
    // None of these fractions has an exact binary form, so a reading reached by other arithmetic
    // than the parameter could miss equality by a single bit. With DECIMALS 2 and no point symbol
    // the last two digits are the fraction: 9999 reads as 99.99 and 7 as 0.07.
    const struct {
        const char* name;
        ganalogElement& element;
        double parameter;
        const char* reply;
    } fractions[] = {
        {"0.3", echo, 0.3, "0.3;"},
        {"99.99", echo, 99.99, "99.99;"},
        {"a negative fraction", echo, -1.1, "-1.1;"},
        {"decimals", hundredths, 99.99, "9999;"},
        {"decimals below one", hundredths, 0.07, "7;"},
    };
    for (const auto& f : fractions) {
        // Both elements are bound to SETPOINT and so share one declaration, which is why the value
        // is set again for each row.
        run.setAnalog(f.element.parameter, f.parameter);
        EXPECT_EQ(elementMatch::matched, match(f.element, f.reply).first) << f.name;
    }

    EXPECT_EQ(setter::complete, add("ANALOG", {{kwDRIVER_PARAM, "LEVEL"}, {kwTYPE, "SIGNED BYTE"}, {kwWIDTH, "1"}}));
    ganalogElement& plain = static_cast<ganalogElement&>(last());
    // Without FACTOR and OFFSET lines the scaling is 1 and 0, which leaves the parameter as it is.
    EXPECT_EQ(1.0, plain.factor);
    EXPECT_EQ(0.0, plain.offset);
    // The zero byte is built by count because a std::string made from the literal "\0" would be
    // empty.
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{1}), match(plain, std::string(1, '\0'))) << "no value reads as 0";
    // As one signed byte FE is -2. The byte 02 has the same magnitude without the sign and must
    // not match.
    run.setAnalog(plain.parameter, -2);
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{1}), match(plain, "\xFE"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(plain, "\x02"));

    // An analog element refuses a parameter declared as digital, which is why COUNT is declared
    // before these rows are run. FACTOR 0 is accepted here, while a DATA element refuses it.
    const keywordAnswer rows[] = {
        {"factor beyond a double", kwFACTOR, "1e999", setter::badValue},
        {"offset not a number", kwOFFSET, "x", setter::badValue},
        {"factor 0", kwFACTOR, "0", setter::accepted},
        {"a digital parameter", kwDRIVER_PARAM, "COUNT", setter::badValue},
        {"greater and less marks", kwGREATER_LESS, ">, <", setter::unknown},
    };
    driver.parameters.parseNewEntry(gstr("COUNT, DIGITAL"), gparameterDeclaration::driverParameter, 0);
    // The callback gives the element its list, without which the DRIVER_PARAM row could not reach
    // the driver's COUNT.
    expectAnswers<ganalogElement>(rows, [&](ganalogElement& e) { e.list = &responses(); });
    ganalogElement twice;
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwOFFSET, gstr("-1.5")));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwOFFSET, gstr("2")));
    EXPECT_EQ(setter::incomplete, add("ANALOG", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}})) << "no parameter";
}

TEST_F(messageElements, ValueElementsEnterTheirValueOnce)
{
    // LO-HI puts the low byte first, so the bytes 34 12 read as 0x1234.
    EXPECT_EQ(setter::complete, add("NUMERICAL VALUE", {{kwNAME, "COUNT"}, {kwTYPE, "MULTIBYTE LO-HI"}, {kwWIDTH, "2"}}));
    gmessageElement& count = last();
    // With one of two bytes present the match fails before anything is entered, so the name COUNT
    // is still free for the next call.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(count, std::string("\x34", 1))) << "one byte short";
    EXPECT_EQ(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(count, std::string("\x34\x12", 2)));
    ASSERT_NE(nullptr, run.findValue(gstr("COUNT")));
    EXPECT_EQ(0x1234u, run.findValue(gstr("COUNT"))->integer);
    // A second value of one name in one reply fails the match instead of ending the exchange.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(count, std::string("\x01\x00", 2)));
    EXPECT_EQ(0x1234u, run.findValue(gstr("COUNT"))->integer);

    EXPECT_EQ(setter::complete, add("STRING VALUE", {{kwNAME, "ID"}, {kwPATTERN, "&+"}, {kwSUFFIX, ";"}}));
    // Four bytes are taken with the suffix, but the value holds only the three before it.
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{4}), match(last(), "AB7;"));
    EXPECT_EQ(std::string("AB7"), run.findValue(gstr("ID"))->text.c_str());
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(last(), "CD;"));

    EXPECT_EQ(setter::incomplete, add("NUMERICAL VALUE", {{kwNAME, "BYTES"}, {kwTYPE, "BCD"}, {kwLEADING, "0"}}));
}

TEST_F(messageElements, RepeatedPatternAndCommandEcho)
{
    // The number of repeats is the value of N plus the adjustment, here 1.
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "\"##,\""}, {kwREPEAT_VALUE, "N, 1"}}));
    gregexpElement& rows = static_cast<gregexpElement&>(last());
    // How often the pattern applies is known only during a run, so a repeated element offers no
    // joint pattern. The REGEXP without REPEAT_VALUE further down returns its own.
    EXPECT_EQ(nullptr, rows.jointPattern());
    // N has no value yet. cannotEvaluate says that the count is unknown, whereas noMatch would say
    // that the bytes differ.
    EXPECT_EQ(std::make_pair(elementMatch::cannotEvaluate, int64_t{0}), match(rows, "12,34,"));
    run.enterInteger(gstr("N"), 1);
    // 1 + 1 gives two repeats of three bytes each. The third group also fits the pattern but stays
    // unread.
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{6}), match(rows, "12,34,56,"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(rows, "12,X4,"));

    // N is 1, so an adjustment of -2 gives -1 repeats, which is no usable count. The element after
    // it reaches 0 with -1 and matches without taking a byte.
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "\"#\""}, {kwREPEAT_VALUE, "N, -2"}}));
    EXPECT_EQ(std::make_pair(elementMatch::cannotEvaluate, int64_t{0}), match(last(), "1"));
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "\"#\""}, {kwREPEAT_VALUE, "N, -1"}}));
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{0}), match(last(), "1")) << "a count of 0";
    EXPECT_EQ(setter::complete, add("REGEXP", {{kwPATTERN, "\"#\""}}));
    EXPECT_EQ(&static_cast<gregexpElement&>(last()).pattern, last().jointPattern());

    EXPECT_EQ(setter::accepted, responses().addElement(gstr("REGEXP")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwREPEAT_VALUE, gstr("ID, x")));
    EXPECT_EQ(setter::incomplete, endElement()) << "no PATTERN";

    EXPECT_EQ(setter::accepted, responses().addElement(gstr("COMMAND ELEMENT")));
    // The command's elements are counted from 1 in this line, so 0 is refused and 2 stands for
    // sent[1], the "R1" below.
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwCOMMAND_ELEMENT, gstr("0")));
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwCOMMAND_ELEMENT, gstr("2")));
    EXPECT_EQ(setter::givenTwice, crTemplate.parseAttribute(kwCOMMAND_ELEMENT, gstr("1")));
    EXPECT_EQ(setter::complete, endElement());
    gmessageElement& echo = last();
    run.sent = {"\x02", "R1"};
    EXPECT_EQ(std::make_pair(elementMatch::matched, int64_t{2}), match(echo, "R1=5"));
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(echo, "R2=5"));
    // The reply holds fewer bytes than were sent, so it cannot contain the echo.
    EXPECT_EQ(std::make_pair(elementMatch::noMatch, int64_t{0}), match(echo, "R"));
    // With a single element sent there is no second one to compare with, which is a matter of the
    // run and not of the reply's bytes.
    run.sent = {"\x02"};
    EXPECT_EQ(std::make_pair(elementMatch::cannotEvaluate, int64_t{0}), match(echo, "R1"));
}

TEST_F(messageElements, DataKeywordLines)
{
    // LENGTH takes up to four items: the name of the value, an item size from 1 to 4, the number
    // of elements to go back for the start of the measure, and an adjustment that may be negative.
    // Only the name is required.
    const keywordAnswer rows[] = {
        {"empty name", kwNAME, "\"\"", setter::badValue},
        {"two names", kwNAME, "A, B", setter::badValue},
        {"item size 0", kwLENGTH, "N, 0", setter::badValue},
        {"item size 5", kwLENGTH, "N, 5", setter::badValue},
        {"elements back -1", kwLENGTH, "N, 1, -1", setter::badValue},
        {"adjustment not a number", kwLENGTH, "N, 1, 0, x", setter::badValue},
        {"a fifth item", kwLENGTH, "N, 1, 0, 2, 3", setter::badValue},
        {"all four", kwLENGTH, "N, 4, 2, -3", setter::accepted},
        {"factor 0", kwFACTOR, "0", setter::badValue},
        {"factor not an integer", kwFACTOR, "1.5", setter::badValue},
        {"factor value with adjustment", kwFACTOR_VALUE, "M, -1", setter::accepted},
        {"factor value, bad adjustment", kwFACTOR_VALUE, "M, x", setter::badValue},
        {"pattern of two items", kwPATTERN, "a, b", setter::badValue},
    };
    expectAnswers<gdataElement>(rows, [&](gdataElement& e) { e.list = &responses(); });

    // FACTOR and FACTOR_VALUE fill the same place, so either one shuts out the other. Both orders
    // are tried.
    gdataElement factors;
    factors.list = &responses();
    EXPECT_EQ(setter::accepted, factors.setAttribute(kwFACTOR, gstr("2")));
    EXPECT_EQ(setter::givenTwice, factors.setAttribute(kwFACTOR_VALUE, gstr("M")));
    EXPECT_EQ(setter::givenTwice, factors.setAttribute(kwFACTOR, gstr("3")));
    gdataElement byValue;
    byValue.list = &responses();
    EXPECT_EQ(setter::accepted, byValue.setAttribute(kwFACTOR_VALUE, gstr("M")));
    EXPECT_EQ(setter::givenTwice, byValue.setAttribute(kwFACTOR, gstr("2")));

    // One NAME per template, and a length is an integer value whichever line comes first.
    EXPECT_EQ(setter::complete, add("DATA", {{kwNAME, "BLOCK"}, {kwPATTERN, ".*"}}));
    // NAME enters the block among the template's data entries, which is how the second DATA
    // element finds the name taken.
    EXPECT_EQ(crTemplate.dataEntries.findElement(gstr("BLOCK")), last().namedDataEntry());
    EXPECT_EQ(setter::accepted, responses().addElement(gstr("DATA")));
    EXPECT_EQ(setter::givenTwice, crTemplate.parseAttribute(kwNAME, gstr("BLOCK")));
    // LENGTH marks SIZE as an integer before any element defines it, so the STRING VALUE below
    // cannot take that name. TEXT shows the other order: defined as a text first, it is refused as
    // a length and as a factor.
    EXPECT_EQ(setter::accepted, crTemplate.parseAttribute(kwLENGTH, gstr("SIZE")));
    EXPECT_EQ(setter::givenTwice, crTemplate.parseAttribute(kwLENGTH, gstr("SIZE")));
    EXPECT_EQ(setter::incomplete, endElement()) << "no NAME or PATTERN";
    EXPECT_EQ(setter::accepted, responses().addElement(gstr("STRING VALUE")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwNAME, gstr("SIZE")));
    EXPECT_EQ(setter::complete, add("STRING VALUE", {{kwNAME, "TEXT"}, {kwPATTERN, "~+"}}));
    EXPECT_EQ(setter::accepted, responses().addElement(gstr("DATA")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwLENGTH, gstr("TEXT")));
    EXPECT_EQ(setter::badValue, crTemplate.parseAttribute(kwFACTOR_VALUE, gstr("TEXT")));

    EXPECT_EQ(setter::incomplete, add("DATA", {{kwNAME, "SCALED"}, {kwPATTERN, ".*"}, {kwFACTOR, "2"}}))
        << "FACTOR without LENGTH";
}

TEST_F(messageElements, DataTakesItsLength)
{
    // Without LENGTH the pattern alone decides how far the block goes, and jointPattern offers it.
    // Each row below has a LENGTH, and there jointPattern is null.
    EXPECT_EQ(setter::complete, add("DATA", {{kwNAME, "FREE"}, {kwPATTERN, "#+"}}));
    EXPECT_EQ(&static_cast<gdataElement&>(last()).pattern, last().jointPattern());

    // With N at 3, items of two bytes make a block of 6. Measured from the previous element, which
    // began two bytes earlier, 4 of those remain. A factor of 2, given directly or as M + 1, also
    // makes 6. An adjustment of -3 leaves 0, which matches without consulting the pattern, and -4
    // gives a negative length.
    struct row {
        const char* name;
        const char* length;
        const char* factor; // FACTOR or FACTOR_VALUE line, or none
        int32_t factorToken;
        // Has to match the block from end to end: "#+" fails on the three bytes "12a" but takes
        // "123" and leaves the "a" outside.
        const char* pattern;
        std::string reply;
        int result;
        int64_t moved;
    } rows[] = {
        {"items of two bytes", "N, 2", nullptr, 0, ".*", "abcdefgh", elementMatch::matched, 6},
        {"measured from the previous element", "N, 2, 1", nullptr, 0, ".*", "abcdefgh", elementMatch::matched, 4},
        {"a length of 0 takes nothing", "N, 1, 0, -3", nullptr, 0, "#+", "abc", elementMatch::matched, 0},
        {"negative length", "N, 1, 0, -4", nullptr, 0, ".*", "abc", elementMatch::cannotEvaluate, 0},
        {"reply too short", "N, 3", nullptr, 0, ".*", "abcdefgh", elementMatch::noMatch, 0},
        {"pattern over the whole block", "N", nullptr, 0, "#+", "12a", elementMatch::noMatch, 0},
        {"pattern matches the block", "N", nullptr, 0, "#+", "123a", elementMatch::matched, 3},
        {"constant factor", "N", "2", kwFACTOR, ".*", "abcdefgh", elementMatch::matched, 6},
        {"factor from the reply", "N", "M, 1", kwFACTOR_VALUE, ".*", "abcdefgh", elementMatch::matched, 6},
        {"factor value missing", "N", "GONE", kwFACTOR_VALUE, ".*", "abcdefgh", elementMatch::cannotEvaluate, 0},
        {"length value missing", "GONE", nullptr, 0, ".*", "abcdefgh", elementMatch::cannotEvaluate, 0},
        {"too far back", "N, 1, 5", nullptr, 0, ".*", "abcdefgh", elementMatch::cannotEvaluate, 0},
        {"huge values saturate", "BIG, 4, 0, 2147483647", "BIG, 2147483647", kwFACTOR_VALUE, ".*", "abc", elementMatch::noMatch,
         0},
    };
    run.enterInteger(gstr("N"), 3);
    run.enterInteger(gstr("M"), 1);
    // The largest unsigned 32-bit value. Multiplied by a factor of 4294967295 + 2147483647 it
    // gives about 2.8e19, more than a signed 64-bit integer holds. A wrapped product could pass
    // for a small length, so the row expects the same answer as for a reply that is too short.
    run.enterInteger(gstr("BIG"), 4294967295u);
    int counter = 0;
    for (const row& r : rows) {
        // A NAME may occur once per template and the elements of earlier rows stay in the list, so
        // each row needs a name of its own.
        std::string name = "BLOCK" + std::to_string(counter++);
        gdataElement& e = *static_cast<gdataElement*>(createMessageElement(kwDATA, 0));
        e.list = &responses();
        // Read before the append, so the index equals the place that the element is about to take.
        e.index = responses().elements.count;
        responses().elements.append(&e);
        ASSERT_EQ(setter::accepted, e.setAttribute(kwNAME, gstr(name.c_str()))) << r.name;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwLENGTH, gstr(r.length))) << r.name;
        if (r.factor) {
            ASSERT_EQ(setter::accepted, e.setAttribute(r.factorToken, gstr(r.factor))) << r.name;
        }
        ASSERT_EQ(setter::accepted, e.setAttribute(kwPATTERN, gstr(r.pattern))) << r.name;
        ASSERT_EQ(setter::complete, e.setAttribute(kwEND, gstr(""))) << r.name;
        EXPECT_EQ(nullptr, e.jointPattern()) << r.name;

        // The element before this one began two bytes before the cursor.
        std::string reply = "<>" + r.reply;
        // Every start is null except that of the element just before, so the row that goes five
        // elements back finds no start. The FREE element holds index 0, which keeps index - 1 from
        // going negative.
        run.starts.assign(static_cast<size_t>(e.index) + 1, nullptr);
        run.starts[static_cast<size_t>(e.index) - 1] = reply.data();
        // The cursor skips the two bytes "<>" of the previous element, and the count passed to
        // match covers only the bytes after them.
        const char* cursor = reply.data() + 2;
        EXPECT_EQ(r.result, e.match(run, cursor, static_cast<int64_t>(r.reply.size()))) << r.name;
        EXPECT_EQ(r.moved, cursor - (reply.data() + 2)) << r.name;
    }
}

TEST_F(messageElements, ChecksumCoversTheElementsBeforeIt)
{
    // Elements of two bytes each began at 0, 2 and 4; the checksum stands at 6.
    const std::string reply = "ABCDEF";
    // The sums are taken modulo 256 and read as two hex digits. CDEF adds up to 0x112, which
    // leaves 12, and ABCD to 0x10A, which leaves 0A.
    struct row {
        const char* name;
        // The covered bytes run from the start of element SKIP_FIRST up to the start of element
        // index - SKIP_LAST. For index 3 without skips that is offset 0 to 6. An empty range, a
        // negative element number or a start not yet known gives cannotEvaluate.
        int32_t index;
        const char* skipFirst; // or null: not given
        const char* skipLast;
        std::string carried;
        int result;
        int64_t moved;
    } rows[] = {
        // ABCDEF sums to 0x195.
        {"from the start of element 0 to the start of element 3", 3, "0", "0", "95;", elementMatch::matched, 2},
        {"without SKIP lines", 3, nullptr, nullptr, "95;", elementMatch::matched, 2},
        {"a value that differs", 3, nullptr, nullptr, "96;", elementMatch::noMatch, 0},
        {"no value at the cursor", 3, nullptr, nullptr, "x5;", elementMatch::noMatch, 0},
        {"SKIP_FIRST 1 covers elements 1 and 2", 3, "1", "0", "12;", elementMatch::matched, 2},
        {"SKIP_LAST 1 leaves element 2 out", 3, "0", "1", "0A;", elementMatch::matched, 2},
        {"nothing before it to cover", 1, "1", "0", "00;", elementMatch::cannotEvaluate, 0},
        {"a SKIP_LAST beyond any index", 3, "0", "2147483647", "00;", elementMatch::cannotEvaluate, 0},
        {"where the range ends is not known yet", 5, "0", "0", "95;", elementMatch::cannotEvaluate, 0},
    };
    for (const row& r : rows) {
        // The element is never added to the list, so the unique_ptr owns it and index can be set
        // freely, even to 5, for which no start exists.
        std::unique_ptr<gmessageElement> made(createMessageElement(kwCHECKSUM, 0));
        gchecksumElement& e = static_cast<gchecksumElement&>(*made);
        e.list = &responses();
        e.index = r.index;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwCHECKSUM, gstr("MOD 256"))) << r.name;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwTYPE, gstr("HEX"))) << r.name;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr("2"))) << r.name;
        // A null skipFirst leaves out both lines. That has to give the same range as 0 for each.
        if (r.skipFirst) {
            ASSERT_EQ(setter::accepted, e.setAttribute(kwSKIP_FIRST, gstr(r.skipFirst))) << r.name;
            ASSERT_EQ(setter::accepted, e.setAttribute(kwSKIP_LAST, gstr(r.skipLast))) << r.name;
        }
        ASSERT_EQ(setter::complete, e.setAttribute(kwEND, gstr(""))) << r.name;
        std::string bytes = reply + r.carried;
        // Filled again for each row because these pointers refer to bytes, which is a new string
        // on every pass.
        run.starts = {bytes.data(), bytes.data() + 2, bytes.data() + 4, bytes.data() + 6};
        const char* cursor = bytes.data() + reply.size();
        EXPECT_EQ(r.result, e.match(run, cursor, static_cast<int64_t>(r.carried.size()))) << r.name;
        EXPECT_EQ(r.moved, cursor - (bytes.data() + reply.size())) << r.name;
    }
}

TEST_F(messageElements, ChecksumComparesWhatItsFieldCarries)
{
    // FF 02 sums to 0x101 (0xFF02 and 0xFF020000 in lanes): the field keeps its low bytes or
    // low digits.
    struct row {
        const char* name;
        const char* algorithm;
        const char* type;
        const char* width;
        // The sum 0x101 is 257, so a BCD byte keeps the digits 57 and two hex digits keep 01. Of
        // 0xFF02 one byte keeps 02, and of 0xFF020000 two bytes keep 00 00. Those zeros are built
        // by count, since a literal would end at the first of them.
        std::string carried;
        int result;
    } rows[] = {
        {"a one-byte sum past 255", "SUM", "BYTE", "1", "\x01", elementMatch::matched},
        {"its full value is no byte", "SUM", "BYTE", "1", "\x02", elementMatch::noMatch},
        {"two digits of hex", "SUM", "HEX", "2", "01", elementMatch::matched},
        {"hex wide enough for it all", "SUM", "HEX", "4", "0101", elementMatch::matched},
        {"BCD of one byte", "SUM", "BCD", "1", "\x57", elementMatch::matched}, // 257
        {"the low byte of a 16-bit sum", "SUM, 16 BITS (HI-LO)", "BYTE", "1", "\x02", elementMatch::matched},
        {"two low bytes of a 32-bit sum", "SUM, 32 BITS (HI-LO)", "MULTIBYTE_HI-LO", "2", std::string(2, '\0'),
         elementMatch::matched},
    };
    const std::string covered = "\xFF\x02";
    for (const row& r : rows) {
        std::unique_ptr<gmessageElement> made(createMessageElement(kwCHECKSUM, 0));
        gchecksumElement& e = static_cast<gchecksumElement&>(*made);
        e.list = &responses();
        // As element 1 the checksum covers everything from the start of element 0 to its own
        // start, which is exactly the two bytes of covered.
        e.index = 1;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwCHECKSUM, gstr(r.algorithm))) << r.name;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwTYPE, gstr(r.type))) << r.name;
        ASSERT_EQ(setter::accepted, e.setAttribute(kwWIDTH, gstr(r.width))) << r.name;
        ASSERT_EQ(setter::complete, e.setAttribute(kwEND, gstr(""))) << r.name;
        std::string bytes = covered + r.carried;
        run.starts = {bytes.data(), bytes.data() + covered.size()};
        const char* cursor = bytes.data() + covered.size();
        EXPECT_EQ(r.result, e.match(run, cursor, static_cast<int64_t>(r.carried.size()))) << r.name;
    }
}

TEST_F(messageElements, ChecksumLines)
{
    // The CONDITION row is accepted although nothing defines MODE: a condition may name a value
    // ahead of its element.
    const keywordAnswer rows[] = {
        {"a negative SKIP_FIRST", kwSKIP_FIRST, "-1", setter::badValue},
        {"a negative SKIP_LAST", kwSKIP_LAST, "-1", setter::badValue},
        {"SKIP_LAST with more", kwSKIP_LAST, "1, 2", setter::badValue},
        {"a signed type", kwTYPE, "SIGNED BYTE", setter::badValue},
        {"a bad algorithm", kwCHECKSUM, "CRC 16", setter::badValue},
        {"a condition", kwCONDITION, "MODE, IS, \"A\"", setter::accepted},
        {"a keyword of no part", kwFACTOR, "2", setter::unknown},
    };
    expectAnswers<gchecksumElement>(rows, [&](gchecksumElement& e) { e.list = &responses(); });
    // This element gets no list, as the lines given to it name nothing that would have to be
    // looked up in the template or the driver.
    gchecksumElement twice;
    for (int32_t token : {kwSKIP_FIRST, kwSKIP_LAST}) {
        EXPECT_EQ(setter::accepted, twice.setAttribute(token, gstr("0")));
        EXPECT_EQ(setter::givenTwice, twice.setAttribute(token, gstr("1")));
    }
    EXPECT_EQ(setter::accepted, twice.setAttribute(kwCHECKSUM, gstr("SUM")));
    EXPECT_EQ(setter::givenTwice, twice.setAttribute(kwCHECKSUM, gstr("SUM")));

    EXPECT_EQ(setter::incomplete, add("CHECKSUM", {{kwTYPE, "BYTE"}, {kwWIDTH, "1"}})) << "no algorithm";
    EXPECT_EQ(setter::incomplete, add("CHECKSUM", {{kwCHECKSUM, "SUM"}})) << "no TYPE";
    EXPECT_EQ(setter::complete, add("CHECKSUM", {{kwCHECKSUM, "SUM"}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}}));

    // A program of the template's driver, its block read within the element's.
    EXPECT_EQ(
        setter::complete,
        add("CHECKSUM",
            {{kwCHECKSUM, "PROCESSOR"}, {kwPROGRAM, ""}, {kwPROGRAM, "SUMS"}, {kwEND, ""}, {kwTYPE, "BYTE"}, {kwWIDTH, "1"}},
            true));
    // The kwEND among the lines closes only the program block, since TYPE and WIDTH are still
    // accepted after it. The one that closes the element is sent by add.
    gchecksumElement& processor = static_cast<gchecksumElement&>(last(true));
    EXPECT_EQ(driver.programs.findElement(gstr("SUMS")), processor.checksum.program.program);
    // Needed beside the comparison above, which would also hold if the driver had no such program
    // and both pointers were null.
    EXPECT_NE(nullptr, processor.checksum.program.program);
}

}
