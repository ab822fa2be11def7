#pragma once
// The system's own string: a counted, NUL-terminated byte buffer (Windows-1252 bytes).
// The null string (no buffer) and the empty string (a buffer with only the NUL) are kept
// apart by copies, parsing and the stream form; comparison does not see the difference.
//
// Appending grows the buffer geometrically (building a string by appends is linear). A string
// holds at most maxLength bytes: an append or a length beyond it throws gtextException and
// leaves the string as it was. Bytes the string does not own are read through a gstrView.
#include <cstdint>
#include <cstddef>

class gbyteStream;
class gstrView;
enum class gchecksumKind : int32_t;

// What a reader of the stream form does with a header that no peer writes: a reader of a peer's
// message throws (fsocketError::badData) and ends the session; one that can go on returns false.
enum class gbadData : bool { returnsFalse, throws };

class gstr {
public:
    char* data = nullptr;
    int32_t length = 0;

    // The most bytes a string holds (its length and terminating NUL fit 32 bits).
    static constexpr int32_t maxLength = 2147483646;

    static const gstr nullString;
    static const gstr emptyString;

    gstr() = default;
    gstr(const char* text);
    gstr(const char* bytes, int32_t count);
    gstr(const gstr& other);
    gstr(gstr&& other) noexcept;
    ~gstr();

    gstr& operator=(const char* text);
    gstr& operator=(const gstr& other);
    gstr& operator=(gstr&& other) noexcept;

    bool isNull() const { return data == nullptr; }
    // The bytes of the buffer the string owns, its spare room and NUL included; 0 for none and
    // for bytes it borrows.
    int64_t bufferBytes() const { return ownsBuffer() ? int64_t{capacity} + 1 : 0; }
    bool isEmpty() const { return length == 0; }
    const char* c_str() const { return data ? data : ""; }
    unsigned char at(int32_t i) const { return static_cast<unsigned char>(data[i]); }

    gstr& assign(const char* bytes, int32_t count);
    gstr& clear();
    // The bytes up to n are kept, the new ones are undefined; the NUL follows at n.
    void setLength(int32_t n);
    // Room for n bytes without another allocation (a null string becomes empty).
    void reserve(int32_t n);
    void append(const char* bytes, int32_t count);
    void append(const gstr& s)
    {
        if (s.length > 0)
            append(s.data, s.length);
    }
    void append(const char* text);
    void appendCharacter(char c);
    // Takes the other string's bytes (a move): the other string is left null.
    void adopt(gstr& other);
    // Takes the other string as it is, its buffer or the bytes it shows (which must then
    // outlive this string, as they had to outlive the other: a text kept in an arena); the
    // other string is left null. A move copies shown bytes instead.
    void takeOver(gstr& other);
    // Shows bytes this string does not own, as a view does: they stay, a NUL after them, as
    // long as the string shows them; any change copies them into a buffer of its own first.
    void borrow(const char* bytes, int32_t count);
    // Forgets the bytes without freeing them: the string is left null.
    void detach();
    gstr moveTo();
    void loadString(int id);
    // A new string with the string table's text of that number (empty when it has none).
    static gstr loaded(int id);

    // "^1".."^9" and "^0" replaced by the arguments; a null argument appends nothing.
    void appendFormat(const gstr& pattern, const gstr& a1 = nullString, const gstr& a2 = nullString, const gstr& a3 = nullString,
                      const gstr& a4 = nullString, const gstr& a5 = nullString, const gstr& a6 = nullString,
                      const gstr& a7 = nullString, const gstr& a8 = nullString, const gstr& a9 = nullString,
                      const gstr& a0 = nullString);
    void appendFormatNumber(const gstr& pattern, int32_t n, const gstr& a2 = nullString, const gstr& a3 = nullString,
                            const gstr& a4 = nullString, const gstr& a5 = nullString, const gstr& a6 = nullString,
                            const gstr& a7 = nullString, const gstr& a8 = nullString, const gstr& a9 = nullString,
                            const gstr& a0 = nullString);
    int substitutePercent(const gstr& pattern, const gstr& s);
    void appendInteger(int32_t n);
    void appendUnsigned(uint32_t n);
    void appendHexByte(unsigned n);
    void replaceCharacter(char c, const gstr& s);
    void trim();
    void toAscii();
    void appendEscaped(const gstr& src, bool quoted);
    void appendEscapedCharacter(unsigned char c);
    void setQuoted(const char* bytes, int32_t count);
    void setToHexDump(const gstr& src);
    bool setFromHexDump(const gstr& src);

