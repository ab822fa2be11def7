// PRINT, INFO, ERRMSG and PROMPT put text before the user; ASK and CONFIRM ask a question;
// INPUT asks for a line of text. They share the task's print line; the task kind decides
// where the text goes (doPrint, doConfirm, doInput).
#include "scriptlib/sclUserDialogue.h"

#include <string>

#include "platform/shownText.h"
#include "script/sclTask.h"
#include "script/sclTokens.h"

namespace {

// The print line as its window shows it (shownText), taken from the task: the line whole, or its
// first bytes and the mark of the bytes after them, which it mostly only counted.
gstr takePrintLine(sclTask& task)
{
    sclPrintLine& printed = task.printLine();
    gstr line = static_cast<gstr&&>(printed.text);
    printed.text.clear();
    printed.open = true;
    if (printed.leftOut > 0) {
        const int32_t kept = static_cast<int32_t>(longestShownText);
        const std::string mark = shortenedTextMark(static_cast<uint64_t>(printed.leftOut + line.length - kept));
        line.setLength(kept);
        line.append(mark.data(), static_cast<int32_t>(mark.size()));
        printed.leftOut = 0;
    }
    return line;
}

int32_t showPrintList(sclTask& task, sclTask::messageKind_t kind, bool trailingSeparatorAllowed)
{
    sclPrintLine& printed = task.printLine();
    const int64_t noted = printed.open ? -10 : printed.text.length + printed.leftOut;
    gstr text;
    sclKeyword* end = task.parsePrintList(text, true, trailingSeparatorAllowed, false);
    if (!printed.open) {
        // An empty list after an open line: only the line feed was added.
        if (printed.text.length + printed.leftOut == noted + 1) {
            if (printed.leftOut > 0)
                --printed.leftOut;
            else
                printed.text.setLength(static_cast<int32_t>(noted));
        }
        task.doPrint(kind, takePrintLine(task));
    }
    return end->isStatementEnd();
}

int32_t askQuestion(sclTask& task, sclTask::questionKind_t kind)
{
    sclVariableReference answer;
    sclKeyword* end = task.endWithoutArguments();
    bool withVariable = !end;
    if (withVariable) {
        end = task.parseVariableReference(sclValue::booleanKind, answer, sclTask::argumentPlace::last, false);
    }
    int yes = task.doConfirm(kind, takePrintLine(task));
    if (!withVariable)
        return yes ? end->isStatementEnd() : sclTask::programEnded;
    sclValue value;
    value.setBoolean(yes ? 1 : 0);
    answer.variable->setValue(answer.indices, value);
    return end->isStatementEnd();
}

}

int32_t statementPrint(sclTask& task) { return showPrintList(task, sclTask::plainMessage, true); }

int32_t statementInfo(sclTask& task) { return showPrintList(task, sclTask::informationMessage, false); }

int32_t statementErrMsg(sclTask& task) { return showPrintList(task, sclTask::errorMessage, false); }

int32_t statementPrompt(sclTask& task)
{
    gstr text;
    return task.parsePrintList(text, true, true, false)->isStatementEnd();
}

int32_t statementAsk(sclTask& task) { return askQuestion(task, sclTask::yesNoQuestion); }

int32_t statementConfirm(sclTask& task) { return askQuestion(task, sclTask::okCancelQuestion); }

int32_t statementInput(sclTask& task)
{
    sclVariableReference target;
    sclKeyword* end = task.parseVariableReference(sclValue::stringKind, target, sclTask::argumentPlace::either, false);
    sclVariableReference ok;
    bool withOk = end == &sclTokens().comma;
    if (withOk)
        end = task.parseVariableReference(sclValue::booleanKind, ok, sclTask::argumentPlace::last, false);
    gstr prompt = takePrintLine(task);
    sclValue current;
    target.variable->getValue(target.indices, current);
    gstr text;
    current.getString(text);
    int confirmed = task.doInput(prompt, text);
    if (confirmed) {
        sclValue edited;
        edited.adoptString(text);
        target.variable->setValue(target.indices, edited);
    }
    if (withOk) {
        sclValue answer;
        answer.setBoolean(confirmed ? 1 : 0);
        ok.variable->setValue(ok.indices, answer);
    } else if (!confirmed) {
        return sclTask::programEnded;
    }
    return end->isStatementEnd();
}
