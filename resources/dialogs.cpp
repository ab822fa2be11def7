/*
 * Keeps the layouts of the console's dialogs as plain data and finds them by number. A single
 * table, built at the first lookup and left unchanged afterwards, leads from a dialog's number to
 * its caption, size, controls and, for some, dialog flags. One lookup hands out a pointer into
 * that table, or null for an unknown number; the other builds on it and puts one shared empty
 * template in place of null. No template is copied on the way out, so all callers read the same
 * stored objects.
 */
#include "resources/dialogs.h"

#include <map>

namespace {
// An entry gives the key, then the number again, the caption, width, height, controls and, if
// wanted, dialog flags. The number must be changed in both places: lookups compare the key, while
// the template carries the second. A control gives kind, number, text, left, top, width, height,
// then flags and, for the custom kind, a class name. Sizes are not derived from one another: in
// 165 the OK button starts at 162 and is 50 wide, so it ends at 212 and leaves a margin of 7
// within the width of 219. Moving it means adjusting the dialog's width by hand.
const std::map<uint32_t, gdialogTemplate>& templates()
{
    // Control numbers have a meaning just within their own template: 1058 is the old password in
    // 165 but the user's name in 162, 163 and 1551, so code for one dialog can't be carried to
    // another by number alone. Labels and frames numbered 0xffff share that number, often several
    // in one template, so it can't single one out; a label whose text is filled in later needs its
    // own, as 1288 has in 1551. A combo box's height takes in its opened list, which is why the
    // one in 208 reaches from 7 to 87 in a dialog 47 high.
    static const std::map<uint32_t, gdialogTemplate> table = {
        // A window on a screen of this computer or of a linked one; the program's station
        // chooser and screen list take the places of the combo box and the list.
        {155,
         {155,
          "Nouvelle fenêtre",
          277,
          181,
          {
              {gcontrolKind::staticText, 0xffff, "S&tation :", 7, 8, 27, 8},
              {gcontrolKind::comboBox, 1060, "", 39, 7, 120, 73, ctlTabStop | ctlSorted},
              {gcontrolKind::staticText, 0xffff, "&Choisir écran :", 7, 26, 60, 8},
              {gcontrolKind::listBox, 1050, "", 7, 36, 205, 137, ctlTabStop | ctlSorted},
              {gcontrolKind::defaultPushButton, 1, "OK", 220, 7, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 220, 24, 50, 14, ctlTabStop},
          }}},
        // The same on this computer's screens alone.
        {156,
         {156,
          "Nouvelle fenêtre",
          277,
          165,
          {
              {gcontrolKind::staticText, 0xffff, "&Choisir écran :", 7, 7, 60, 8},
              {gcontrolKind::listBox, 1050, "", 7, 18, 205, 140, ctlTabStop | ctlSorted},
              {gcontrolKind::defaultPushButton, 1, "OK", 220, 7, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 220, 24, 50, 14, ctlTabStop},
          }}},
        // The signed-on user's own password.
        {165,
         {165,
          "Changer mot de passe",
          219,
          103,
          {
              {gcontrolKind::staticText, 0xffff, "&Ancien mot de passe :", 7, 7, 148, 8},
              {gcontrolKind::edit, 1058, "", 7, 17, 148, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::staticText, 0xffff, "&Nouveau mot de passe :", 7, 35, 148, 8},
              {gcontrolKind::edit, 1057, "", 7, 45, 148, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::staticText, 0xffff, "&Vérifier nouveau mot de passe :", 7, 63, 148, 8},
              {gcontrolKind::edit, 1059, "", 7, 73, 148, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::defaultPushButton, 1, "OK", 162, 7, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 2, "Annuler", 162, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        // The calibration of analog registers.
        // Sign-on here; OK (1158) is an ordinary button, enabled by the dialog once both
        // fields hold text.
        {162,
         {162,
          "Entrer",
          219,
          69,
          {
              {gcontrolKind::staticText, 0xffff, "&Nom :", 7, 10, 58, 8},
              {gcontrolKind::edit, 1058, "", 66, 8, 90, 12, ctlTabStop},
              {gcontrolKind::staticText, 0xffff, "&Mot de passe :", 7, 28, 58, 8},
              {gcontrolKind::edit, 1057, "", 66, 26, 90, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::pushButton, 1158, "OK", 162, 7, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 2, "Annuler", 162, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        // Sign-on here or at a linked computer.
        {163,
         {163,
          "Entrer",
          227,
          98,
          {
              {gcontrolKind::staticText, 0xffff, "&Station :", 7, 9, 40, 8},
              {gcontrolKind::comboBox, 1060, "", 50, 7, 112, 80, ctlTabStop | ctlSorted},
              {gcontrolKind::groupBox, 0xffff, "", 7, 25, 155, 50},
              {gcontrolKind::staticText, 0xffff, "&Nom :", 14, 39, 56, 8},
              {gcontrolKind::edit, 1058, "", 72, 37, 84, 12, ctlTabStop},
              {gcontrolKind::staticText, 0xffff, "&Mot de passe :", 14, 57, 56, 8},
              {gcontrolKind::edit, 1057, "", 72, 55, 84, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::pushButton, 1158, "OK", 170, 7, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 2, "Annuler", 170, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
        // Sign-off here or at a linked computer.
        {208,
         {208,
          "Sortir",
          229,
          47,
          {
              {gcontrolKind::staticText, 0xffff, "&Station :", 7, 9, 40, 8},
              {gcontrolKind::comboBox, 1060, "", 50, 7, 112, 80, ctlTabStop | ctlSorted},
              {gcontrolKind::defaultPushButton, 1, "OK", 172, 7, 50, 14, ctlTabStop},
              {gcontrolKind::pushButton, 2, "Annuler", 172, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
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
        // A new password alone, for an account's record.
        {205,
         {205,
          "Changer mot de passe",
          219,
          63,
          {
              {gcontrolKind::staticText, 0xffff, "&Nouveau mot de passe :", 7, 7, 148, 8},
              {gcontrolKind::edit, 1057, "", 7, 17, 148, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::staticText, 0xffff, "&Vérifier nouveau mot de passe :", 7, 35, 148, 8},
              {gcontrolKind::edit, 1059, "", 7, 45, 148, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::defaultPushButton, 1, "OK", 162, 7, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 2, "Annuler", 162, 24, 50, 14, ctlTabStop},
          },
          dlgCentered}},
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
        {292,
         {292,
          "Graphique de fonction de calibrage",
          250,
          207,
          {
              {gcontrolKind::custom, 1292, "Plot", 7, 7, 236, 174, ctlTabStop, "MORVIK_Plot"},
              {gcontrolKind::defaultPushButton, 1, "OK", 107, 186, 35, 14, ctlTabStop},
          }}},
        // The sign-on a computer asks for before it hands out its station; the caption and the
        // text are formats filled with the station's and the computer's names.
        {1551,
         {1551,
          "%s - Vérification d'usager",
          219,
          100,
          {
              {gcontrolKind::staticText, 1288,
               "Veuillez entrer votre nom d'usager et votre mot de passe afin de brancher à l'ordinateur %s.", 7,
               7, 205, 26},
              {gcontrolKind::staticText, 0xffff, "&Nom :", 7, 42, 58, 8},
              {gcontrolKind::edit, 1058, "", 66, 40, 90, 12, ctlTabStop},
              {gcontrolKind::staticText, 0xffff, "&Mot de passe :", 7, 60, 58, 8},
              {gcontrolKind::edit, 1057, "", 66, 58, 90, 12, ctlTabStop | ctlPassword},
              {gcontrolKind::pushButton, 1158, "OK", 108, 79, 50, 14, ctlTabStop | ctlDisabled},
              {gcontrolKind::pushButton, 2, "Annuler", 162, 79, 50, 14, ctlTabStop},
          },
          dlgCentered}},
    };
    // Returned by reference, and the lookup depends on it: findDialogTemplate calls this function
    // twice and compares an iterator from one call with the end from the other, which is valid
    // only within the same map. A copy would also leave its returned pointer dangling. The entries
    // may be written in any order, since the map sorts them by key (165 stands before 162 in the
    // text). A key written twice is no compile error; one of the two entries would silently be
    // dropped.
    return table;
}
}

// The caller gets the stored template itself, neither owns nor frees it, and may keep the pointer
// while the program runs, because the map is not changed after it is built. What it describes is a
// starting state: the OK button of 165 carries ctlDisabled, so the code running the dialog has to
// enable it, and list boxes and combo boxes come without rows, which that code has to fill in.
const gdialogTemplate* findDialogTemplate(uint32_t id)
{
    // The first call from anywhere builds the whole table, so this also works when called while
    // other global objects are still being set up. Later calls just search. Using find rather than
    // the index operator matters: the operator would add an empty entry for an unknown number, and
    // does not compile on a const map.
    auto it = templates().find(id);
    // For 205 this is the address of the entry for a new password alone; for 200, which has no
    // entry, the search ends at the map's end and the result is null. The end must be tested
    // first, as reading it->second there is undefined.
    return it == templates().end() ? nullptr : &it->second;
}

// Suits callers that build a dialog straight from the result and have no branch for a missing one.
// The reference alone does not tell that the number was unknown, so a caller that has to know
// should use findDialogTemplate and test for null.
const gdialogTemplate& dialogTemplateOrEmpty(uint32_t id)
{
    // Static because a reference to it leaves the function; a plain local would be gone by the
    // time the caller reads it. The one object serves all unknown numbers, so it can't carry the
    // number that was asked for. Being const and declared without a value, it compiles only as
    // long as gdialogTemplate itself gives its plain members a starting value.
    static const gdialogTemplate none;
    // Goes through the other lookup instead of searching the table again, so the two can't
    // disagree about which numbers exist.
    const gdialogTemplate* t = findDialogTemplate(id);
    // With 172 this yields the table's own entry, with 200 the empty one. Both outlive the call,
    // so the result may be bound to a reference without copying.
    return t ? *t : none;
}
