#include "ui/qt/qtext.h"

#include <QCollator>

#include "platform/textcodec.h"

QString toQString(const gstr& text)
{
    return QString::fromStdString(cp1252ToUtf8(std::string_view(text.c_str(), static_cast<size_t>(text.length))));
}

QString toQString(const char* cp1252) { return cp1252 ? QString::fromStdString(cp1252ToUtf8(cp1252)) : QString(); }

gstr fromQString(const QString& text)
{
    if (text.isNull())
        return gstr();
    std::string bytes = utf8ToCp1252(text.toStdString());
    return gstr(bytes.data(), static_cast<int32_t>(bytes.size()));
}

QString withoutMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.append(text[i]);
    }
    return out;
}

int compareShown(const QString& a, const QString& b)
{
    // One collator a thread: a collator prepares itself on its first comparison. The user's
    // collation is the default locale's, which is the system's (LC_COLLATE beside LANG) unless
    // the program chose another.
    struct userCollator {
        QLocale locale;
        QCollator collator;
    };
    thread_local userCollator user{QLocale::c(), QCollator(QLocale::c())};
    const QLocale wanted = QLocale().collation();
    if (wanted != user.locale) {
        user.locale = wanted;
        user.collator = QCollator(wanted);
        user.collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    // Folded first: a collation without case options (no ICU) still ignores the case.
    const int order = user.collator.compare(a.toCaseFolded(), b.toCaseFolded());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compareShownBytes(std::string_view a, std::string_view b)
{
    return compareShown(QString::fromStdString(cp1252ToUtf8(a)), QString::fromStdString(cp1252ToUtf8(b)));
}
