#pragma once
// The fixed "C" character classes over Windows-1252 bytes, whatever the process locale.

inline bool asciiIsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
inline bool asciiIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool asciiIsAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool asciiIsPrint(unsigned char c) { return c >= 32 && c < 127; }
inline unsigned char asciiToUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline unsigned char asciiToLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// The value of a hexadecimal digit of either case, -1 for any other byte.
inline int asciiHexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The hexadecimal digit of a value 0 to 15, upper case unless lower is asked for.
inline char asciiHexDigit(unsigned value, bool lower = false)
{
    return (lower ? "0123456789abcdef" : "0123456789ABCDEF")[value & 15];
}
