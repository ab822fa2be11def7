/*
 * Translates errno values into fixed French phrases with a single switch. The first function
 * builds the UTF-8 text and the second recodes that same result, so a phrase added to the switch
 * reaches both. The number comes in as an argument and errno itself is not read, so a caller must
 * save it before making other calls.
 */
#include "platform/errortext.h"

#include <cerrno>

#include "platform/textcodec.h"

std::string systemErrorText(int error)
{
    // On Linux EWOULDBLOCK has the same value as EAGAIN, and EOPNOTSUPP the same as ENOTSUP: those
    // names are already covered, and a case of their own would not compile.
    switch (error) {
    case 0: return "aucune erreur";
    case EPERM: return "opération non permise";
    case ENOENT: return "fichier ou dossier introuvable";
    case EIO: return "erreur d'entrée-sortie";
    case ENXIO: return "appareil absent";
    case E2BIG: return "liste d'arguments trop longue";
    case ENOEXEC: return "format de programme inconnu";
    case EBADF: return "descripteur de fichier invalide";
    case EAGAIN: return "ressource momentanément indisponible";
    case ENOMEM: return "mémoire insuffisante";
    case EACCES: return "permission refusée";
    case EBUSY: return "appareil ou ressource occupé";
    case EEXIST: return "le fichier existe déjà";
    case ENODEV: return "appareil inconnu";
    case ENOTDIR: return "ce n'est pas un dossier";
    case EISDIR: return "c'est un dossier";
    case EINVAL: return "argument invalide";
    case ENFILE: return "trop de fichiers ouverts dans le système";
    case EMFILE: return "trop de fichiers ouverts";
    case ENOTTY: return "ce n'est pas un terminal";
    case ETXTBSY: return "fichier programme occupé";
    case EFBIG: return "fichier trop gros";
    case ENOSPC: return "plus de place sur le disque";
    case ESPIPE: return "déplacement impossible";
    case EROFS: return "système de fichiers en lecture seule";
    case EMLINK: return "trop de liens";
    case EPIPE: return "tube rompu";
    case ENAMETOOLONG: return "nom de fichier trop long";
    case ENOTEMPTY: return "dossier non vide";
    case ELOOP: return "trop de niveaux de liens symboliques";
    case EDQUOT: return "quota de disque dépassé";
    case ETIMEDOUT: return "délai d'attente dépassé";
    case ECONNREFUSED: return "connexion refusée";
    case ECONNRESET: return "connexion réinitialisée par l'autre ordinateur";
    case EHOSTUNREACH: return "ordinateur inaccessible";
    case ENETUNREACH: return "réseau inaccessible";
    case EADDRINUSE: return "adresse déjà utilisée";
    case EADDRNOTAVAIL: return "adresse non disponible sur cet ordinateur";
    case ENOTSUP: return "opération non prise en charge";
    // Keeps the number visible when there is no phrase for it: EINTR, which is 4 on Linux, gives
    // "erreur système 4".
    default: return "erreur système " + std::to_string(error);
    }
}

std::string systemErrorTextCp1252(int error) { return utf8ToCp1252(systemErrorText(error)); }
