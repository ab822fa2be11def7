#include "resources/dialogs.h"

#include <map>

namespace {
const std::map<uint32_t, gdialogTemplate>& templates()
{
    static const std::map<uint32_t, gdialogTemplate> table = {
        // The calibration of analog registers.
        {167,
         {167,
          "Calibrage",
          349,
          208,
          {
              {gcontrolKind::groupBox, 0xffff, "&Calibrage pour :", 7, 7, 162, 173},
              {gcontrolKind::listBox, 1081, "", 14, 19, 148, 154, ctlTabStop | ctlSorted},
              {gcontrolKind::groupBox, 0xffff, "", 179, 7, 163, 173},
              {gcontrolKind::staticText, 1169, "Valeur brute :", 186, 19, 70, 8},
              {gcontrolKind::edit, 1084, "", 260, 17, 75, 12, ctlReadOnly | ctlRightAlign},
              {gcontrolKind::staticText, 1170, "Valeur actuelle :", 186, 35, 70, 8},
              {gcontrolKind::edit, 1085, "", 260, 33, 75, 12, ctlReadOnly | ctlRightAlign},
              {gcontrolKind::staticText, 1171, "&Nouvelle valeur :", 186, 51, 70, 8},
              {gcontrolKind::edit, 1087, "", 260, 49, 75, 12, ctlTabStop | ctlRightAlign},
              {gcontrolKind::pushButton, 1086, "&Mettre", 285, 65, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::staticText, 1172, "&Points de calibrage :", 186, 84, 100, 8},
              {gcontrolKind::listBox, 1096, "", 186, 94, 149, 62, ctlTabStop},
              {gcontrolKind::pushButton, 1095, "&Grapher...", 186, 160, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1142, "&Supprimer", 285, 160, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1175, "&Défaut", 7, 187, 50, 14, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 130, 187, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 184, 187, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1078, "&Appliquer", 238, 187, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1164, "&Révertir", 292, 187, 50, 14, ctlTabStop | ctlDisabled},
          }}},
        // The operator's limits of analog registers.
        {168,
         {168,
          "Limites",
          263,
          130,
          {
              {gcontrolKind::staticText, 0xffff, "Limites &pour :", 7, 7, 130, 8},
              {gcontrolKind::listBox, 1081, "", 7, 18, 130, 105, ctlTabStop | ctlSorted},
              {gcontrolKind::groupBox, 0xffff, "", 144, 14, 62, 66},
              {gcontrolKind::staticText, 1178, "&Inférieure :", 150, 24, 50, 8},
              {gcontrolKind::edit, 1099, "", 150, 34, 50, 12, ctlTabStop},
              {gcontrolKind::staticText, 1177, "&Supérieure :", 150, 52, 50, 8},
              {gcontrolKind::edit, 1098, "", 150, 62, 50, 12, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 212, 7, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 212, 24, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1078, "&Appliquer", 212, 41, 44, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1164, "&Révertir", 212, 58, 44, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1175, "&Défauts", 212, 75, 44, 14, ctlTabStop},
          },
          dlgCentered}},
        // The operator's reaction delays of bistate registers.
        {169,
         {169,
          "Délais de réaction",
          281,
          130,
          {
              {gcontrolKind::staticText, 0xffff, "Délai &pour :", 7, 7, 130, 8},
              {gcontrolKind::listBox, 1081, "", 7, 18, 130, 105, ctlTabStop | ctlSorted},
              {gcontrolKind::groupBox, 0xffff, "", 144, 14, 80, 40},
              {gcontrolKind::staticText, 1176, "&Délai de réaction :", 150, 24, 70, 8},
              {gcontrolKind::edit, 1071, "", 150, 34, 36, 12, ctlTabStop | ctlRightAlign},
              {gcontrolKind::staticText, 1293, "secondes", 189, 36, 33, 8},
              {gcontrolKind::defaultPushButton, 1, "OK", 230, 7, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 230, 24, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1078, "&Appliquer", 230, 41, 44, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1164, "&Révertir", 230, 58, 44, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1175, "Dé&faut", 230, 75, 44, 14, ctlTabStop},
          },
          dlgCentered}},
        {172,
         {172,
          "Fermeture de station",
          190,
          30,
          {
              {gcontrolKind::staticText, 0xffff, "Veuillez attendre pendant que M.O.R.V.I.K. ferme la station.", 7, 11,
               176, 10, ctlCenter},
          },
          dlgNoSystemMenu | dlgCentered}},
        // The text input of programs; it lays itself out around its prompt.
        {173,
         {173,
          "Scl Control",
          250,
          60,
          {
              {gcontrolKind::edit, 1136, "", 7, 38, 180, 12, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 193, 7, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 193, 24, 50, 14, ctlTabStop},
          }}},
        // Which devices of a port are polled; the device list's place is taken by the
        // program's check list.
        {210,
         {210,
          "Activer/désactiver contrôle du matériel",
          290,
          130,
          {
              {gcontrolKind::staticText, 0xffff, "Matériel &sur :", 7, 7, 100, 8},
              {gcontrolKind::listBox, 1073, "", 7, 18, 100, 105, ctlTabStop | ctlSorted},
              {gcontrolKind::groupBox, 0xffff, "", 114, 14, 118, 109},
              {gcontrolKind::staticText, 1187, "&Contrôle actif pour :", 120, 24, 106, 8},
              {gcontrolKind::listBox, 1185, "", 120, 34, 106, 84, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 239, 7, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 239, 24, 44, 14, ctlTabStop},
              {gcontrolKind::pushButton, 1078, "Appliquer", 239, 41, 44, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 1164, "Révertir", 239, 58, 44, 14, ctlTabStop | ctlDisabled},
          },
          dlgCentered}},
        // The operator's masks, every maskable register at once; the list's place is taken by
        // the program's check list.
        {269,
         {269,
          "Masquer/démasquer données",
          244,
          222,
          {
              {gcontrolKind::staticText, 0xffff, "Veuillez cocher les données à masquer :", 7, 7, 230, 8},
              {gcontrolKind::listBox, 1081, "", 7, 18, 230, 178, ctlTabStop | ctlSorted},
              {gcontrolKind::defaultPushButton, 1, "OK", 67, 201, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 127, 201, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        // The report of a script error; the listing's place is taken by the program's own
        // owner-drawn list box.
        {271,
         {271,
          "M.O.R.V.I.K.",
          320,
          200,
          {
              {gcontrolKind::icon, 1227, "#32513", 7, 7, 21, 20},
              {gcontrolKind::staticText, 1225,
               "L'erreur suivante c'est produite dans le programme SCL Nom du programme :\n\n\tmessage d'erreur", 35,
               7, 278, 36},
              {gcontrolKind::listBox, 1224, "", 7, 48, 306, 124, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 135, 179, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        {274,
         {274,
          "Chargement de la station",
          200,
          28,
          {
              {gcontrolKind::custom, 1234, "", 7, 7, 186, 14, 0, "MORVIK_Progress"},
          },
          dlgNoSystemMenu | dlgCentered}},
        // The settings of a serial port on which the console answers as a bus device.
        {295,
         {295,
          "Configuration de port de communication montante",
          250,
          158,
          {
              {gcontrolKind::staticText, 0xffff, "&Débit en bauds :", 7, 9, 62, 8},
              {gcontrolKind::comboBox, 1159, "", 72, 7, 56, 90, ctlTabStop},
              {gcontrolKind::groupBox, 0xffff, "Taille de mots", 7, 26, 58, 42},
              {gcontrolKind::radioButton, 1344, "&7", 14, 38, 40, 10, ctlTabStop | ctlGroup},
              {gcontrolKind::radioButton, 1345, "&8", 14, 52, 40, 10},
              {gcontrolKind::groupBox, 0xffff, "Parité", 70, 26, 58, 54},
              {gcontrolKind::radioButton, 1346, "&aucune", 77, 38, 46, 10, ctlTabStop | ctlGroup},
              {gcontrolKind::radioButton, 1347, "&paire", 77, 52, 46, 10},
              {gcontrolKind::radioButton, 1348, "&impaire", 77, 66, 46, 10},
              {gcontrolKind::groupBox, 0xffff, "Bits d'arrêt", 133, 26, 54, 42},
              {gcontrolKind::radioButton, 1349, "&1", 140, 38, 40, 10, ctlTabStop | ctlGroup},
              {gcontrolKind::radioButton, 1350, "&2", 140, 52, 40, 10},
              {gcontrolKind::groupBox, 0xffff, "Contrôle de débit", 7, 84, 90, 66},
              {gcontrolKind::radioButton, 1351, "a&ucun", 14, 96, 76, 10, ctlTabStop | ctlGroup},
              {gcontrolKind::radioButton, 1352, "&RTS/CTS", 14, 109, 76, 10},
              {gcontrolKind::radioButton, 1353, "&XON/XOFF", 14, 122, 76, 10},
              {gcontrolKind::radioButton, 1354, "D&TR/DSR", 14, 135, 76, 10},
              {gcontrolKind::staticText, 0xffff, "Addresse &QLBus :", 104, 86, 80, 8},
              {gcontrolKind::edit, 1164, "", 104, 97, 34, 12, ctlTabStop | ctlRightAlign},
              {gcontrolKind::spinButton, 1358, "", 138, 97, 10, 12},
              {gcontrolKind::radioButton, 1355, "&hexa", 154, 93, 50, 10, ctlTabStop | ctlGroup},
              {gcontrolKind::radioButton, 1356, "déci&mal", 154, 105, 50, 10},
              {gcontrolKind::staticText, 0xffff, "Aut&orisation :", 104, 123, 80, 8},
              {gcontrolKind::comboBox, 1069, "", 104, 134, 84, 70, ctlTabStop},
              {gcontrolKind::defaultPushButton, 1, "OK", 193, 7, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 193, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        {292,
         {292,
          "Graphique de fonction de calibrage",
          250,
          207,
          {
              {gcontrolKind::custom, 1292, "Plot", 7, 7, 236, 174, ctlTabStop, "MORVIK_Plot"},
              {gcontrolKind::defaultPushButton, 1, "OK", 107, 186, 35, 14, ctlTabStop},
          }}},
        // The serial ports of the computer and their use as the console's uplink.
        {1559,
         {1559,
          "Communication montante",
          288,
          148,
          {
              {gcontrolKind::groupBox, 0xffff, "", 7, 4, 110, 137},
              {gcontrolKind::staticText, 0xffff, "&Ports série :", 14, 14, 96, 8},
              {gcontrolKind::listBox, 1073, "", 14, 25, 96, 109, ctlTabStop},
              {gcontrolKind::groupBox, 0xffff, "", 124, 4, 157, 116},
              {gcontrolKind::checkBox, 1186, "&Utilizer pour communication montante", 131, 14, 146, 10, ctlTabStop},
              {gcontrolKind::staticText, 1334, "Débit en bauds :", 131, 32, 70, 8},
              {gcontrolKind::staticText, 1159, "", 204, 32, 70, 8},
              {gcontrolKind::staticText, 1335, "Taille de mots :", 131, 44, 70, 8},
              {gcontrolKind::staticText, 1161, "", 204, 44, 70, 8},
              {gcontrolKind::staticText, 1336, "Parité :", 131, 56, 70, 8},
              {gcontrolKind::staticText, 1162, "", 204, 56, 70, 8},
              {gcontrolKind::staticText, 1337, "Bits d'arrêt :", 131, 68, 70, 8},
              {gcontrolKind::staticText, 1163, "", 204, 68, 70, 8},
              {gcontrolKind::staticText, 1338, "Contrôle de débit :", 131, 80, 70, 8},
              {gcontrolKind::staticText, 1160, "", 204, 80, 70, 8},
              {gcontrolKind::staticText, 1339, "Addresse QLBus :", 131, 92, 70, 8},
              {gcontrolKind::staticText, 1164, "", 204, 92, 70, 8},
              {gcontrolKind::staticText, 1340, "Autorisation :", 131, 104, 70, 8},
              {gcontrolKind::staticText, 1165, "", 204, 104, 70, 8},
              {gcontrolKind::defaultPushButton, 1, "OK", 231, 127, 50, 14, ctlTabStop},
          },
          dlgCentered}},
    };
    return table;
}
}

const gdialogTemplate* findDialogTemplate(uint32_t id)
{
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}

const gdialogTemplate& dialogTemplateOrEmpty(uint32_t id)
{
    static const gdialogTemplate none;
    const gdialogTemplate* t = findDialogTemplate(id);
    return t ? *t : none;
}
