#pragma once
// The program's string table: user texts by number, written in UTF-8 in the source and
// converted once to the system's code page (Windows-1252).

// The text with that number, or null when the table has none.
const char* stringTableText(int id);
