/*
 * Turns a text number into the French or English text kept under it. The texts sit in a constant
 * array that the compiler checks for repeated numbers. The first lookup converts all of them with
 * utf8ToCp1252 into one hash map, and later lookups only read that map. The strings stay in the
 * map, so callers get pointers into it rather than copies of their own. Marks such as ^1, %1 or %s
 * and the line breaks inside a text come back exactly as written, because nothing here fills them
 * in or splits them.
 */
#include "resources/stringtable.h"

#include <string>
#include <unordered_map>

#include "platform/textcodec.h"

namespace {
// One row of the table: a number and its text. It stays a plain aggregate of an int and a pointer
// to a literal, so the whole array can be a constexpr object that idsAreDistinct reads during
// compilation. A std::string member would put that at risk, since strings that allocate cannot
// live in a constexpr array. Rows can stand in any order as far as the code goes: the check
// compares every pair and the map finds by hash, so 139 works although it comes after 172.
struct entry {
    // The key that callers pass to stringTableText. Some numbers are also written as constants in
    // resources/stringIds.h, 109 for stationNotConnected and 57345 for idleMessage among them.
    // Nothing ties the two places together at compile time: if a row is renumbered here and its
    // constant is not, the build still passes and the lookup under the old number gives null, or
    // another row's text if that number has been given away since. Change both together.
    int id;
    const char* text; // UTF-8
};

// Add texts here, in number order, as the system comes to use them.
constexpr entry entries[] = {
    {101, "Date"},
    {102, "Heure"},
    {104, "ALARME"},
    {105, "DÉFAUT COMM."},
    {109, "La station n'est pas branchée à un ordinateur à distance. Veuillez attendre qu'une connexion soit établie avant "
          "d'essayer de nouveau."},
    {110, "L'usager intégré ne peut pas être supprimé."},
    {112, "C'est votre propre compte\u00a0: vous ne pouvez pas le supprimer."},
    {114, "Le mot de passe est trop court. Veuillez entrer au moins cinq caractères."},
    {116, "%s (%d%s%02d%s%02d)"},
    {117, "Voulez-vous vraiment cesser de contrôler %s\u00a0?"},
    {118, "Voulez-vous vraiment cesser de contrôler %s et quitter M.O.R.V.I.K.\u00a0?"},
    {119, "%s (à distance)"},
    {121, "Vous avez déjà branché une station sous ce nom."},
    {123, "Veuillez indiquer un délai entre 0 et 2\u00a0147\u00a0483\u00a0s."},
    {127, "Personne"},
    {128, "M.O.R.V.I.K."},
    {132, "Le mot de passe que vous avez indiqué dans la case «\u00a0Vérifier mot de passe\u00a0» ne correspond pas à celui "
          "que vous avez indiqué dans la case «\u00a0Mot de passe\u00a0». Veuillez entrer le même mot de passe dans les deux "
          "cases."},
    {135, "(Locale)"},
    {137, "L'ancien mot de passe n'est pas correct."},
    {138, "Réseau"},
    {140, "L'ordinateur désigné n'a pas pu être trouvé. Veuillez vérifier que vous avez entré correctement le nom de "
          "l'ordinateur."},
    {142, "Station non branchée"},
    {143, "Station sans écran"},
    {144, "Barre d'outils"},
    {145, "Alarme"},
    {146, "Station à distance branchée"},
    {147, "Station à distance débranchée"},
    {148, "Branchement à distance rompu"},
    {149, "Défaut de communication sur port série"},
    {150, "Rétablissement des communications sur port série"},
    {151, "Fenêtre de journal"},
    {152, "Il y a déjà un usager avec ce nom."},
    {158, "%02Xh (%d)"},
    {159, "Veuillez entrer une adresse QLBus hexadécimale entre 20 et 7E."},
    {160, "Veuillez entrer une adresse QLBus entre 32 et 126."},
    {164, "manuel.html"},
    {172, "État de stations à distance"},
    // The data configuration dialog.
    {139, "Veuillez indiquer une précision entre 0 et 4\u00a0294\u00a0967\u00a0295 décimales ou décocher la case "
          "«\u00a0Configurer précision\u00a0»."},
    {141, "Veuillez indiquer un nom ou décocher la case «\u00a0Configurer nom\u00a0»."},
    {156, "Veuillez indiquer l'unité ou décocher la case «\u00a0Configurer unité\u00a0»."},
    {157, "Veuillez indiquer un message à écrire au journal ou décocher la case «\u00a0Message pour le journal\u00a0»."},
    {33010,
     "Veuillez indiquer une précision entre 0 et 32\u00a0767 décimales ou décocher la case «\u00a0Configurer précision\u00a0»."},
    // The preferences sheet.
    {41124, "Préférences"},
    {41125, "Veuillez indiquer une capacité entre 1 et 4\u00a0194\u00a0303\u00a0ko pour le fichier de journal."},
    {41128, "Veuillez indiquer une capacité entre 1 et 400 lignes pour la fenêtre de journal."},
    // The buttons of a screen's dialog.
    {41126, "OK"},
    {41127, "Acquitter"},
    {41133, "Voulez-vous masquer %s\u00a0?"},
    {41134, "%s est masqué. Voulez-vous le démasquer\u00a0?"},
    {32771, "Acquitter alarmes\nAcquitter alarmes"},
    {32773, "Fenêtre de journal\nFenêtre de journal"},
    {32776, "Taille automatique\nTaille automatique"},
    {32813, "objets reçus"},
    {32822, "Le réseau n'est pas accessible. Veuillez vérifier que la gestion réseau TCP/IP est installée."},
    {32884, "Afficheur de journal\nAfficheur de journal"},
    {32885, "Alarme suivante\nAlarme suivante"},
    {32886, "Connexion..."},
    {32887, "État de stations à distance\nÉtat de stations à distance"},
    {32888, "Transfert de données..."},
    {32890, "Branchée"},
    {32899, "%s (%s)"},
    {32900, "Impossible d'ouvrir le port série."},
    // The serial port data capture window.
    {285, "Port série M.O.R.V.I.K."},
    {32891, "Ferme la fenêtre\nFermer"},
    {32892, "Imprime le contenu de la fenêtre\nImprimer"},
    {32893, "Commence la capture de données du port série\nCommencer la capture"},
    {32894, "Arrête la capture de données du port série\nArrêter la capture"},
    {32895, "Supprime toutes les données capturées\nSupprimer données"},
    {32896, "Envoie la prochaine commande seulement\nEnvoyer une commande"},
    {32897, "Interrompt l'envoi de commandes par le port série\nInterrompre l'opération"},
    {32898, "Reprend l'envoi de commandes par le port série\nReprendre l'opération"},
    {32901, "Affiche les données en tant que nombres hexadécimaux\nAffichage numérique"},
    {32902, "Affiche les données en tant que caractères ASCII\nAffichage comme texte"},
    {32906, "Enregistre la sélection en tant que fichier de texte\nEnregistrer sélection"},
    {32907, "Affiche l'aide pour la capture de données série\nAide pour capture de données"},
    {41160, "Le fichier ^1 n'a pas pu être écrit en entier\u00a0: ^2."},
    {41161, "le disque est plein"},
    {41162, "l'accès est refusé"},
    {41163, "erreur de matériel"},
    {41164, "erreur d'écriture"},
    {41165, "Outils de capture de données"},
    {41166, "^1 (^2) - Capture de données série M.O.R.V.I.K."},
    {41167, "Aucun afficheur de journal n'est choisi, et cet ordinateur n'a ni l'afficheur du bureau (xdg-open), ni terminal "
            "(x-terminal-emulator, xterm) pour montrer le journal. Veuillez choisir le programme qui l'affichera."},
    {41168,
     "L'afficheur de journal «\u00a0^1\u00a0» n'a pas pu être lancé. Veuillez choisir le programme qui affichera le journal."},
    {41169, "«\u00a0^1\u00a0» n'a pas pu être lancé\u00a0: ce n'est pas un programme que vous pouvez exécuter. Veuillez en "
            "choisir un autre."},
    {41170, "«\u00a0^1\u00a0» n'a pas pu être lancé. Veuillez en choisir un autre."},
    {57604, "Enregistre le contenu de la fenêtre en tant que fichier de texte\nEnregistrer sous"},
    {57634, "Copie la sélection et la place dans le Presse-papiers\nCopier"},
    {57642, "Sélectionne tout le contenu de la fenêtre\nSélectionner tout"},
    {33000, "calibré"},
    {33001, "brut"},
    // The log browser.
    {41130, "xdg-open"},
    {41150, "Choisir l'afficheur de journal"},
    // The sounds of the events.
    {41152, "Fichiers de son|*.wav;*.ogg;*.oga;*.flac|Tous|*.*||"},
    {41153, "Choisir le son de «\u00a0^1\u00a0»"},
    {41154, "Le son ^1 n'a pas pu être joué\u00a0: aucun lecteur de son (paplay, pw-play ou aplay) n'est installé."},
    // The operator's manual.
    {41155, "Aide de M.O.R.V.I.K."},
    {41156, "Le manuel de l'opérateur n'a pas pu être lu."},
    {41157, "&Sommaire"},
    {41158, "&Précédent"},
    {41159, "S&uivant"},
    {41137, "M.O.R.V.I.K. ne peut ouvrir qu'une station à la fois."},
    {41139, "Fichiers de station|*.stn;*.morvik-station|Tous|*.*||"},
    {41140, "Fichiers de journal|*.log|Tous|*.*||"},
    {41141, "Collections d'images|*.uil;*.morvik-images|Tous|*.*||"},
    {41142, "Programmes|*|Tous|*.*||"},
    {41143, "Fichiers de texte|*.txt|Tous|*.*||"},
    // The performance dialog's columns.
    {41144, "Nom"},
    {41145, "Invit. à émettre"},
    {41146, "Éval. de données"},
    {41147, "Total"},
    {41199, "Le fichier de station ^1 est introuvable ou illisible\u00a0: aucune station n'a été ouverte."},
    {57345, "Prêt"},
    {57650, "Cascade\nCascade"},
    {57651, "Mosaïque horizontale\nMosaïque horizontale"},
    {57652, "Mosaïque verticale\nMosaïque verticale"},
    {57653, "Ouvrir station"},
    {57655, "Choisir le fichier de journal"},
    // The serial ports' status codes 0 to 10, as the port diagnostics show them.
    {57668, "Fermé"},
    {57669, "Prêt"},
    {57670, "Commande désactivée transmise"},
    {57671, "Attend le délai de commande"},
    {57672, "Attend une réponse"},
    {57673, "Attend pour transmettre une commande"},
    {57674, "Attend une télécommande"},
    {57675, "Attend pour avoir accès à une mémoire tampon"},
    {57676, "Reçoit un message"},
    {57677, "Transmet une commande"},
    {57678, "Transmet une réplique"},
    {57682, "Écran suivant\nÉcran suivant"},
    {57683, "Écran précédent\nÉcran précédent"},
    {57729, "Le fichier %1 n'a pas pu être ouvert."},
    {57730, "Le fichier %1 n'a pas pu être trouvé."},
    {57731, "Le nom %1 n'est pas un nom de fichier valide."},
    {57732, "Le fichier %1 n'a pas pu être ouvert\u00a0: il y a déjà trop de fichiers ouverts."},
    {57733, "Vous n'avez pas la permission d'ouvrir le fichier %1."},
    {57734, "Il y a eu une erreur de matériel en essayant d'ouvrir le fichier %1."},
    {57735, "Le fichier %1 n'est pas un fichier de station M.O.R.V.I.K. valide."},
    {57736, "&Sortir..."},
    {57737, "&Sortir"},
    {57740, "aucun"},
    {57741, "RTS/CTS"},
    {57742, "XON/XOFF"},
    {57743, "DTR/DSR"},
    {57744, "aucune"},
    {57745, "paire"},
    {57746, "impaire"},
    {57747, "Veuillez indiquer un nombre dans la case «\u00a0Nouvelle valeur\u00a0»."},
    {57748, "Appliquer les modifications à %s\u00a0?"},
    {57749, "La limite supérieure que vous avez entrée n'est pas un nombre valide."},
    {57750, "La limite inférieure que vous avez entrée n'est pas un nombre valide."},
    {57751, "Vous ne pouvez pas vous brancher à votre propre ordinateur."},
    {57752, "Le fichier %1 est utilisé par un autre programme."},
    {57753, "Aucune"},
    {57754, "Opérateur"},
    {57755, "Surveillant"},
    {57756, "Administrateur"},
    {57757, "Cette donnée ne peut avoir que des valeurs positives. Veuillez indiquer un nombre positif dans la case "
            "«\u00a0Nouvelle valeur\u00a0»."},
    {58216, "Aucun fichier de journal n'a été indiqué pour M.O.R.V.I.K. Il faut que vous choisissiez un fichier de "
            "journal, ou que vous en créiez un nouveau, avant que M.O.R.V.I.K. puisse continuer. Le fichier choisi sera "
            "utilisé automatiquement à l'avenir. Vous pourrez changer de fichier de journal plus tard dans les "
            "préférences."},
    {59013, "Quelqu'un avec une autorisation inférieure est déjà entré à ^1. Il sera forcé de sortir si vous entrez."},
    {59020, "Fichier de station ^1 ouvert"},
    {59021, "Opérations terminées, station fermée"},
    {59025, "vrai"},
    {59026, "faux"},
    {59027, "Il y a eu l'erreur suivante dans le programme SCL «\u00a0^1\u00a0»\u00a0:\n\n\t^2"},
    {59028, "La télécommande ^1 est encore en cours et ne semble pas vouloir se terminer. Voulez-vous la "
            "forcer à se terminer\u00a0?"},
    {59029, "Les télécommandes suivantes sont encore en cours et ne semblent pas vouloir se terminer\u00a0:\n\n^1\n"
            "Voulez-vous les forcer à se terminer\u00a0?"},
    {59030, "\t^1\n"},
    {59037, "Il y a eu l'erreur suivante dans la ligne ^1 de la télécommande ^2 : ^3"},
    {59043, "Contrôle de ^1 activé"},
    {59044, "Contrôle de ^1 désactivé"},
    {59046, "Le fichier de journal est presque plein."},
    {59049, "Impossible d'ouvrir ^1 comme port série pour le journal."},
    {59050, "La station ^1 n'existe pas."},
    {59051, "La connexion à la station ^1 est en défaut."},
    {59052, "La station ^1 ne contient pas d'écran ^2."},
    {59054, "OK"},
    {59055, "Annuler"},
    {59056, "Veuillez entrer un nombre."},
    {59059, "Commande «\u00a0^1\u00a0» envoyée à ^2"},
    {59058, "Réplique «\u00a0^2\u00a0» envoyée à ^3 par la télécommande «\u00a0^1\u00a0»"},
    {59060, "Commande «\u00a0^2\u00a0» envoyée à ^3 par la télécommande «\u00a0^1\u00a0»"},
    {59061, "Commande non standard avec réponse «\u00a0^2\u00a0» envoyée à ^3 par la télécommande «\u00a0^1\u00a0»"},
    {59062, "Commande non standard envoyée par la télécommande «\u00a0^1\u00a0»"},
    {59063, "(Pas de réponse requise)"},
    {59064, "Réponse valide reçue"},
    {59065, "Réponse d'erreur reçue"},
    {59066, "Dépassement du temps imparti"},
    {59067, "^1 - ^2"},
    {59068, "^1 - ^2 : ^3"},
    {59069, "Opération interrompue sur ^1"},
    {59070, "Opération reprise sur ^1"},
    // The journal printer that stops taking lines, and the journal's disk that stops answering.
    {59071, "L'imprimante du journal ne prend plus les lignes\u00a0; celles qui suivent ne sont pas imprimées jusqu'à ce "
            "qu'elle les reprenne."},
    {59072, "L'imprimante du journal reprend\u00a0; ^1 lignes n'ont pas été imprimées."},
    {59073, "L'imprimante du journal est fermée\u00a0; ^1 lignes n'ont pas été imprimées."},
    {59074, "le disque ne répond pas"},
    {59091, "Caractères superflus dans la mémoire tampon"},
    {59092, "mis"},
    {59093, "remis"},
    {59094, "«\u00a0"},
    {59095, "\u00a0»"},
    {59100, "Alarme ^1"},
    {59101, "^1"},
    {59102, "Alarme ^1 normale"},
    {59103, "^1 normale"},
    {59104, "Signalisation ^1 apparue"},
    {59105, "Signalisation ^1 disparue"},
    {59106, "Alarme ^1 acquittée"},
    {59107, "^1 acquittée"},
    {59108, "^1 masqué"},
    {59109, "^1 démasqué"},
    {59270, "Le fichier de paramètres ^1 est endommagé (^2)\u00a0; il est conservé sous le nom ^3 et les valeurs par défaut "
            "s'appliquent."},
    {59271, "Le fichier de paramètres ^1 est endommagé (^2)\u00a0; il n'a pas pu être mis de côté\u00a0: les valeurs par défaut "
            "s'appliquent et aucun paramètre n'est enregistré tant qu'il reste en place."},
    {59272, "ligne ^1\u00a0: ^2"},
    {59273, "^1 entrées du journal n'ont pas pu être écrites dans le fichier."},
    {59274, "Le journal ne peut pas être écrit (^1)\u00a0; entrées perdues\u00a0: ^2"},
    {59275, "Le réglage «\u00a0^2\u00a0» du registre ^1 n'a pas pu être enregistré\u00a0; les échecs suivants ne sont plus "
            "signalés jusqu'à la fermeture de la station."},
    {59276, "Le réglage «\u00a0^2\u00a0» de ^1 n'a pas pu être lu\u00a0: la valeur par défaut s'applique\u00a0; les échecs "
            "suivants ne sont plus signalés jusqu'à la fermeture de la station."},
    {59277, "Le réglage «\u00a0^2\u00a0» de ^1 n'a pas pu être enregistré\u00a0; les échecs suivants ne sont plus signalés "
            "jusqu'à la fermeture de la station."},
    {59278, "La commande «\u00a0^1\u00a0» de ^2 ne peut pas être composée\u00a0: elle n'est jamais envoyée."},
    {59279, "Le paramètre «\u00a0^1\u00a0» n'a pas pu être enregistré\u00a0; sa valeur reste en vigueur jusqu'à la fermeture de "
            "la station et les échecs suivants ne sont plus signalés."},
    {59280, "La valeur «\u00a0^1\u00a0» de ^2 n'a pas pu être enregistrée\u00a0; elle reste en vigueur jusqu'à la fermeture de "
            "la station et les échecs suivants ne sont plus signalés."},
    {59281, "^1\u00a0; ce réglage n'a pas pu être enregistré\u00a0: il ne vaut que jusqu'à la fermeture de la station."},
    {59282, "Délai de réaction de ^1 changé par ^2\u00a0: ^3\u00a0s (avant\u00a0: ^4\u00a0s)"},
    {59283, "Délai de réaction de ^1 changé\u00a0: ^2\u00a0s (avant\u00a0: ^3\u00a0s)"},
    {59290, "Erreur interne dans le programme SCL «\u00a0^1\u00a0»\u00a0: ^2"},
    {59291, "Le programme SCL «\u00a0^1\u00a0» n'a pas pu démarrer\u00a0: le système refuse un nouveau fil d'exécution."},
    {59292, "Des programmes SCL forcés de terminer sont encore en progrès."},
    {59294,
     "Fermeture de la station\u00a0: des programmes SCL ne se sont pas terminés à temps\u00a0; ils sont forcés de se terminer."},
    {59295,
     "Fermeture de la station\u00a0: des ports série ne se sont pas arrêtés à temps\u00a0; la fermeture attend leur arrêt."},
    {59296,
     "Le programme SCL «\u00a0^1\u00a0» dure plus longtemps que son intervalle\u00a0: il n'est pas redémarré tant qu'il tourne."},
    {59300, "Port ^1 ouvert"},
    {59301, "Port ^1 fermé"},
    {59302, "Le port ^1 n'a pas pu être ouvert sur ^2"},
    {59303, "Message inconnu reçu"},
    {59304, "Le port ^1 est en défaut\u00a0; il va être rouvert"},
    {59305, "Le port ^1 désigne maintenant ^2\u00a0; il va être rouvert"},
    {59310, "Défaut de communications avec ^1"},
    {59311, "Rétablissement des communications avec ^1"},
    {59312, "^1 sur ^2"},
    {59313, "Commande «\u00a0^1\u00a0» envoyée à ^2"},
    {59314, "Message «\u00a0^1\u00a0» reçu de ^2"},
    {59315, "Message d'erreur reçu de ^1"},
    {59316, "Réplique envoyée"},
    {59330, "L'erreur ^2 «\u00a0^3\u00a0» de ^1 persiste après ^4 reprises\u00a0: elle est ignorée"},
    {59331, "Réponse de ^1 rejetée\u00a0: la valeur «\u00a0^2\u00a0» y figure deux fois"},
    {59341, "fichier introuvable ou illisible"},
    {59342, "mot de bloc inconnu en tête de bloc"},
    {59343, "mot-clé inconnu ou mal placé"},
    {59344, "nom d'objet vide ou invalide"},
    {59345, "valeur refusée"},
    {59346, "bloc sans nom"},
    {59347, "valeur manquante"},
    {59348, "bloc incomplet\u00a0: le fichier se termine avant son END"},
    {59349, "objet déjà défini par un autre bloc"},
    {59350, "mot-clé donné deux fois dans le même objet"},
    {59351, "bloc incomplet\u00a0: un élément obligatoire manque avant END"},
    {59352, "nom déjà pris par un registre d'une autre classe"},
    {59353, "un nom utilisé n'est défini par aucun bloc"},
    {59354, "un port série ne peut pas préparer ses appareils"},
    {59355, "Fichier de station ^1 refusé, ligne ^2\u00a0: ^3 («\u00a0^4\u00a0»)"},
    {59356, "Fichier de station ^1 refusé, ligne ^2\u00a0: ^3"},
    {59357, "Fichier de station ^1 refusé\u00a0: ^2 («\u00a0^3\u00a0»)"},
    {59358, "Fichier de station ^1 refusé\u00a0: ^2"},
    {60000, "Array subscript expected"},
    {60001, "Array too large"},
    {60002, "Assignment operator expected"},
    {60003, "Bad expression list termination"},
    {60004, "Binary operator expected"},
    {60005, "Boolean expected"},
    {60006, "Boolean Variable expected"},
    {60007, "Byte (-128 to 127 or 0 to 255) expected"},
    {60008, "File was opened for writing only"},
    {60009, "File was opened for reading only"},
    {60010, "Command or assignment expected"},
    {60011, "Digit expected"},
    {60012, "Division by zero"},
    {60013, "\"DO\" without \"WHILE\""},
    {60014, "Duplicate \"ELSE\""},
    {60015, "Duplicate file number"},
    {60016, "Duplicate line number"},
    {60017, "Duplicate port"},
    {60018, "\"ELSE\" without \"IF\""},
    {60019, "\"ENDDO\" without \"DO\""},
    {60020, "\"ENDIF\" without \"IF\""},
    {60021, "Expression is not a variable"},
    {60022, "File not open"},
    {60023, "Identifier is not an array"},
    {60024, "Identifier is not a function"},
    {60025, "Illegal array subscript"},
    {60026, "Illegal binary digit"},
    {60027, "Illegal character"},
    {60028, "Illegal line number"},
    {60029, "Illegal value"},
    {60030, "Inappropriate command"},
    {60031, "Inappropriate function"},
    {60032, "Incomplete array subscript"},
    {60033, "Incomplete parameter list"},
    {60034, "Maximum number of instructions exceeded"},
    {60035, "Integer (-2,147,483,648 to 2,147,483,647) expected"},
    {60036, "Misplaced array subscript"},
    {60037, "Misplaced binary operator"},
    {60038, "Misplaced command"},
    {60039, "Misplaced command separator"},
    {60040, "Misplaced decimal point"},
    {60041, "Misplaced \"ELSE\""},
    {60042, "Misplaced \"ELSEIF\""},
    {60043, "Misplaced \"ENDDO\""},
    {60044, "Misplaced \"ENDIF\""},
    {60045, "Misplaced exponent"},
    {60046, "Misplaced parameter separator (\",\")"},
    {60047, "Misplaced print list separator (\";\")"},
    {60048, "Misplaced remark"},
    {60049, "Misplaced sign"},
    {60050, "Misplaced \"UNTIL\""},
    {60051, "Misplaced value"},
    {60052, "Missing array name"},
    {60053, "Missing \"DO\""},
    {60054, "Missing \"ENDIF\""},
    {60055, "Missing \"ENDDO\""},
    {60056, "Missing \"GOTO\" or \"GOSUB\""},
    {60057, "Missing \"THEN\""},
    {60058, "Missing \"TO\""},
    {60059, "\"NEXT\" without \"FOR\""},
    {60060, "Number expected"},
    {60061, "Numerical variable expected"},
    {60062, "Overflow"},
    {60063, "Parameter list expected"},
    {60064, "Port not grabbed"},
    {60065, "Positive integer (1 to 4,294,967,295) expected"},
    {60066, "\"RELEASE\" without \"GRAB\""},
    {60067, "\"RETURN\" without \"GOSUB\""},
    {60068, "Second \"GRAB\""},
    {60069, "Single statement after \"ELSEIF\""},
    {60070, "\"STEP\" without \"FOR\""},
    {60071, "String expected"},
    {60072, "String Variable expected"},
    {60073, "Syntax error"},
    {60074, "\"THEN\" without \"IF\""},
    {60075, "\"TO\" without \"FOR\""},
    {60076, "Too few arguments"},
    {60077, "Too few indices"},
    {60078, "Too few parameters"},
    {60079, "Too many arguments"},
    {60080, "Too many indices"},
    {60081, "Too many parameters"},
    {60082, "Type mismatch"},
    {60083, "Unsigned integer (0 to 4,294,967,295) expected"},
    {60084, "Unexpected end of line"},
    {60085, "Unknown application"},
    {60086, "Unknown device command"},
    {60087, "Unknown device driver"},
    {60088, "Unknown line number"},
    {60089, "Unknown response mask"},
    {60090, "Unknown parameter"},
    {60091, "Unknown SCL program"},
    {60092, "Unknown serial port"},
    {60093, "Unknown register"},
    {60094, "Unknown device response"},
    {60095, "Unmatched left parenthesis (\"(\")"},
    {60096, "Unmatched right parenthesis (\")\")"},
    {60097, "Unmatched string delimiter (double quotes)"},
    {60098, "Unmatched start array subscript character (\"[\")"},
    {60099, "\"UNTIL\" without \"REPEAT\""},
    {60100, "Value expected"},
    {60101, "Variable name expected"},
    {60102, "Wrong \"NEXT\" variable"},
    {60103, "Register is wrong type"},
    {60104, "Misplaced line continuation character (\"\\\")"},
    {60105, "Duplicate program argument"},
    {60106, "Second \"CANCELBTN\""},
    {60107, "Misplaced \"LITEM\""},
    {60108, "Misplaced \"MITEM\""},
    {60109, "Misplaced \"RDBTN\""},
    {60110, "\"DLGERROR\" outside dialog subroutine"},
    {60111, "\"DLGERROR\" variable not used in dialog"},
    {60112, "Unknown device message"},
    {60113, "Unknown device reply"},
    {60114, "Second \"QLBUSREPLY\" or \"QLBUSERROR\""},
    {60115, "String contains non-printable characters"},
    {60116, "Illegal command for device driver program"},
    {60117, "Illegal function for device driver program"},
    {60118, "Unknown device driver object"},
    {60119, "Unknown device driver parameter"},
    {60120, "Unknown trigger object parameter"},
    {60121, "Device driver object is wrong type"},
    {60122, "Device driver parameter is wrong type"},
    {60123, "Trigger object parameter is wrong type"},
    {60124, "Illegal command for network connection"},
    {60125, "\"INPUT#\" needs length for network connection "},
    {60126, "Array name expected"},
    {60127, "Array has wrong number of dimensions"},
    {60128, "Variable is not an array"},
    {60129, "Expression is not an array"},
    {60130, "Superfluous array subscript"},
    {60131, "Dialog list item command or function outside dialog subroutine"},
    {60132, "Dialog list item command or function variable not used in dialog"},
    {60133, "Dialog object is not a list"},
    {60134, "Dialog list has no item with that number"},
    {60135, "Dialog menu item command or function outside dialog subroutine"},
    {60136, "Dialog menu item command or function variable not used in dialog"},
    {60137, "Dialog object is not a menu"},
    {60138, "Dialog menu has no item with that number"},
    {60139, "Bad regular expression"},
    {60140, "Unknown encoder"},
    {60141, "Unknown decoder"},
    {60142, "Numerical decoder expected"},
    {60143, "String decoder expected"},
    {60144, "Boolean decoder expected"},
    {60145, "Illegal escape sequence"},
    {60146, "Illegal hexadecimal string"},
    {60147, "Nesting too deep"},
    {60148, "Out of memory"},
    {59465, "Le programme SCL «\u00a0^1\u00a0» s'arrête\u00a0: le fichier «\u00a0^2\u00a0» ne s'ouvre pas."},
    {59467, "Le programme SCL «\u00a0^1\u00a0» s'arrête\u00a0: le programme «\u00a0^2\u00a0» n'a pas pu être lancé sur "
            "l'ordinateur ^3."},
    {59470, "Cette console ne répond pas aux recherches des autres consoles\u00a0: le port UDP 8700 de l'adresse ^1 ne s'ouvre "
            "pas (^2)."},
    {59471, "le port est déjà pris par un autre programme"},
    {59472, "l'adresse n'est pas une adresse de cet ordinateur"},
    {59473, "accès refusé"},
    {59468, "Le programme SCL «\u00a0^1\u00a0» s'arrête\u00a0: la connexion à «\u00a0^2\u00a0» ne s'établit pas."},
    {59671, "La demande d'éxécuter la télécommande ^1 n'avais pas le format correct."},
    {59672, "Télécommande inconnue"},
    {59673, "La tétécommande ^1 n'éxiste pas."},
    {59674, "La demande d'éxécuter la télécommande ^1 n'a pas été accordée par le serveur."},
    {59675, "Télécommande «\u00a0^1\u00a0» demandée par ^2"},
    {59676, "Télécommande «\u00a0^1\u00a0» demandée par ^2 refusée"},
    {59677, "Connexion de télécommande de ^1 refusée"},
    {59678, "Télécommande «\u00a0^1\u00a0» lancée par ^2"},
    {59679, "Télécommande «\u00a0^1\u00a0» demandée par ^2 refusée\u00a0: elle n'existe pas"},
    {59680, "Télécommande «\u00a0^1\u00a0» demandée par ^2 refusée\u00a0: la demande est mal formée"},
    {59690, "Télécommande «\u00a0^1\u00a0» demandée par ^2 refusée\u00a0: son usager n'a pas le niveau requis"},
    {59466, "Le programme SCL «\u00a0^1\u00a0» n'a pas pu écrire dans le fichier «\u00a0^2\u00a0» ni s'y déplacer\u00a0; les "
            "échecs suivants de ce fichier ne sont pas notés."},
    {59293, "Le programme SCL «\u00a0^1\u00a0» utilise le mot-clé ^2, qui n'est pas encore disponible dans cette console\u00a0: "
            "il s'arrête là."},
    {59487, "La durée de poste ne peut pas dépasser 1193 heures et 2 minutes. Veuillez entrer une durée plus courte."},
    {59488, "Les minutes de la durée de poste vont de 0 à 59. Veuillez compter les heures entières avec les heures."},
    // A command refused for the signed-on level, and what the operator may do about it.
    {59800, "^1 demande le niveau «\u00a0^2\u00a0» et personne n'est entré."},
    {59801, "^1 demande le niveau «\u00a0^2\u00a0»\u00a0; «\u00a0^3\u00a0» est entré avec le niveau «\u00a0^4\u00a0»."},
    {59802, "^1 demande le niveau «\u00a0^2\u00a0»\u00a0; «\u00a0^3\u00a0» est entré à partir d'un autre ordinateur, ce qui ne "
            "donne aucun "
            "droit à ce poste."},
    {59812, "^1 demande le niveau «\u00a0^2\u00a0»\u00a0; «\u00a0^3\u00a0» est entré à partir du port série ^4, ce qui ne donne "
            "aucun droit "
            "à ce poste."},
    {59813, "Cette commande"},
    {59803, "Voulez-vous entrer maintenant\u00a0?"},
    {59804, "L'administrateur du système n'a pas encore de mot de passe\u00a0: vous le lui donnerez d'abord, puis vous "
            "entrerez sous son nom."},
    {59805, "Ce texte a ^1 caractères\u00a0; il ne peut pas en avoir plus de ^2. Veuillez le raccourcir."},
    // The limits and calibration points an operator gives.
    {59806, "La limite inférieure (^1) est au-dessus de la limite supérieure (^2)\u00a0: la donnée serait toujours en "
            "alarme. Veuillez corriger l'une des deux."},
    {59807, "Limites d'alarme de ^1 changées par ^2\u00a0: inférieure ^3, supérieure ^4 (avant\u00a0: ^5 et ^6)"},
    {59808, "aucune"},
    {59809, "Limites d'alarme de ^1 changées\u00a0: inférieure ^2, supérieure ^3 (avant\u00a0: ^4 et ^5)"},
    {59810, "La valeur ^1 est plus de mille fois plus grande que toutes celles que ^2 connaît (au plus ^3)\u00a0: elle "
            "fausserait le calibrage. Mettre ce point quand même\u00a0?"},
    {59811, "Le fichier choisi n'a pas pu être ouvert\u00a0: la station ^1 est ouverte de nouveau."},
    // A termination signal whose orderly end did not come in time.
    {59940, "La console ne s'est pas fermée dans les ^1 ms qui ont suivi le signal d'arrêt\u00a0: elle s'arrête sans "
            "attendre la fin de sa fermeture."},
    // Why a station file was refused, when a value passed one of the reader's bounds.
    {59941, "titre trop long (au plus ^1 caractères)"},
    {59942, "texte d'écran trop long (au plus ^1 caractères)"},
    {59943, "écran trop grand (au plus ^1 pixels de côté et ^2 pixels en tout)"},
    {59944, "police trop grande (au plus ^1 points)"},
    {59945, "image trop grande, ou dont SIZE ne convient pas à BOUNDS (au plus ^1 pixels de côté et ^2 pixels en "
            "tout, deux octets de données par pixel)"},
    {59950, "fichier trop grand (au plus ^1 octets)"},
    // What became of the running station when the chosen file was refused, and the question for
    // a file that defines nothing.
    {59946, "La station ^1 reste ouverte\u00a0: sa surveillance continue."},
    {59947, "La station ^1, fermée pour ouvrir ce fichier, a été ouverte de nouveau aussitôt\u00a0: sa surveillance "
            "continue."},
    {59948, "La station ^1 n'a pas pu être ouverte de nouveau\u00a0: aucune station n'est surveillée."},
    {59949, "Le fichier ^1 ne définit rien à surveiller\u00a0: il ne contient aucun bloc.\n\nL'ouvrir fermerait la "
            "station ^2, et plus rien ne serait surveillé. Voulez-vous quand même fermer ^2 et ouvrir ce fichier\u00a0?"},
    {59814, "Aucune console M.O.R.V.I.K. n'a répondu à la recherche (adresse de diffusion ^1). Vérifiez que les "
            "autres consoles sont en marche et acceptent les branchements, ou tapez le nom ou l'adresse de "
            "l'ordinateur."},
    // A setting given a value it cannot take.
    {60200, "Le réglage ^1 vaut ^2, hors de ses bornes (^3 à ^4)\u00a0: la valeur ^5 est utilisée à la place."},
    {60201, "Le réglage ^1 vaut «\u00a0^2\u00a0», qui n'est pas un nombre (il en faut un de ^3 à ^4)\u00a0: la valeur ^5 "
            "est utilisée à la place."},
    // Operator actions the journal tells, with who made them; a followed station's sign-on.
    {60300, "Calibrage de ^1 changé par ^2\u00a0: ^3 (avant\u00a0: ^4)"},
    {60301, "Calibrage de ^1 changé\u00a0: ^2 (avant\u00a0: ^3)"},
    {60302, "aucun point, la valeur lue est gardée telle quelle"},
    {60303, "un seul point, ^1 lu donne ^2\u00a0: toute valeur lue devient ^2"},
    {60304, "^1 points, ^2"},
    {60305, "^1 lu donne ^2"},
    {60306, "Interrogation du port ^1 arrêtée\u00a0: ^2 y a ouvert un terminal"},
    {60307, "Interrogation du port ^1 arrêtée\u00a0: un terminal y est ouvert"},
    {60308, "Interrogation du port ^1 reprise\u00a0: le terminal ouvert par ^2 a rendu le port"},
    {60309, "Interrogation du port ^1 reprise\u00a0: le terminal a rendu le port"},
    {60310, "Usager «\u00a0^1\u00a0» créé par ^2\u00a0: autorisation «\u00a0^3\u00a0», durée de poste ^4"},
    {60311, "Usager «\u00a0^1\u00a0» créé\u00a0: autorisation «\u00a0^2\u00a0», durée de poste ^3"},
    {60312, "Usager «\u00a0^1\u00a0» supprimé par ^2"},
    {60313, "Usager «\u00a0^1\u00a0» supprimé"},
    {60314, "Usager «\u00a0^1\u00a0» renommé «\u00a0^3\u00a0» par ^2"},
    {60315, "Usager «\u00a0^1\u00a0» renommé «\u00a0^2\u00a0»"},
    {60316, "Autorisation de l'usager «\u00a0^1\u00a0» changée par ^2\u00a0: «\u00a0^3\u00a0» (avant\u00a0: «\u00a0^4\u00a0»)"},
    {60317, "Autorisation de l'usager «\u00a0^1\u00a0» changée\u00a0: «\u00a0^2\u00a0» (avant\u00a0: «\u00a0^3\u00a0»)"},
    {60318, "Durée de poste de l'usager «\u00a0^1\u00a0» changée par ^2\u00a0: ^3 (avant\u00a0: ^4)"},
    {60319, "Durée de poste de l'usager «\u00a0^1\u00a0» changée\u00a0: ^2 (avant\u00a0: ^3)"},
    {60320, "illimitée"},
    {60321, "^1\u00a0h\u00a0^2"},
    {60322, "Autorisation requise pour «\u00a0^1\u00a0» changée par ^2\u00a0: «\u00a0^3\u00a0» (avant\u00a0: «\u00a0^4\u00a0»)"},
    {60323, "Autorisation requise pour «\u00a0^1\u00a0» changée\u00a0: «\u00a0^2\u00a0» (avant\u00a0: «\u00a0^3\u00a0»)"},
    {60324, "Voulez-vous vraiment supprimer l'usager «\u00a0^1\u00a0»\u00a0?"},
    {60325, "Alarme ^1 acquittée par ^2"},
    {60326, "^1 acquittée par ^2"},
    {60327, "^1 (acquittement par ^2)"},
    {60328, "^1 (à partir de l'ordinateur ^2)"},
    {60329, "^1 (à partir du port série ^2)"},
    // The level a station asks is told to this console only with a sign-on from here.
    {60330, "^1 demande à la station ^2 le niveau qu'elle a fixé, que ce poste n'apprend qu'en y entrant\u00a0; personne "
            "n'y est entré à partir de ce poste."},
    {60331, "^1 demande à la station ^2 le niveau qu'elle a fixé, que ce poste n'apprend qu'en y entrant\u00a0; «\u00a0^3\u00a0» "
            "y est entré, mais pas à partir de ce poste\u00a0: cela ne donne aucun droit ici."},
    {60332, "^1 demande le niveau «\u00a0^2\u00a0» à la station ^3\u00a0; vous y êtes entré comme «\u00a0^4\u00a0» avec le "
            "niveau «\u00a0^5\u00a0»."},
    {60333, "Il faut entrer à la station ^1 elle-même, sous un nom qu'elle connaît\u00a0: le compte de ce poste n'y sert pas."},
    {60334, "Voulez-vous entrer à la station ^1 maintenant\u00a0?"},
    {60335, "^1\u00a0; ce changement n'a pas pu être enregistré\u00a0: il ne vaut que jusqu'à l'arrêt de la console."},
    // A program stopped by a script error, journaled once per spell of errors, and what follows.
    {60260, "Le programme SCL «\u00a0^1\u00a0» s'est arrêté sur une erreur à la ligne ^2\u00a0: ^3"},
    {60261, "Le programme SCL «\u00a0^1\u00a0», appelé par «\u00a0^2\u00a0», s'est arrêté sur une erreur à la ligne "
            "^3\u00a0: ^4"},
    {60262, "Le programme SCL «\u00a0^1\u00a0» n'est pas relancé à son intervalle tant que le rapport de son erreur "
            "reste ouvert."},
    {60263, "La station ^1 a refusé d'exécuter la télécommande demandée d'ici par «\u00a0^2\u00a0»\u00a0: cet usager n'en a "
            "pas la permission."},
    {60264, "La station ^1 a refusé d'exécuter la télécommande demandée d'ici\u00a0: personne n'y est entré."},
    {60265, "La télécommande «\u00a0^1\u00a0» sur ^2 s'est arrêtée sur une erreur à la ligne ^3\u00a0: ^4"},
    {60266, "La télécommande «\u00a0^1\u00a0» sur l'ordinateur à l'adresse ^2 s'est arrêtée sur une erreur à la ligne "
            "^3\u00a0: ^4"},
    {60267, "Le programme SCL «\u00a0^1\u00a0» s'est arrêté\u00a0: l'ordinateur qui l'a demandé a une version de "
            "M.O.R.V.I.K. trop ancienne pour montrer son dialogue."},
    // A follower's opening that its server refused, or in which its server stopped answering.
    {60280, "^1 : L'ordinateur ^2 ne répond plus pendant l'ouverture du branchement (après ^3 s "
            "d'attente)\u00a0; branchement abandonné, les essais continuent"},
    {60281, "^1 : L'ordinateur ^2 refuse le branchement\u00a0: il le ferme dès l'ouverture, sans dire pourquoi (places "
            "sans identification prises, adresse non admise ou branchements interdits)\u00a0; les essais continuent"},
    {60282, "^1 : Le branchement à l'ordinateur ^2 a été rompu pendant le chargement de la station\u00a0; les essais "
            "continuent"},
    // Why a path was refused as a station file: what it names is no file to read.
    {60220, "c'est un dossier, pas un fichier"},
    {60221, "c'est un périphérique, pas un fichier"},
    {60222, "c'est un tube nommé, pas un fichier"},
    {60223, "ce n'est pas un fichier ordinaire"},
    // The box of a station file refused as a whole, with why.
    {60224, "Le fichier ^1 n'est pas un fichier de station M.O.R.V.I.K. valide\u00a0: ^2."},
    // Faults of the program's own, journaled in the words of the other lines; what an
    // exception says follows the first (60701 to 60703).
    {60700, "Fil d'exécution terminé par une exception\u00a0: ^1"},
    {60701, "mémoire insuffisante"},
    {60702, "exception inconnue"},
    {60703, "défaut n°\u00a0^1 du lien"},
    {60704, "Échec d'une requête\u00a0: ^1"},
    {60705, "Échec de l'abandon d'une requête\u00a0: ^1"},
    {60706, "Échec du nouveau tracé après une requête\u00a0: ^1"},
    {60707, "Fichier de station, ligne ^1\u00a0: erreur interne\u00a0: ^2"},
    // A station file whose read failed (^1: the system's reason).
    {60708, "la lecture du fichier a échoué\u00a0: ^1"},
    // A request of the command socket whose question a termination signal ended.
    {60709, "Fichier de station ^1 non ouvert\u00a0: un signal d'arrêt de la console a interrompu la question\u00a0; la "
            "station ^2 reste ouverte jusqu'à l'arrêt"},
    // A port's link left naming a terminal that another program took after the device went.
    {60350, "Le port ^1 n'est pas rouvert\u00a0: son lien désigne toujours ^2, qui est maintenant le terminal d'un autre "
            "programme\u00a0; le port reste en défaut jusqu'à ce que son lien soit refait"},
    // A follower cut by this console, journaled once for a follower cut again and again.
    {60400, "Branchement de l'ordinateur ^1 coupé\u00a0: il n'a rien envoyé depuis ^2\u00a0s, pas même son signe de vie"},
    {60401, "Branchement de l'ordinateur ^1 coupé\u00a0: il a envoyé un message que cette console ne comprend pas"},
    {60402, "Branchement de l'ordinateur ^1 coupé\u00a0: sa place est donnée à un autre ordinateur"},
    {60403, "Branchement de l'ordinateur ^1 coupé\u00a0: trop d'entrées refusées (^2)"},
    // A followed station where a sign-on from here cannot pass while its holder stays.
    {60404, "«\u00a0^1\u00a0» est entré à la station ^2 avec l'autorisation la plus haute\u00a0: il n'est pas possible "
            "d'y entrer à partir de ce poste tant qu'il y reste."},
    {60405, "«\u00a0^1\u00a0» est entré à la station ^2 avec une autorisation égale ou supérieure à celle de «\u00a0^3\u00a0», "
            "dont l'entrée y a été refusée\u00a0: il n'est pas possible d'y entrer maintenant sous ce nom."},
    {60406, "Refus d'entrée de «\u00a0^1\u00a0» à partir de ^2\u00a0: «\u00a0^3\u00a0» est entré avec une autorisation égale "
            "ou supérieure"},
    {60407, "^1 : Entrée de ^2 refusée\u00a0: ^3 y est entré avec une autorisation égale ou supérieure"},
    {60408, "^1 : ^2 a été forcé de sortir\u00a0: quelqu'un avec une autorisation supérieure y est entré à partir d'un autre "
            "ordinateur"},
    {60409, "^1 : ^2 a été forcé de sortir\u00a0: quelqu'un y est entré sur l'ordinateur même de ^1"},
    {60412, "^1 : Entrée de ^2 refusée\u00a0: le nom d'usager ou le mot de passe n'y est pas valide"},
    {60413, "^1 : Entrée de ^2 refusée\u00a0: la station n'accepte pas d'entrées à distance"},
    // The state of an alarm acknowledged before a follower's link came up.
    {60410, "^1 (acquittée)"},
    // The first password box of a console that follows stations.
    {60411, "Ce poste n'a pas encore de mot de passe d'administrateur\u00a0: personne ne peut y entrer, ni y créer les "
            "comptes des usagers. Les stations suivies n'en dépendent pas\u00a0: on y entre et on y acquitte les alarmes "
            "avec leurs propres comptes. Donnez-lui un mot de passe d'au moins cinq caractères\u00a0; il entre ensuite sous "
            "le nom «\u00a0Administrateur du système\u00a0»."},
    // This console's own sign-on at a followed station: who, the station, its computer and
    // why it ended.
    {60430, "^1 : ^2 entré à partir de ce poste (ordinateur ^3)"},
    {60431, "^1 : ^2 sorti à partir de ce poste (ordinateur ^3)"},
    {60432, "^1 : ^2 a été sorti automatiquement\u00a0: son poste à l'ordinateur ^3 s'est terminé"},
    {60433, "^1 : ^2 a été sorti par l'ordinateur ^3"},
    {60434, "^1 : ^2 est sorti avec la fin du branchement à l'ordinateur ^3"},
    // A follower's station that does not load from one of its computers, and why.
    {60450, "^1 : L'ordinateur ^2 envoie l'image de la station trop lentement (moins de ^3\u00a0Kio en ^4\u00a0s)\u00a0; "
            "branchement abandonné, les essais continuent"},
    {60451, "^1 : L'ordinateur ^2 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: ce qu'il a "
            "envoyé pendant le chargement n'est pas une station valide\u00a0; ^3"},
    {60452, "^1 : L'ordinateur ^2 est écarté tant qu'un autre ordinateur de la station peut la servir, l'image qu'il a "
            "envoyée étant refusée\u00a0; ^3"},
    {60453, "^1 : L'ordinateur ^2 demande une identification pour le branchement\u00a0; la console attend qu'un usager "
            "l'entre ici"},
    {60454, "^1 : Identification à l'ordinateur ^2 abandonnée ici\u00a0; cet ordinateur est écarté jusqu'au prochain "
            "branchement de la station\u00a0; ^3"},
    {60455, "^1 : Identification à l'ordinateur ^2 abandonnée par ^4\u00a0; cet ordinateur est écarté jusqu'au prochain "
            "branchement de la station\u00a0; ^3"},
    {60456, "les autres ordinateurs de la station sont essayés"},
    {60457, "aucun autre ordinateur de la station ne reste à essayer\u00a0: elle n'est plus suivie ici jusqu'à une "
            "demande de branchement"},
    {60458, "Une erreur s'est produite en chargeant la station ^1 des ordinateurs ^2."},
    // The values of registers read from another computer by address, blind and back.
    {60459, "Défaut de communications avec l'ordinateur ^1\u00a0: valeurs de ^2"},
    {60460, "Rétablissement des communications avec l'ordinateur ^1\u00a0: valeurs de ^2"},
    {60461, "^1 (registre ^2)"},
    {60462, "^1 et ^2 autres"},
    // Their return after links that came and broke before it held.
    {60470, "^1\u00a0; entre-temps, le branchement s'est rétabli puis rompu une fois"},
    {60471, "^1\u00a0; entre-temps, le branchement s'est rétabli puis rompu ^2 fois"},
    // A follower's station image that lasts, and the computer set aside for it tried again.
    {60480, "^1 : L'image de la station arrive de l'ordinateur ^2 depuis plus de ^3 (^4 reçus)\u00a0; le chargement "
            "continue"},
    {60481, "^1 : L'ordinateur ^2 est écarté tant qu'un autre ordinateur de la station peut la servir\u00a0: l'image de "
            "la station n'est pas venue en ^3 (^4 reçus)\u00a0; ^5"},
    {60482, "^1 : L'image de la station n'est pas venue de l'ordinateur ^2 en ^3 (^4 reçus), mais aucun autre "
            "ordinateur de la station ne peut la servir\u00a0: le chargement continue"},
    {60483, "^1 : Les autres ordinateurs de la station ont échoué\u00a0: l'ordinateur ^2, écarté, est essayé de "
            "nouveau"},
    // A followed station's boxes not shown while one of their kind was up.
    {60850, "^1 : Un message de la station n'a pas été affiché, un autre du même genre étant déjà à l'écran\u00a0: "
            "«\u00a0^3\u00a0»"},
    {60851, "^1 : ^2 messages de la station n'ont pas été affichés, un autre du même genre étant déjà à l'écran\u00a0; "
            "le premier\u00a0: «\u00a0^3\u00a0»"},
    // A followed station's image refused again and again at its bound, by the computer that sent it.
    {60852, "^1 (et ^2 fois de plus en ^3, sans ligne au journal)"},
    // A setting with a safe side refused: the side that keeps the console shut holds.
    {60550, "Le réglage ^1 vaut ^2, hors de ses bornes (^3 à ^4)\u00a0: la valeur ^5, la plus sûre, est utilisée à la place."},
    {60551, "Le réglage ^1 vaut «\u00a0^2\u00a0», qui n'est pas un nombre (il en faut un de ^3 à ^4)\u00a0: la valeur ^5, la "
            "plus sûre, est utilisée à la place."},
    // A switch refused: any number is one, 0 off and every other on.
    {60552, "Le réglage ^1 vaut «\u00a0^2\u00a0», qui n'est pas un nombre (0 pour non, tout autre pour oui)\u00a0: la valeur "
            "^3 est utilisée à la place."},
    {60553, "Le réglage ^1 vaut «\u00a0^2\u00a0», qui n'est pas un nombre (0 pour non, tout autre pour oui)\u00a0: la valeur "
            "^3, la plus sûre, est utilisée à la place."},
    // A setting the store could not read (its folder unreadable): a switch's safe side holds.
    {60650, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: la valeur ^3 est utilisée à la place."},
    {60651, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: la valeur ^3, la plus sûre, est utilisée à la place."},
    // A privilege level: any number is one (above 4, nobody); one that could not be read closes
    // its action.
    {60660, "Le réglage ^1 vaut «\u00a0^2\u00a0», qui n'est pas un niveau (un nombre\u00a0: 1 Aucune, 2 Opérateur, "
            "3 Surveillant, 4 Administrateur, au-delà personne)\u00a0: la valeur ^3 est utilisée à la place."},
    {60661, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: la valeur ^3, la plus sûre, est utilisée à la place\u00a0; "
            "l'action n'est permise à personne tant qu'un administrateur ne la rouvre pas («\u00a0Options/Sécurité/"
            "Privilèges...\u00a0»)."},
    {60662, "Personne (niveau ^1)"},
    // A command whose level no user has.
    {60663, "^1 n'est permis à personne ici\u00a0: il demande le niveau ^2, au-delà de celui d'un administrateur (4). "
            "Un administrateur peut le rouvrir dans «\u00a0Options/Sécurité/Privilèges...\u00a0»."},
    {60664, "^1 n'est permis à personne à la station ^2\u00a0: elle y demande un niveau au-delà de celui d'un "
            "administrateur (4)."},
    // The settings store that the start-up cannot read: its wait, and the console without it.
    {60670, "Les réglages de ^1 ne peuvent pas être lus (^2)\u00a0: la console attend qu'ils le soient, au plus ^3 s, "
            "avant de démarrer."},
    {60671, "Les réglages ont pu être lus après ^1 s d'attente (^2)."},
    {60672, "Les réglages de ^1 n'ont pas pu être lus (^2)\u00a0: la console fonctionne sans eux jusqu'à son "
            "prochain démarrage, chacun à sa valeur la plus sûre\u00a0: aucun branchement d'un autre ordinateur "
            "accepté, aucune action permise, écoute sur l'adresse de bouclage seulement, journal à côté des "
            "réglages."},
    {60673, "Réglages illisibles au démarrage (^1)\u00a0: la console fonctionne avec les plus sûrs jusqu'à son "
            "redémarrage"},
    {60674, "Réglages lisibles de nouveau\u00a0: redémarrez la console pour qu'elle les reprenne"},
    {60675, "Les réglages sont lisibles de nouveau\u00a0; la console ne les reprendra qu'à son prochain démarrage."},
    {60676, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: la console n'écoute que sur l'adresse de bouclage ^3, que "
            "seul cet ordinateur atteint."},
    {60677, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: le journal est écrit dans ^3 en attendant, sans que ce "
            "fichier soit retenu."},
    {60678, "Le réglage ^1 n'a pas pu être lu (^2), et le journal ne s'ouvre pas dans ^3\u00a0: la console fonctionne "
            "sans journal."},
    {60679, "un autre programme les tient"},
    {60680, "Le réglage ^1 n'a pas pu être lu (^2)\u00a0: aucune des stations à distance qu'il retient n'est suivie "
            "jusqu'au prochain démarrage de la console."},
    // A thread the system refused, and what the console goes without (the ^1 of 60500).
    {60500, "Le système refuse un nouveau fil d'exécution\u00a0: ^1."},
    {60501, "la station ouverte ne traite ni les réponses de ses appareils ni les commandes\u00a0; fermez-la, puis "
            "ouvrez-la de nouveau"},
    {60502, "les programmes SCL à intervalle (INTERVAL) et les sondes PING ne sont pas lancés tant que la station reste "
            "ouverte"},
    {60503, "un branchement avec un autre ordinateur est fermé, comme les suivants tant que le système refuse"},
    {60504, "le port ^1 n'est pas interrogé tant que la station reste ouverte"},
    {60505, "le port de bus série ^1 n'est pas ouvert"},
    {60506, "la sonde PING de ^1 n'est pas faite, ni les suivantes tant que le système refuse"},
    {60507, "les registres à délai prennent leur nouvel état sans attendre leur délai"},
    {60508, "les programmes SCL à heure fixe (SCHEDULE) ne sont pas lancés tant que la station reste ouverte"},
    {60509, "le rapport d'une erreur de programme SCL n'est pas montré\u00a0; le journal la donne"},
    {60510, "la console n'accepte aucun branchement d'un autre ordinateur tant que la station reste ouverte"},
    {60511, "le branchement de l'ordinateur ^1 est refusé, comme les suivants tant que le système refuse"},
    {60512, "les programmes que l'ordinateur ^1 demande ne sont pas lancés"},
    {60513, "la station ^1 n'est pas suivie"},
    {60514, "les valeurs de la station ^1 (SOURCE NETWORK2) ne sont pas reçues"},
    {60515, "le branchement à la station ^1 est rompu\u00a0; il est repris au prochain essai"},
    {60516, "la télécommande «\u00a0^1\u00a0» n'est pas exécutée"},
    {60517, "la console ne répond pas aux autres consoles qui cherchent les ordinateurs du réseau"},
    {60519, "les programmes SCL ne sont pas priés de finir d'eux-mêmes avant la fermeture de la station"},
    {60520, "le terminal du port ^1 ne s'ouvre pas"},
    // Programs that wait for a thread, within the station's bound or after the system refused one.
    {60521, "Le système refuse un nouveau fil d'exécution\u00a0: le programme SCL «\u00a0^1\u00a0» attend qu'un autre "
            "programme finisse."},
    {60522, "Le programme SCL «\u00a0^1\u00a0» attend un fil d'exécution\u00a0: les programmes et les ports de la station "
            "en ont déjà ^2, autant que permet le réglage Settings\\StationThreads."},
    {60523, "D'autres programmes SCL attendent aussi un fil d'exécution\u00a0: ^1 en plus de ceux-là\u00a0; ils ne sont "
            "plus nommés jusqu'à ce qu'aucun n'attende plus."},
    {60524, "Plus aucun programme SCL n'attend de fil d'exécution\u00a0: ^1 ont attendu."},
    {60525, "Le port ^1 n'est pas interrogé\u00a0: les programmes et les ports de la station ont déjà les ^2 fils "
            "d'exécution que permet le réglage Settings\\StationThreads."},
    {60526, "ce qu'un autre ordinateur doit à l'ouverture d'un branchement n'a plus de délai\u00a0: il peut le garder "
            "sans rien dire"},
    {60527, "Ctrl+C, SIGTERM et SIGHUP arrêtent la console sur-le-champ, sans fermer la station ni le journal"},
    {60540, "l'imprimante du journal n'imprime rien"},
    {60541, "chaque entrée du journal est écrite par le fil qui la donne\u00a0: un disque qui ne répond plus arrête ce "
            "fil"},
    // What a request of the command socket came to, when no station file is refused.
    {60528, "Fichier de station ^1 non ouvert\u00a0: la station ^2 reste ouverte, comme l'opérateur l'a voulu"},
    {60529, "Commande du socket de commandes refusée\u00a0: «\u00a0^1\u00a0» n'est ni [open(\"…\")] ni [test(\"…\")]"},
    // The mask naming who set it; the last two follow the station file's own texts.
    {60530, "^1 masqué par ^2"},
    {60531, "^1 démasqué par ^2"},
    {60532, "^1 (masquage par ^2)"},
    {60533, "^1 (démasquage par ^2)"},
    {60534, "Ports de la station non interrogés en plus de ceux-là, faute de fil d'exécution\u00a0: ^1."},
    {60535, "Le port ^1 n'est pas interrogé\u00a0: les programmes et les ports de la station ont déjà ^2 des ^3 fils "
            "d'exécution que permet le réglage Settings\\StationThreads, et le reste est gardé pour les programmes SCL."},
    // Programs that wait for a thread while each kind keeps places of its own, and those that
    // find too many of their kind waiting already (^3 of 60721, ^1 of 60722: 60723 to 60726).
    {60720, "Le programme SCL «\u00a0^1\u00a0» attend un fil d'exécution\u00a0: les programmes et les ports de la station "
            "en ont déjà ^2 des ^3 que permet le réglage Settings\\StationThreads, et le reste est gardé pour les "
            "programmes d'autres sortes."},
    {60721, "Le programme SCL «\u00a0^1\u00a0» n'est pas lancé\u00a0: ^2 programmes SCL ^3 attendent déjà un fil "
            "d'exécution, autant que la console en laisse attendre\u00a0; les suivants de cette sorte ne sont pas lancés "
            "non plus tant qu'il en reste à attendre."},
    {60722, "Les programmes SCL ^1 ont de nouveau la place d'attendre un fil d'exécution\u00a0: ^2 n'ont pas été lancés "
            "faute de place."},
    {60723, "lancés par d'autres programmes"},
    {60724, "d'événement de registre ou d'appareil"},
    {60725, "demandés par un autre ordinateur ou par le bus série"},
    {60726, "des commandes de l'opérateur"},
    // Refusals of one use past the ten it names (^1 of 60728: one of 60501 to 60527).
    {60728, "Le système refuse un nouveau fil d'exécution\u00a0: ^1\u00a0; les refus suivants du même genre ne sont plus "
            "nommés jusqu'à ce qu'il en donne un de nouveau."},
    {60729, "Le système donne de nouveau des fils d'exécution\u00a0: ^1 refus de plus n'ont pas été nommés."},
    {60727, "Le programme SCL «\u00a0^1\u00a0» attend encore le fil d'exécution de son dernier lancement\u00a0: son "
            "intervalle ne le relance pas tant qu'il n'a pas tourné."},
    // The command socket: a connection refused before its line was read, the line before the
    // outcome of a command that waits for the operator, a command left when the console ends.
    {60560, "Commande du socket de commandes refusée\u00a0: ^1 connexions y sont déjà ouvertes, autant qu'il en "
            "sert à la fois"},
    {60561, "Commande du socket de commandes refusée\u00a0: sa ligne dépasse ^1 octets"},
    {60562, "Commande du socket de commandes refusée\u00a0: sa ligne n'était pas entière ^1 secondes après la "
            "connexion"},
    {60563, "Commandes du socket de commandes refusées sans être inscrites une à une au journal\u00a0: ^1"},
    {60564, "Attente de l'opérateur\u00a0: la console attend la réponse à sa question avant de poursuivre cette "
            "commande"},
    {60565, "Commande du socket de commandes non exécutée\u00a0: la console s'arrête («\u00a0^1\u00a0»)"},
    // The lines a link server's peers cause, past their pace or their budget.
    {60800, "Refus et coupures de branchements non écrits au journal\u00a0: ^1 (au-delà de ^2 lignes de ce genre en ^3)"},
    {60801, "Ordinateur ^1\u00a0: ^2 lignes de ses demandes non écrites au journal\u00a0; il en fait plus que ce poste n'en "
            "écrit pour un ordinateur (^3\u00a0Kio par heure, ^4\u00a0Kio d'un coup)"},
    {60802, "Autres ordinateurs\u00a0: ^1 lignes de leurs demandes non écrites au journal\u00a0; ils en font plus que ce "
            "poste n'en écrit pour un ordinateur (^2\u00a0Kio par heure, ^3\u00a0Kio d'un coup)"},
    {60803, "Branchement de l'ordinateur ^1 terminé par une faute interne\u00a0: ^2"},
};

// A second text under a number already taken would be dropped without a word, and the first
// shown where the second was meant.
constexpr bool idsAreDistinct()
{
    // The division counts rows because entries is a true array here, not a pointer. Where an int
    // takes 4 bytes and a pointer 8, a row is 16 bytes with its padding, so three rows would give
    // 48 / 16 = 3. New rows are therefore counted with no number to update by hand. The count is
    // at least one, since the array takes its size from its initializer and an array of no
    // elements is not allowed.
    constexpr size_t count = sizeof(entries) / sizeof(entries[0]);
    // Compares each row with the rows after it, so a pair is looked at once and a row is never
    // compared with itself. With rows numbered 101, 102, 104 and 102, the pass for i = 1 reaches j
    // = 3, finds 102 twice and gives false. For the last row j starts at count and the inner loop
    // does not run. The work is n(n - 1) / 2 comparisons, 6 for four rows and 4950 for a hundred,
    // all done by the compiler. It needs no sorted rows, which matters because the table groups
    // some texts by subject instead of by number.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (entries[i].id == entries[j].id)
                return false;
    // Reached only when no pair matched. Only the numbers were compared: two rows may carry the
    // same text under different numbers, as 41126 and 59054 both do with "OK", and each remains a
    // text of its own.
    return true;
}
// Makes a repeated number stop the build, so the check costs nothing when the program runs. The
// message does not say which number is repeated; search the array for the number of the row just
// added, including the groups that stand outside the number order. The check relies on entries and
// idsAreDistinct both being constexpr. Compilers limit the number of steps in a constant
// evaluation, and this one grows with the square of the row count, so a much longer table could
// meet that limit before it meets a repeated number.
static_assert(idsAreDistinct(), "two texts share a number");

// Gives the one map that all lookups share, building it on the first call. It returns a reference,
// and that matters twice: stringTableText calls it more than once and compares iterators, which
// must belong to the same map, and it hands out pointers to strings that must outlive the call.
// Returning the map by value would break both. The map is const once built, so no caller can add,
// change or remove a text.
const std::unordered_map<int, std::string>& table()
{
    // A local static is initialized when control first passes here, not at program start, so a
    // lookup made while another file's globals are being constructed still finds a complete map.
    // If several threads arrive first together, one builds the map and the others wait for it. If
    // the building throws, for example because memory runs out, the exception reaches the caller
    // of stringTableText, the map counts as not built, and the next call starts again from the
    // beginning.
    static const std::unordered_map<int, std::string> converted = [] {
        // The lambda lets the map be filled in a loop and still end up const: t can be changed
        // only in here, before anyone else can see it. Nothing called from this body may look up a
        // text through stringTableText, because entering the initialization of converted again
        // from within itself is undefined behaviour.
        std::unordered_map<int, std::string> t;
        // Converts every row at once, so the cost falls on the first lookup and later ones only
        // search. The converted text has one byte per character in code page 1252: "Prêt" under
        // 57345 takes 5 bytes in UTF-8, with C3 AA for the ê, and 4 afterwards, with EA. A new
        // text should therefore keep to characters that this code page has. Code that measures or
        // cuts a returned text works on these converted bytes, not on those of the array. Since
        // the numbers are known to be distinct, emplace inserts on every pass and its result can
        // be ignored.
        for (const entry& e : entries)
            t.emplace(e.id, utf8ToCp1252(e.text));
        // The local map is moved out or built directly in place, so the converted strings are not
        // copied a second time. No pointer into the map has been given out yet, so it does not
        // matter where its contents lie until this point.
        return t;
    }();
    // From here on the map is neither changed nor rehashed, so addresses inside it stay the same
    // until the program destroys its static objects at exit. Threads can read it at the same time
    // without a lock because none of them writes to it. Adding a way to change texts while the
    // program runs would end both properties: it would need locking, and pointers already handed
    // out could be left pointing at freed text.
    return converted;
}
}

// Looks the number up and returns the converted text, or null for a number that no row has, such
// as 0 or a negative one. Null means "no such text" and is distinct from an empty text, so a
// caller that computes its number must test the result before using it as a string. The pointer
// belongs to the table: it must not be freed, and it can be kept for as long as the table lives.
// An object constructed before the first lookup is destroyed after the table, so its destructor
// should not use a text obtained here.
const char* stringTableText(int id)
{
    // find leaves the map as it is when the number is absent. The indexing operator would insert
    // an empty text for an unknown number and does not compile on a const map, while at() would
    // throw instead of letting the next line answer with null. The iterator stays valid across the
    // next call to table() because that call returns the same map and does not alter it.
    auto it = table().find(id);
    // The end test has to come before the text is read, since the end iterator points at no row.
    // For 101 the iterator stands on the row holding "Date" and the result points at that string's
    // own characters. For 103, which has no row, it equals end() and the result is null. c_str()
    // gives a null-terminated view of the stored string without allocating, so asking twice for
    // the same number gives the same address.
    return it == table().end() ? nullptr : it->second.c_str();
}
