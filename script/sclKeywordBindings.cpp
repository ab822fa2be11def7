/*
 * Pairs the words of statements and functions with the sclTask members that carry them out.
 * makeHandler searches these lists while the keyword table is built, so a row has no effect unless
 * a keyword description carries the same word. A described statement or function without a row
 * still becomes a keyword, but with a null callback, and unboundKeywords reports it.
 */
#include "script/sclKeywordTable.h"

#include "script/sclTask.h"

// Each statement and function that is built gives its callback here.

const std::vector<sclStatementBinding>& sclStatementBindings()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The search takes the first match; a second row for the same word would be
    // ignored.
    static const std::vector<sclStatementBinding> bindings = {
        {"SETPVAR", &sclTask::setParentVariable},
        {"IF", &sclTask::statementIf},
        {"ELSEIF", &sclTask::statementElseIf},
        {"ELSE", &sclTask::statementElse},
        {"ENDIF", &sclTask::statementEndIf},
        {"WHILE", &sclTask::statementWhile},
        {"ENDDO", &sclTask::statementEndDo},
        {"REPEAT", &sclTask::statementRepeat},
        {"UNTIL", &sclTask::statementUntil},
        {"FOR", &sclTask::statementFor},
        {"NEXT", &sclTask::statementNext},
        {"GOTO", &sclTask::statementGoto},
        {"GOSUB", &sclTask::statementGosub},
        {"RETURN", &sclTask::statementReturn},
        {"ON", &sclTask::statementOn},
        {"END", &sclTask::statementEnd},
        {"PRINT", &sclTask::statementPrint},
        {"INFO", &sclTask::statementInfo},
        {"ERRMSG", &sclTask::statementErrMsg},
        {"PROMPT", &sclTask::statementPrompt},
        {"ASK", &sclTask::statementAsk},
        {"CONFIRM", &sclTask::statementConfirm},
        {"INPUT", &sclTask::statementInput},
    };
    return bindings;
}

const std::vector<sclFunctionBinding>& sclFunctionBindings()
{
    // The type suffix is part of the word, since words are compared whole: PVAR, PVAR$ and PVAR%
    // need a row each.
    static const std::vector<sclFunctionBinding> bindings = {
        {"PVAR", &sclTask::pvarNumber},
        {"PVAR$", &sclTask::pvarString},
        {"PVAR%", &sclTask::pvarBoolean},
        {"LEN", &sclTask::functionLen},
        {"LEFT$", &sclTask::functionLeft},
        {"RIGHT$", &sclTask::functionRight},
        {"MID$", &sclTask::functionMid},
        {"POS", &sclTask::functionPos},
        {"TIME", &sclTask::functionTime},
    };
    return bindings;
}
