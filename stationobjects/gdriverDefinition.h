#pragma once
// Text drivers: a DRIVER block names the texts sent to a device and expected from it; a MASK
// block says how one expected text is recognised in the received bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gbytePattern.h"
#include "base/gstr.h"
#include "base/gtimeout.h"
#include "definition/gdefinitionObject.h"

class gmaskDefinition;

// A RESPONSE (kind 1) or MESSAGE (kind 2) entry of a DRIVER block.
class gdriverMessageDefinition {
public:
    static constexpr int32_t response = 1;
    static constexpr int32_t message = 2;

    virtual ~gdriverMessageDefinition() = default;
    // "name, mask name" (fullForm 0) or "name, mask name[, reply name]" (fullForm 1). 1 taken.
    virtual int parse(const char* text, const char*& next, int fullForm);

    gstr name;
    std::unique_ptr<gdriverMessageDefinition> next;
    int32_t kind = response;
    gmaskDefinition* mask = nullptr; // not owned
    gstr replyName;                  // MESSAGE only
};

// A COMMAND (kind 2) or REPLY (kind 1) entry of a DRIVER block.
class gdriverCommandText {
public:
    static constexpr int32_t reply = 1;
    static constexpr int32_t command = 2;
    static constexpr int32_t literal = -1;

    virtual ~gdriverCommandText() = default;
    // "name, text[, response name]" (fullForm 1) or "name, text" (fullForm 0). 1 taken.
    virtual int parse(const char* text, const char*& next, int fullForm);

    gstr name;
    std::unique_ptr<gdriverCommandText> next;
    int32_t kind = command;
    gstr responseName; // COMMAND only; empty when none
    // The text to send in parts; a marker of -1 is a literal part.
    std::vector<gstr> parts;
    std::vector<int32_t> markers;
};

class gdriverDefinition : public gdefinitionObject {
public:
    gtimeout delay; // forever (-1) until DELAY
    // The defaults of the driver's masks; none may match an empty text.
    gbytePatternList prefix;
    gbytePatternList suffix;
    gbytePatternList errorPattern; // ERROR_PATTERN or ERROR_PATTERN2
    // Newest first.
    std::unique_ptr<gdriverMessageDefinition> messages;
    std::unique_ptr<gdriverCommandText> commands;

    ~gdriverDefinition() override;
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    gdatabaseTableType* getClass() const override;

    const gdriverMessageDefinition* findMessage(const gstr& name) const;
    const gdriverCommandText* findCommand(const gstr& name) const;
};

class gmaskDefinition : public gdefinitionObject {
public:
    // None may match an empty text.
    gbytePatternList prefix;
    gbytePatternList pattern; // PATTERN or PATTERN2
    gbytePatternList suffix;
    gbytePatternList errorPattern; // ERROR_PATTERN or ERROR_PATTERN2
    gtimeout timeout;              // forever (-1) until TIMEOUT
    int32_t bufferSize = 0;        // 0 until BUFFER_SIZE

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    gdatabaseTableType* getClass() const override;
};
