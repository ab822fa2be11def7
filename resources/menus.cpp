/*
 * Keeps the console's menus as trees of text, command number and child items, and hands out a tree
 * by the menu's number. The four trees are the main window's bar, the popups of a screen window,
 * and the bar and popup of the serial capture window. Each is built when first asked for and then
 * shared read-only by its callers. The menus are tied together by their command numbers: an item
 * that appears in several of them has the same number in each, so one handler can serve both bar
 * and popup.
 */
#include "resources/menus.h"

namespace {
// The main window's menu bar. Commands that nothing in the console runs yet show disabled.
const gmenuTemplate& mainMenu()
{
    // A default-made item, with no text, no command and no children, stands for a dividing line.
    // It is copied into the tree wherever it is named, so the local object need not outlive the
    // call, while the tree itself is static and is filled once. An item that opens a submenu also
    // has command 0 but does have children, as "&Sécurité" shows, so command 0 alone does not mark
    // a divider.
    const gmenuTemplate separator{};
    static const gmenuTemplate menu{"",
                                    0,
                                    {
                                        {"&Fichier",
                                         0,
                                         {
                                             {"&Fermer fenêtre", 57602, {}},
                                             separator,
                                             {"&Ouvrir station...\tCtrl+O", 32790, {}},
                                             {"Fe&rmer station", 32791, {}},
                                             separator,
                                             {"&Entrer...", 32795, {}},
                                             {"&Sortir...", 32796, {}},
                                             separator,
                                             {"&Mise en page...", 57605, {}},
                                             {"&Imprimer...\tCtrl+P", 57607, {}},
                                             separator,
                                             {"&Brancher à...\tCtrl+B", 32792, {}},
                                             {"Stations à &distance...\tCtrl+D", 32793, {}},
                                             separator,
                                             // The recent stations take this item's place.
                                             {"Station récente", 57616, {}},
                                             separator,
                                             {"&Quitter", 57665, {}},
                                         }},
                                        {"&Affichage",
                                         0,
                                         {
                                             {"Perfor&mance...", 32908, {}},
                                             separator,
                                             {"&Barre d'outils", 59392, {}},
                                             {"Barre d'é&tat", 59393, {}},
                                             {"&Fenêtre de journal", 32773, {}},
                                             {"État de stations à &distance", 32887, {}},
                                             separator,
                                             {"Écran &précédent\tPg préc.", 57683, {}},
                                             {"Écran &suivant\tPg suiv.", 57682, {}},
                                             {"&Alarme suivante\tF2", 32885, {}},
                                             separator,
                                             {"Afficheur de &journal", 32884, {}},
                                         }},
                                        {"&Options",
                                         0,
                                         {
                                             {"&Sécurité",
                                              0,
                                              {
                                                  {"Changer &mot de passe...", 32809, {}},
                                                  {"&Usagers...", 32810, {}},
                                                  {"&Privilèges...", 32811, {}},
                                                  {"&Réseau...", 32814, {}},
                                              }},
                                             {"&Préférences...", 32802, {}},
                                             {"&Communication montante...", 32909, {}},
                                             {"Collection d'&images...", 32889, {}},
                                             separator,
                                             {"P&orts série...", 32816, {}},
                                             {"&Matériel...", 32817, {}},
                                             separator,
                                             {"Mas&quer données...", 32821, {}},
                                             {"Cali&brer...", 32803, {}},
                                             {"Modifier &limites...", 32807, {}},
                                             {"Modifier &délais de réaction...", 32805, {}},
                                             {"Co&nfigurer données...", 32823, {}},
                                         }},
                                        {"Fe&nêtre",
                                         0,
                                         {
                                             {"&Nouvelle fenêtre...\tCtrl+N", 57648, {}},
                                             {"&Taille automatique", 32776, {}},
                                             {"Ca&pturer\tCtrl+C", 32818, {}},
                                             {"&Acquitter alarmes\tF4", 32771, {}},
                                             separator,
                                             {"&Cascade", 57650, {}},
                                             {"Mosaïque &horizontale", 57651, {}},
                                             {"Mosaïque &verticale", 57652, {}},
                                             {"&Réorganiser les icônes", 57649, {}},
                                             separator,
                                             {"&Fermer toutes", 32788, {}},
                                             {"Fermer a&utres", 32772, {}},
                                         }},
                                        {"&?",
                                         0,
                                         {
                                             {"&Aide pour M.O.R.V.I.K...\tF1", 57667, {}},
                                             separator,
                                             {"À &propos de M.O.R.V.I.K...", 57664, {}},
                                         }},
                                    }};
    // The part of a text after the tab is just the key shown to the user; nothing in the tree
    // binds that key, so changing "Ctrl+O" here changes the label alone. The ampersand marks the
    // letter that picks an item, and marked letters differ within a popup: "Fe&nêtre" uses the n
    // because "&Fichier" already has the F on the bar. A new item should take a letter still free
    // among its neighbours. The result is a reference to the static tree, so callers may keep its
    // address.
    return menu;
}

// The context menu of a screen window: popup 0 shown on a screen, popup 1 its alarm part,
// popup 2 never shown: the texts of the per-register items, "%s" standing for the register.
const gmenuTemplate& screenMenu()
{
    // The three popups are told apart by position, since the first two have the same title
    // "_POPUP_"; inserting or moving one would put another in its place. The ten commands of popup
    // 0 all stand in the main menu too, under the same numbers, though some texts and marked
    // letters differ: 32772 is "Fermer a&utres" there and "&Fermer toutes autres fenêtres" here.
    // Popup 1 repeats the first two of them, so a changed text has to be changed in both popups.
    static const gmenuTemplate menu{"",
                                    0,
                                    {
                                        {"_POPUP_",
                                         0,
                                         {
                                             {"&Acquitter alarmes", 32771, {}},
                                             {"Afficher alarme &suivante", 32885, {}},
                                             {"Écran &précédent", 57683, {}},
                                             {"Écran sui&vant", 57682, {}},
                                             {"&Entrer...", 32795, {}},
                                             {"S&ortir...", 32796, {}},
                                             {"&Nouvelle fenêtre...", 57648, {}},
                                             {"&Taille automatique", 32776, {}},
                                             {"&Capturer écran", 32818, {}},
                                             {"&Fermer toutes autres fenêtres", 32772, {}},
                                         }},
                                        {"_POPUP_",
                                         0,
                                         {
                                             {"&Acquitter alarmes", 32771, {}},
                                             {"Afficher alarme &suivante", 32885, {}},
                                         }},
                                        {"_EXTRAS_",
                                         0,
                                         {
                                             {"Masquer %s", 32854, {}},
                                             {"Démasquer %s", 32864, {}},
                                             {"Calibrer %s...", 32824, {}},
                                             {"Modifier limites de %s...", 32834, {}},
                                             {"Modifier délai de réaction de %s...", 32844, {}},
                                             {"Configurer %s...", 32874, {}},
                                         }},
                                    }};
    // The texts of popup 2 are formats, so each must keep exactly one "%s": with a register named
    // X, "Calibrer %s..." gives "Calibrer X...". Their command numbers lie ten apart, from 32824
    // to 32874, and the menus here use none of the nine numbers after each. Before giving a new
    // command a number from those gaps, check how the items made for registers are numbered.
    return menu;
}

// The serial port data capture window's menu bar (285) and its view's pop-up menu (211).
const gmenuTemplate& captureMenu()
{
    // This window's bar shows some of the same keys as the main window's but for other commands:
    // Ctrl+C is 57634 (copy) here and 32818 (capture) there, Ctrl+P is 32892 against 57607, and F1
    // is 32907 against 57667. Which command a key means therefore depends on the window, and one
    // key table for both would not fit. Other numbers are the same on both bars, such as 59392 for
    // the toolbar and 57664 for the about box, so their handling has to suit either window.
    const gmenuTemplate separator{};
    static const gmenuTemplate menu{"",
                                    0,
                                    {
                                        {"&Fichier",
                                         0,
                                         {
                                             {"&Enregistrer sous...\tCtrl+S", 57604, {}},
                                             {"Enregistrer la &sélection...", 32906, {}},
                                             separator,
                                             {"&Configuration de l'imprimante...", 57606, {}},
                                             {"&Imprimer...\tCtrl+P", 32892, {}},
                                             separator,
                                             {"&Fermer", 32891, {}},
                                         }},
                                        {"&Édition",
                                         0,
                                         {
                                             {"&Afficher barre d'outils", 59392, {}},
                                             separator,
                                             {"Co&pier\tCtrl+C", 57634, {}},
                                             {"Sélectionner &tout\tCtrl+A", 57642, {}},
                                         }},
                                        {"&Port",
                                         0,
                                         {
                                             {"&Supprimer données", 32895, {}},
                                             separator,
                                             {"Affichage &numérique\tCtrl+H", 32901, {}},
                                             {"Affichage comme &texte\tCtrl+T", 32902, {}},
                                             separator,
                                             {"&Commencer la capture\tF5", 32893, {}},
                                             {"&Arrêter la capture\tF6", 32894, {}},
                                             separator,
                                             {"&Interrompre l'opération\tF7", 32897, {}},
                                             {"&Reprendre l'opération\tF8", 32898, {}},
                                             {"&Envoyer une commande\tF9", 32896, {}},
                                         }},
                                        {"&?",
                                         0,
                                         {
                                             {"Aide pour &M.O.R.V.I.K...", 57667, {}},
                                             {"&Aide pour capture de données série...\tF1", 32907, {}},
                                             separator,
                                             {"À &propos de M.O.R.V.I.K...", 57664, {}},
                                         }},
                                    }};
    // The tree holds no state of its own: starting and stopping a capture, or numeric and text
    // display, are plain items here, and any greying or ticking has to be applied to the menu made
    // from it.
    return menu;
}

// The eight commands here all occur in the capture window's bar with the same numbers, so the
// popup needs no handlers of its own. Its items sit directly under the root rather than under a
// titled popup as in screenMenu, so code that shows it must take the root itself and not its first
// child. The texts leave out the shortcut keys that the bar shows, and a renamed command has to be
// renamed in both trees.
const gmenuTemplate& captureViewMenu()
{
    // Made anew on each call, though it is copied into the tree just during the first; afterwards
    // it has no effect.
    const gmenuTemplate separator{};
    static const gmenuTemplate menu{"",
                                    0,
                                    {
                                        {"&Supprimer données", 32895, {}},
                                        separator,
                                        {"Co&pier", 57634, {}},
                                        {"Sélectionner &tout", 57642, {}},
                                        separator,
                                        {"&Commencer la capture", 32893, {}},
                                        {"&Arrêter la capture", 32894, {}},
                                        separator,
                                        {"&Interrompre l'opération", 32897, {}},
                                        {"&Reprendre l'opération", 32898, {}},
                                        {"&Envoyer une commande", 32896, {}},
                                    }};
    // Safe to hand out by reference because the tree is static; the lookup below takes its
    // address.
    return menu;
}
}

const gmenuTemplate* findMenuTemplate(uint32_t id)
{
    // Just the chosen menu is built: asking for 158 does not set up the main bar. Unlike a
    // repeated key in a map, a number listed twice here would stop the compiler, so two menus
    // can't silently claim the same one.
    switch (id) {
    case 128: return &mainMenu();
    case 158: return &screenMenu();
    // The popup and the bar of the capture window have separate numbers, 211 and 285, and are
    // asked for separately; getting one does not bring the other.
    case 211: return &captureViewMenu();
    case 285: return &captureMenu();
    default: return nullptr;
    }
}
