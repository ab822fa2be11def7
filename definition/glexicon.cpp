/*
 * Turns words of a station file into keyword tokens, for whole lines and for single items of a
 * value. Keywords enter themselves in a word table when constructed, and every reader here goes
 * through the same lookup. A token is stored only when the word was found.
 */
#include "definition/glexicon.h"

#include "base/gfile.h"
#include "base/gstr.h"

gdefinitionKeyword::gdefinitionKeyword(const char* text, int32_t token, jhashWordTable& table) : gkeywordName(text), token(token)
{
    if (!table.enter(this))
        throw gtextException("keyword entered twice in gdefinitionKeyword::gdefinitionKeyword()");
}

int32_t findDefinitionKeyword(const gstr& word)
{
    if (word.isNull())
        return -1;
    const jhashKeyedObject* found = definitionKeywordTable().find(word);
    return found ? static_cast<const gdefinitionKeyword*>(found)->token : -1;
}

int32_t findDefinitionKeyword(const char* bytes, int32_t length)
{
    // The table reads the word by its length: a view of the bytes, never a copy.
    return findDefinitionKeyword(gstrView(bytes ? bytes : "", bytes ? length : 0));
}

int readDefinitionKeyword(gfile& file, int32_t& token, gstr& value)
{
    gstr word = file.readWord();
    // A null word is the end of the file, while an empty one is a blank line.
    if (word.isNull())
        return 1;
    if (word.isEmpty() || word.data[0] == '#') {
        file.skipUntil('\n', nullptr, true);
        return 2;
    }
    int32_t found = findDefinitionKeyword(word);
    if (found < 0)
        return 3;
    token = found;
    gstr line = file.readLine();
    // A keyword with nothing left to read after it gets an empty value instead of null.
    if (line.isNull())
        line = "";
    value = std::move(line);
    return 0;
}

int parseKeywordItem(const char* text, const char*& next, int32_t& token)
{
    gstr item;
    // The caller's next is passed straight in, so it may have moved even when the item is no
    // keyword and 0 is returned.
    int result = item.interpretItem(text, next);
    if (result == 0)
        return 0;
    int32_t found = findDefinitionKeyword(item);
    if (found < 0)
        return 0;
    token = found;
    return result;
}

int parseKeyword(const char* text, int32_t& token)
{
    const char* next = nullptr;
    // The position is dropped; a result of 2 still tells the caller that a comma followed.
    return parseKeywordItem(text, next, token);
}
