#include "resources/stringtable.h"

#include <string>
#include <unordered_map>

#include "platform/textcodec.h"

namespace {
struct entry {
    int id;
    const char* text; // UTF-8
};

// Add texts here, in number order, as the system comes to use them.
const entry entries[] = {
    {33000, "calibré"},
    {33001, "brut"},
    {41139, "Fichiers de station|*.stn;*.morvik-station|Tous|*.*||"},
    {41140, "Fichiers de journal|*.log|Tous|*.*||"},
    {41141, "Collections d'images|*.uil;*.morvik-images|Tous|*.*||"},
    {41142, "Applications|*.exe|Tous|*.*||"},
    {41143, "Fichiers de texte|*.txt|All Files|*.*||"},
    {57655, "Choisir le fichier de journal"},
    {57729, "Le fichier %1 n'a pas pu été ouvert."},
    {57730, "Le fichier %1 n'a pas pu été trouvé."},
    {57731, "Le nom %1 n'est pas un nom de fichier valide."},
    {57732, "Le fichier %1 n'a pas pu été ouvert. Il y a déjà trop de fichiers ouverts."},
    {57733, "Vous n'avez pas permission d'ouvrir le fichier %1."},
    {57734, "Il y a eu une erreur de matériel en essayant d'ouvrir le fichier %1."},
    {57752, "Le fichier %1 est utilisé par un autre programme."},
    {58216, "Aucun fichier de journal n'a été spécifié pour M.O.R.V.I.K. Il faut que vous choisissez un fichier de "
            "journal, ou en créez un nouveau, avant que M.O.R.V.I.K. peu procéder. Le fichier que vous choisissez va "
            "être utilisé automatiquement à l'avenir. Vous pouvez changer de fichier de journal plus tard dans le "
            "dialogue de préférences."},
    {59020, "Fichier de station ^1 ouvert"},
    {59021, "Opérations terminées, station fermée"},
    {59046, "Le fichier de journal est presque plein."},
    {59049, "Impossible d'ourir ^1 comme port série pour le journal."},
    {59051, "La connexion à station ^1 est en défault."},
    {59063, "(Pas de réponse requise)"},
    {59067, "^1 - ^2"},
    {59068, "^1 - ^2 : ^3"},
    {59069, "Opération interrompue sur ^1"},
    {59070, "Opération reprise sur ^1"},
    {59091, "Charactères superflues dans la mémoire tampon"},
    {59270, "Le fichier de paramètres ^1 est endommagé (^2) ; il est conservé sous le nom ^3 et les valeurs par défaut s'appliquent."},
    {59271, "Le fichier de paramètres ^1 est endommagé (^2) ; il n'a pas pu être mis de côté : les valeurs par défaut s'appliquent et aucun paramètre n'est enregistré tant qu'il reste en place."},
    {59272, "ligne ^1 : ^2"},
    {59290, "^1 ouvert"},
    {59291, "^1 fermé"},
    {59292, "^1 n'as pas pu être ouvert sur ^2"},
    {59293, "Message inconnu reçu"},
    {59294, "Le port ^1 est en défaut ; il est rouvert"},
};

const std::unordered_map<int, std::string>& table()
{
    static const std::unordered_map<int, std::string> converted = [] {
        std::unordered_map<int, std::string> t;
        for (const entry& e : entries)
            t.emplace(e.id, utf8ToCp1252(e.text));
        return t;
    }();
    return converted;
}
}

const char* stringTableText(int id)
{
    auto it = table().find(id);
    return it == table().end() ? nullptr : it->second.c_str();
}
