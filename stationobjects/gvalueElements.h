#pragma once
// The message elements that read a value out of the reply and keep it under a name: NUMERICAL
// VALUE and STRING VALUE as values of the run, NUMERICAL ERROR CODE and STRING ERROR CODE as its
// error codes.
#include <cstdint>

#include "stationobjects/g2namedField.h"
#include "stationobjects/gnamedValueElement.h"
#include "stationobjects/gnumberEncoding.h"
#include "stationobjects/gpatternSearch.h"

class gnumericalValueElement : public gnamedValueElement {
public:
    gnumberEncoding encoding;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    fieldForm form() const override { return fieldForm::number; }
};

class gstringValueElement : public gnamedValueElement {
public:
    gpatternSearch search;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    fieldForm form() const override { return fieldForm::text; }
};

class gnumericalErrorCodeElement : public g2namedField {
public:
    gnumberEncoding encoding;

    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    fieldForm form() const override { return fieldForm::number; }
};

class gstringErrorCodeElement : public g2namedField {
public:
    gpatternSearch search;

    int setAttribute(int32_t token, const gstr& value) override;
    int isComplete() override;
    int match(g2replyRun& run, const char*& cursor, int64_t available) override;
    fieldForm form() const override { return fieldForm::text; }
};