    // The text may be this string's own buffer; `next` then points into the freed old text.
    int interpretItem(const char* text, const char*& next, bool raw = false);
    bool interpret(const char* text, bool raw = false);
    static bool interpretBackslashEscapeSequence(const char*& cursor, unsigned char& out);

    int compare(const gstr& other) const;
    // The C library's order without regard to letter case (its case-blind comparison in the
    // "C" locale): ASCII letters as lower case, every byte unsigned, a text before the longer
    // texts it begins. The same on every machine, so it orders what is stored and sent (the
    // names of a string summary); lists an operator reads use collate.
    int compareNoCase(const gstr& other) const;
    // The order of names in the lists an operator reads: the user's collation, letter case
    // aside (platform/collation.h). A null string sorts as the empty one.
    int collate(const gstr& other) const;
    bool operator==(const gstr& other) const { return compare(other) == 0; }

    // Check values over the bytes; 0 for a kind that is none of gchecksumKind.
    uint32_t checksum(gchecksumKind kind, int variant, uint32_t initial, uint32_t finalXor) const;

    bool isPrintable() const;

    // Stream form: 0xFFFFFFFF for null, else length | ((length XOR 0x5555) << 16) and the bytes.
    // Both sides refuse 32768 bytes and more (fsocketError::badData when writing or when
    // reading with gbadData::throws), as every peer's reader does.
    static constexpr int32_t maxStreamLength = 32767;
    void writeTo(gbyteStream& stream) const;
    bool readFrom(gbyteStream& stream, gbadData bad);
    // The header of that form: the length that follows, -1 for a null string. False for a
    // header that no peer writes (fsocketError::badData with gbadData::throws).
    static bool readStreamLength(gbyteStream& stream, gbadData bad, int32_t& length);
    // readFrom for a text that is only looked at (a name to look up): one that fits the
    // caller's room is read there, and the string shows it while the room lasts.
    bool readFrom(gbyteStream& stream, gbadData bad, char* room, int32_t roomBytes);

private:
    friend class gstrView;
    // The bytes the buffer holds besides the NUL; borrowedBytes for a view's bytes, which the
    // string never frees or writes (and the shared empty text counts as borrowed).
    static constexpr int32_t borrowedBytes = -1;
    int32_t capacity = 0;

    bool ownsBuffer() const { return data && capacity >= 0; }
    void release();
    void grow(int64_t needed);
};

// Bytes that a string does not own (a constant text, a span of a buffer), read wherever a
// const gstr& is: never freed, never changed, even when an exception passes. The bytes must
// outlive the view; c_str() is terminated only when the bytes are followed by a NUL, so readers
// of a view of a span go by its length.
class gstrView {
public:
    gstrView(const char* bytes, int32_t count);
    explicit gstrView(const char* text);
    gstrView(const gstrView&) = delete;
    gstrView& operator=(const gstrView&) = delete;

    const gstr& str() const { return borrowed; }
    operator const gstr&() const { return borrowed; }

private:
    gstr borrowed;
};

// Item readers: 0 failure, 1 a valid item that ends the text, 2 a valid item followed by a comma.
int checkListEnd(const char* text);
int skipToNextItem(const char* text, const char*& next);

int parseInteger(const char* text, int32_t& out);
int parseIntegerItem(const char* text, const char*& next, int32_t& out);
int parseUnsigned(const char* text, uint32_t& out);
int parseUnsignedItem(const char* text, const char*& next, uint32_t& out);
int parseShort(const char* text, int16_t& out);
int parseShortItem(const char* text, const char*& next, int16_t& out);
int parseUnsignedShort(const char* text, uint16_t& out);
int parseUnsignedShortItem(const char* text, const char*& next, uint16_t& out);
int parseDouble(const char* text, double& out);
int parseDoubleItem(const char* text, const char*& next, double& out);
// The address's bytes in memory are the four numbers in text order.
int parseIpAddress(const char* text, uint32_t& out, bool check);
int parseIpAddressItem(const char* text, const char*& next, uint32_t& out, bool check);
// A word of the station-file lexicon (defined with the lexicon).
int parseKeyword(const char* text, int32_t& token);
int parseKeywordItem(const char* text, const char*& next, int32_t& token);
