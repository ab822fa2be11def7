#pragma once
// PROCESSOR item of a DATA list: the text that a program leaves in RESULT$. The program runs
// on the answering thread as a processor task (its statement limit applies), with the
// request's name as TRIGGER$ and no BUFFER; a missing or non-printable RESULT$ adds nothing.
#include "definition/gdataItem.h"
#include "stationobjects/gargumentList.h"

class gprocessorDataItem : public gdataItem {
public:
    // PROGRAM and ARGUMENT, as a program call takes them.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    // A program was given.
    int isComplete() override;
    void appendTo(gqlbusRequest& request, gstr& answer) override;

    gargumentList call;
};
