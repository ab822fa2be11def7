#include "script/sclKeywordTable.h"

#include "script/sclTask.h"

// Each statement and function that is built gives its callback here.

const std::vector<sclStatementBinding>& sclStatementBindings()
{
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
        {"REGEXPOS", &sclTask::functionRegexPos},
        {"REGEXEND", &sclTask::functionRegexEnd},
        {"DECODEREGEX$", &sclTask::functionDecodeRegex},
        {"CHKSUM", &sclTask::functionChksum},
        {"CHKSUMHILO", &sclTask::functionChksumHiLo},
        {"CHKSUMLOHI", &sclTask::functionChksumLoHi},
        {"CHKSUM$", &sclTask::functionChksumByte},
        {"LRC$", &sclTask::functionLrcByte},
        {"LRCHILO", &sclTask::functionLrcHiLo},
        {"LRCLOHI", &sclTask::functionLrcLoHi},
        {"PRNCHKSUM$", &sclTask::functionPrintableChksum},
        {"MITEQ$", &sclTask::functionPrintableChksum},
        {"CRC16", &sclTask::functionCrc16},
        {"CRCCCITT", &sclTask::functionCrcCcitt},
        {"CRC32", &sclTask::functionCrc32},
        {"ASCII", &sclTask::functionAscii},
        {"SASCII", &sclTask::functionSignedAscii},
        {"VAL", &sclTask::functionVal},
        {"IVAL", &sclTask::functionIval},
        {"HEXVAL", &sclTask::functionHexVal},
        {"BINVAL", &sclTask::functionBinVal},
        {"OCTVAL", &sclTask::functionOctVal},
        {"HILOVAL", &sclTask::functionHiLoVal},
        {"LEVAL", &sclTask::functionHiLoVal},
        {"LOHIVAL", &sclTask::functionLoHiVal},
        {"BEVAL", &sclTask::functionLoHiVal},
        {"SHILOVAL", &sclTask::functionSignedHiLoVal},
        {"SLEVAL", &sclTask::functionSignedHiLoVal},
        {"SLOHIVAL", &sclTask::functionSignedLoHiVal},
        {"SBEVAL", &sclTask::functionSignedLoHiVal},
        {"BCDVAL", &sclTask::functionBcdVal},
        {"CCNV$", &sclTask::functionEscapes},
        {"HCNV$", &sclTask::functionHexDump},
        {"STR$", &sclTask::functionStr},
        {"ISTR$", &sclTask::functionIstr},
        {"FMT$", &sclTask::functionFmt},
        {"CHR$", &sclTask::functionChr},
        {"BINFMT$", &sclTask::functionBinFmt},
        {"OCTFMT$", &sclTask::functionOctFmt},
        {"HEXFMT$", &sclTask::functionHexFmt},
        {"HEXFMT2$", &sclTask::functionHexFmtLower},
        {"BCDFMT$", &sclTask::functionBcdFmt},
        {"HILOFMT$", &sclTask::functionHiLoFmt},
        {"LEFMT$", &sclTask::functionHiLoFmt},
        {"LOHIFMT$", &sclTask::functionLoHiFmt},
        {"BEFMT$", &sclTask::functionLoHiFmt},
    };
    return bindings;
}
