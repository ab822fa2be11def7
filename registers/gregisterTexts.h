#pragma once
// The string-table numbers of the register's journal texts (^1: the display name).
namespace registerTexts {
constexpr int alarmOn = 59100;       // "Alarme ^1"
constexpr int alarmOnShort = 59101;  // "^1" (NEW_LOG_STRINGS)
constexpr int alarmOff = 59102;      // "Alarme ^1 normale"
constexpr int alarmOffShort = 59103; // "^1 normale"
constexpr int statusOn = 59104;      // "Signalisation ^1 apparue"
constexpr int statusOff = 59105;     // "Signalisation ^1 disparue"
constexpr int alarmAck = 59106;      // "Alarme ^1 acquittée"
constexpr int alarmAckShort = 59107; // "^1 acquittée"
constexpr int masked = 59108;        // "^1 masqué"
constexpr int unmasked = 59109;      // "^1 démasqué"

// The acknowledgement naming who made it (^2); ownAckBy follows the register's own ACK_LOG_STR.
constexpr int alarmAckBy = 60325;      // "Alarme ^1 acquittée par ^2"
constexpr int alarmAckShortBy = 60326; // "^1 acquittée par ^2"
constexpr int ownAckBy = 60327;        // "^1 (acquittement par ^2)"
// The mask naming who set it (^2); ownMaskBy and ownUnmaskBy follow the register's own
// MASK_LOG_STR and UNMASK_LOG_STR.
constexpr int maskedBy = 60530;    // "^1 masqué par ^2"
constexpr int unmaskedBy = 60531;  // "^1 démasqué par ^2"
constexpr int ownMaskBy = 60532;   // "^1 (masquage par ^2)"
constexpr int ownUnmaskBy = 60533; // "^1 (démasquage par ^2)"
}
