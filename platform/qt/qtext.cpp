/*
 * Converts between the program's Windows-1252 strings and Qt's UTF-16, by way of UTF-8 in both
 * directions.
 */
#include "platform/qt/qtext.h"

#include "platform/textcodec.h"

QString toQString(const gstr& text)
{
    return QString::fromStdString(cp1252ToUtf8(std::string_view(text.c_str(), static_cast<size_t>(text.length))));
}

QString toQString(const char* cp1252)
{
    return cp1252 ? QString::fromStdString(cp1252ToUtf8(cp1252)) : QString();
}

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
    // An ampersand gives way to the character after it, and a last one is dropped: "a&&b&" becomes
    // "a&b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        else if (text[i] == u'&')
            continue;
        out.append(text[i]);
    }
    return out;
}
