#pragma once
// One SCHEDULE sub-block of a PROGRAM: the minutes of the hours of the days on which the
// program starts. Each mask has bit n for value n; a mask not given (allValues) takes every
// value. MINUTES is required.
#include <cstdint>
#include <vector>

#include "definition/gparseObject.h"

class sclSource;

class gscheduleEntry : public gparseObject {
public:
    static constexpr uint32_t allValues = 0xFFFFFFFF;

    explicit gscheduleEntry(sclSource& program) : program(program) {}

    // MINUTES 0-59, HOURS 0-23, DAYS 1-31, WEEK_DAYS 1-7 (Monday to Sunday): comma-separated
    // values, each once (3 for a bad, out-of-range or repeated value, 4 for a line given twice).
    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override { return !minutes.empty(); }

    // Whether the program starts at that minute: day of month, week day 1-7, hour, minute.
    bool matches(int32_t day, int32_t weekDay, int32_t hour, int32_t minute) const;

    sclSource& program;
    gscheduleEntry* next = nullptr; // the program's next entry
    uint32_t days = allValues;
    uint32_t weekDays = allValues;
    uint32_t hours = allValues;
    std::vector<int32_t> minutes; // in the order given
};
