#pragma once
// A test task that shows its dialogs on this computer, through whatever dialog presenter the
// test installed (tests/support/scriptedDialogs.h), and answers the variables it ended with.
#include <string>

#include "base/gsyncObjects.h"
#include "script/sclDialog.h"
#include "script/testTask.h"

class dialogTask : public testTask {
public:
    using testTask::testTask;

    int32_t doDialog(sclDialog& dialog) override
    {
        results.push_back(0);
        results.back() = dialog.run(stop);
        return results.back();
    }
    gevent* getForceEvent() override { return stop; }

    double number(const char* name) const
    {
        sclValue v;
        if (sclVariable* found = findVariable(name, static_cast<int32_t>(std::char_traits<char>::length(name))))
            found->getValueDirect(v);
        return v.kindOf() == sclValue::booleanKind ? v.truth : v.number;
    }
    std::string text(const char* name) const
    {
        sclValue v;
        if (sclVariable* found = findVariable(name, static_cast<int32_t>(std::char_traits<char>::length(name))))
            found->getValueDirect(v);
        return std::string(v.text.c_str(), static_cast<size_t>(v.text.length));
    }

    gevent* stop = nullptr;
    std::vector<int32_t> results; // of every dialog shown
};
