#pragma once
// Numbers of the string table's texts that several files use, named once here beside the table.
// A text that only one file uses keeps its number in that file.

namespace stringId {
// "La station n'est pas branchée à un ordinateur à distance. ..."
constexpr int stationNotConnected = 109;
constexpr int localStationName = 135;  // "(Locale)": this computer in the station lists
constexpr int passwordTooShort = 114;  // "Le mot de passe est trop court. ..."
constexpr int passwordMismatch = 132;  // the verification differs from the new password
constexpr int computerNotFound = 140;  // "L'ordinateur désigné n'a pas pu être trouvé. ..."
constexpr int duplicateUserName = 152; // "Il y a déjà un usager avec ce nom."
constexpr int idleMessage = 57345;     // "Prêt": the message line with no command under the mouse
constexpr int badFileName = 57731;     // "Le nom %1 n'est pas un nom de fichier valide."
constexpr int validReply = 59064;      // trace label of an exchange that ended with a valid reply
constexpr int errorReply = 59065;      // ... with an error reply
constexpr int noReply = 59066;         // ... without a reply in time
constexpr int openQuote = 59094;       // "« " around a text value of a command
constexpr int closeQuote = 59095;      // " »"
}
