// The link's code bytes are the protocol's numbers, one name each.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/glinkCode.h"

// The expected numbers are written out by hand, so renumbering a code in the header fails here
// although everything still compiles. A code without a row is not checked, so a new one needs its
// row too. Gaps such as 3 to 5 or 36 to 41 are not tested.
TEST(linkCodes, EveryNameIsTheProtocolsNumberAndNoNumberHasTwoNames)
{
    const struct {
        linkCode::value code;
        int number;
        // Only labels failures and fills the map; nothing compares it with the spelling of the
        // code beside it.
        const char* name;
    } rows[] = {
        {linkCode::requestDone, 2, "requestDone"},
        {linkCode::requestReply, 3, "requestReply"},
        {linkCode::keepAlive, 5, "keepAlive"},
        {linkCode::registerValue, 6, "registerValue"},
        {linkCode::registerAcknowledgement, 7, "registerAcknowledgement"},
        {linkCode::registerError, 8, "registerError"},
        {linkCode::operatorMask, 9, "operatorMask"},
        {linkCode::automaticMask, 10, "automaticMask"},
        {linkCode::registerFullState, 11, "registerFullState"},
        {linkCode::journalEntry, 12, "journalEntry"},
        {linkCode::olderMessage, 13, "olderMessage"},
        {linkCode::yesNoQuestion, 14, "yesNoQuestion"},
        {linkCode::okCancelQuestion, 15, "okCancelQuestion"},
        {linkCode::textInput, 16, "textInput"},
        {linkCode::signOnTakenOver, 17, "signOnTakenOver"},
        {linkCode::signOnExpired, 18, "signOnExpired"},
        {linkCode::signOn, 19, "signOn"},
        {linkCode::forcedSignOn, 20, "forcedSignOn"},
        {linkCode::signOff, 21, "signOff"},
        {linkCode::runProgram, 22, "runProgram"},
        {linkCode::acknowledgeScreen, 23, "acknowledgeScreen"},
        {linkCode::otherSignedOn, 24, "otherSignedOn"},
        {linkCode::yourSignOn, 25, "yourSignOn"},
        {linkCode::nobodySignedOn, 26, "nobodySignedOn"},
        {linkCode::signOnRefused, 27, "signOnRefused"},
        {linkCode::signOnConflict, 28, "signOnConflict"},
        {linkCode::signOnOutranked, 29, "signOnOutranked"},
        {linkCode::signOnNotAllowed, 30, "signOnNotAllowed"},
        {linkCode::programEnded, 31, "programEnded"},
        {linkCode::programFailed, 32, "programFailed"},
        {linkCode::programRefused, 33, "programRefused"},
        {linkCode::stationClosing, 34, "stationClosing"},
        {linkCode::displayName, 35, "displayName"},
        {linkCode::localSignOnTookOver, 36, "localSignOnTookOver"},
        {linkCode::informationMessage, 41, "informationMessage"},
        {linkCode::plainMessage, 42, "plainMessage"},
        {linkCode::stopMessage, 43, "stopMessage"},
        {linkCode::dialogDescription, 50, "dialogDescription"},
        {linkCode::dialogUpdate, 51, "dialogUpdate"},
        {linkCode::signOnAccepted, 54, "signOnAccepted"},
        {linkCode::signOnChallenge, 55, "signOnChallenge"},
        {linkCode::analogUnits, 79, "analogUnits"},
        {linkCode::analogDecimals, 80, "analogDecimals"},
        {linkCode::serverStopped, 81, "serverStopped"},
        {linkCode::registerHidden, 82, "registerHidden"},
        {linkCode::readCallerVariable, 83, "readCallerVariable"},
        {linkCode::setCallerVariable, 84, "setCallerVariable"},
        {linkCode::programStopped, 85, "programStopped"},
        {linkCode::analogRange, 86, "analogRange"},
        {linkCode::analogRangeCleared, 87, "analogRangeCleared"},
        {linkCode::relayedProgramFailure, 88, "relayedProgramFailure"},
    };
    // Holds the first name seen for each number, to name both sides of a clash.
    std::map<int, std::string> named;
    for (const auto& row : rows) {
        // EXPECT rather than ASSERT, so one run reports every wrong row.
        EXPECT_EQ(row.number, static_cast<int>(row.code)) << row.name;
        // The key is the code's real value, not the number column, so this catches two names with
        // one value in the header itself. emplace() leaves an existing entry alone: if signOn were
        // also 18, fresh would be false and at would point to signOnExpired.
        const auto [at, fresh] = named.emplace(row.code, row.name);
        EXPECT_TRUE(fresh) << row.name << " and " << at->second << " share " << row.number;
    }
}
