#pragma once
// One run of a structured driver's command-response template. A run made for a command first
// composes the bytes that the device will receive; the message elements that read the reply
// leave their named values here, where conditions, scripts and parameter lists find them by
// name.
#include <cstdint>
#include <vector>

#include "base/garray.h"
#include "base/gobject.h"
#include "base/gstr.h"
#include "base/jhash.h"
#include "drivers/gserialDevice.h"
#include "stationobjects/g2replyRun.h"
#include "stationobjects/gcommandElement.h"

class gmatchRecord;

class g2command;
class g2device;
class g2driverParameterValueHashtable;

// A named value read from a reply.
class g2transactionValue : public gnamedObject {
public:
    fieldForm form = fieldForm::none;
    uint32_t integer = 0; // a number
    gstr text;            // a text
};

class g2serialTransaction : public g2replyRun {
public:
    // A command of this many bytes or more cannot be composed: its strings would not fit a gstr.
    static constexpr int64_t maximumCommandBytes = INT32_MAX;

    // A run that composes nothing: for reply decoding alone.
    g2serialTransaction() = default;
    // A run of a command with the values of the device that runs it (its DRIVER_PARAM values)
    // and of the request (its PARAMETER values); either may be null. The device itself is what
    // checksum programs work on (may be null too). The command's template's elements are
    // composed into `command` at once; see `composed`.
    g2serialTransaction(const g2command& definition, const g2driverParameterValueHashtable* deviceValues,
                        const g2driverParameterValueHashtable* requestValues, g2device* device = nullptr);
    g2serialTransaction(const g2serialTransaction&) = delete;
    g2serialTransaction& operator=(const g2serialTransaction&) = delete;
    ~g2serialTransaction() override;

    // Composes the elements into `out` (appended), in two passes: the first lets every element
    // write its part, the second lets the elements that measure others (lengths, checksums)
    // see those parts, checksums after all the rest; then the parts are joined in order. The run keeps the parts of its own
    // list. False when an element cannot be composed or the command would grow beyond
    // maximumCommandBytes: `out` is then left as it was.
    bool encodeElements(const gptrArray<gcommandElement>& elements, gframeList& out);
    // Replaces the part by the composition of the command's DATA block of that name, both its
    // passes at once; empty when the command has no such block. The caller's parts and index
    // are left alone. False as encodeElements.
    bool encodeNamedData(const gstr& name, gframeList& part);

    // The command as composed, and whether it was (false: nothing may be sent).
    const gframeList& command() const { return composedCommand; }
    bool composed() const { return composedOk; }
    // The parts that the run's own elements wrote, one per element (for echoes of the command).
    const std::vector<gframeList>& parts() const { return elementParts; }
    // The request's own parameter values (PARAMETER), or null.
    const g2driverParameterValueHashtable* requestValues() const { return context.commandValues; }
    // The element being composed: its index in the list being composed.
    int32_t elementIndex() const { return context.fieldIndex; }

    // Takes the value over. A second value of one name in one run is a broken definition: the
    // value is deleted and the text exception thrown.
    void setValue(g2transactionValue* value);
    // The value of that name read so far in this run, or null.
    const g2transactionValue* findValue(const gstr& name) const override;

    // What the message elements use while a reply is matched. A second value of one name
    // answers false and changes nothing: the reply does not fit its template, and the exchange
    // fails without an exception on the port thread.
    const gtypedValue* parameterValue(const gparameterDeclaration& declaration) const override;
    bool enterInteger(const gstr& name, uint32_t value) override;
    bool enterText(const gstr& name, const gstr& text) override;
    // Codes of one name replace each other: the last one the reply carries holds.
    void setErrorCode(const gstr& name, fieldForm form, uint32_t number, const gstr& text) override;
    const g2transactionValue* findErrorCode(const gstr& name) const;
    // The error codes read so far, by name (of g2transactionValue).
    const jhashNameTable& errorCodeTable() const { return errorCodes; }
    // Where element `index` began: the end of the nearest element before it that matched, in
    // the record in use; null when no record is in use or nothing has matched yet.
    const char* elementStart(int32_t index) const override;
    int32_t sentElementCount() const override { return static_cast<int32_t>(elementParts.size()); }
    gstr sentElementBytes(int32_t index) const override;
    g2device* device() const override { return context.device; }

    // A new attempt at matching a reply: the values and error codes read so far are dropped.
    void clearReplyValues();
    // The name of the first value that the reply gave twice since the last new reply; null
    // when none was. A reply that does that does not fit its template.
    const gstr& duplicateValue() const { return duplicate; }
    // A new reply: its attempts start without a duplicate, and without values.
    void startReply();

    // The record of the element list being matched (not owned; null: none).
    void useMatchRecord(const gmatchRecord* record) { matchRecord = record; }
    const gmatchRecord* matchRecordInUse() const { return matchRecord; }

private:
    const g2command* definition = nullptr;
    // Where the elements find the parameter values, the parts and the index.
    gcommandEncodeContext context;
    std::vector<gframeList> elementParts;
    gframeList composedCommand;
    bool composedOk = false;
    jhashNameTable values{5};
    jhashNameTable errorCodes{5};
    const gmatchRecord* matchRecord = nullptr;
    gstr duplicate;

    bool enter(g2transactionValue* value);
    bool compose(const gptrArray<gcommandElement>& elements, std::vector<gframeList>& parts, gframeList& out);
};
