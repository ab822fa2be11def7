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
        {292,
         {292,
          "Graphique de fonction de calibrage",
          250,
          207,
          {
              {gcontrolKind::custom, 1292, "Plot", 7, 7, 236, 174, ctlTabStop, "MORVIK_Plot"},
              {gcontrolKind::defaultPushButton, 1, "OK", 107, 186, 35, 14, ctlTabStop},
          }}},
    };
    return table;
}
}

const gdialogTemplate* findDialogTemplate(uint32_t id)
{
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}
