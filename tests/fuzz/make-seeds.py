#!/usr/bin/env python3
# Writes the seed inputs of every fuzz target into corpus/<target>/, in each target's input
# layout, from the cases of the readers' unit tests. Run again after changing a layout.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
seeds = {}


def add(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    seeds.setdefault(target, []).append(data)


def latin(text):
    return text.encode("latin-1")


# ---- settings files (first byte: hive) ----
for hive in (b"\x00", b"\x01"):
    root = b"HKEY_CURRENT_USER" if hive == b"\x01" else b"HKEY_LOCAL_MACHINE"
    add("registryFile", hive + b"M.O.R.V.I.K. Registry Version 1\n\n[" + root +
        b"\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings]\n"
        b"\"LogFileSize\"=dword:00000800\n\"LogFile\"=\"/home/op/journal.log\"\n"
        b"\"Salt\"=hex:0a,1b,2c\n@=\"the key's unnamed value\"\n")
add("registryFile", b"\x00\xEF\xBB\xBF; written by hand\r\nM.O.R.V.I.K. Registry Version 1\r\n\r\n"
    b"[hkey_local_machine\\Settings]   \r\n  \"LogFile\" = \"/var/log/caf\xc3\xa9.log\"\r\n"
    b"\"Latin1\"=\"caf\xE9\"\n\"Escapes\"=\"a\\tb\\x41\\n\"\n\"Count\"=dword:2A\n"
    b"\"Count\"=DWORD:0000002b\n\"Data\"=hex:01,02,\\\n   03 , 04\n\"Empty\"=hex:\n"
    b"\"Other\"=hex(7):61,00,00\n[HKEY_LOCAL_MACHINE\\Settings\\Sub]\n")
add("registryFile", b"\x02M.O.R.V.I.K. Registry Version 1\n\n[HKEY_LOCAL_MACHINE\\Settings]\n\"LogFile\"=\"/var/log/j.log\"\n"
    b"[HKEY_CURRENT_USER\\Software\\Remote Stations\\Nord]\n\"Port\"=dword:00000bb8\n")
header = b"M.O.R.V.I.K. Registry Version 1\n"
# A key one name deeper than the store holds.
too_deep = b"[HKEY_LOCAL_MACHINE" + b"".join(b"\\k%d" % i for i in range(65)) + b"]\n\"A\"=dword:1\n"
add("registryFile", b"\x02" + header + b"[HKEY_CURRENT_USER\\K]\n[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01\n[HKEY_OTHER\\K]\n")
for damaged in [b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n\"B\"=\"unterminated\n", b"\"A\"=dword:1\n",
                b"[HKEY_LOCAL_MACHINE\\K\n", b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:1,2\n",
                b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,\\\n", b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"bad \\q escape\"\n",
                b"[HKEY_LOCAL_MACHINE\\K\\\\L]\n", too_deep]:
    add("registryFile", b"\x00" + header + damaged)
for damaged in [b"M.O.R.V.I.K. Registry Version 2\n", b"\x00\x00\x00\x00", b"[HKEY_LOCAL_MACHINE\\K]\n", b""]:
    add("registryFile", b"\x00" + damaged)
# An export as the console writes it: whole, cut short, with a line taken out; and as an earlier
# version wrote it, without a count.
body = header + (b"\n[HKEY_LOCAL_MACHINE\\Settings]\n\"LogFile\"=\"/var/log/j.log\"\n\n"
                 b"[HKEY_CURRENT_USER\\Profile]\n\"Left\"=dword:00000007\n\n")
exported = ("; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne "
            "«\u00a0; fin de l'export\u00a0», qui compte ses clés et ses valeurs\n").encode() + body + (
    "; fin de l'export\u00a0: 2 clés et 2 valeurs\n").encode()
earlier = ("; Réglages de M.O.R.V.I.K. exportés par morvik --export-settings, jusqu'à la ligne "
           "«\u00a0; fin de l'export\u00a0»\n").encode() + body + b"; fin de l'export\n"
add("registryFile", b"\x02" + exported)
add("registryFile", b"\x02" + exported[:len(exported) // 2])
add("registryFile", b"\x02" + exported.replace(b"\"Left\"=dword:00000007\n", b""))
add("registryFile", b"\x02" + earlier)

# ---- the settings import: the whole text, as morvik --import-settings reads it ----
add("settingsImport", b"\xEF\xBB\xBF; written by hand\r\nM.O.R.V.I.K. Registry Version 1\r\n\r\n"
    b"[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Settings]\r\n"
    b"\"LogFileSize\"=dword:00000800\r\n\"LogFile\"=\"/var/log/caf\xc3\xa9.log\"\r\n@=\"unnamed\"\r\n"
    b"[HKEY_LOCAL_MACHINE\\SOFTWARE\\MORVIK Communications Inc.\\M.O.R.V.I.K.\\Register Data\\Nord.stn\\R1]\n"
    b"\"Name\"=\"Pompe 1\"\n\"Masked\"=dword:1\n\"Salt\"=hex:0a,1b,\\\n  2c\n\"Other\"=hex(7):61,00,00\n"
    b"[HKEY_CURRENT_USER\\Software\\Remote Stations\\Nord]\n\"Port\"=dword:00000bb8\n\"port\"=dword:2\n"
    b"M.O.R.V.I.K. Registry Version 1\n[hkey_current_user\\software\\REMOTE STATIONS\\Sud]\n\"Esc\"=\"a\\tb\\x41\\0\"\n")
add("settingsImport", b"M.O.R.V.I.K. Registry Version 1\n\n[HKEY_LOCAL_MACHINE]\n@=dword:1\n[HKEY_CURRENT_USER\\K]\n")
add("settingsImport", b"")
for damaged in [b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:1\n\"B\"=\"unterminated\n", b"[HKEY_OTHER\\K]\n",
                b"[HKEY_LOCAL_MACHINE\\K\\\\L]\n", b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=hex:01,\\\n", too_deep]:
    add("settingsImport", header + damaged)
add("settingsImport", b"[HKEY_LOCAL_MACHINE\\K]\n\"A\"=dword:00000001\n")
add("settingsImport", exported)
add("settingsImport", exported + exported[:120])
add("settingsImport", earlier + exported)
add("settingsImport", exported + b"\"After\"=dword:00000001\n")
add("settingsImport", header)

# ---- item readers (first byte: 0 items, 1 escapes, 2 hex dumps, 3 numbers) ----
for text in ["\"a,b\" , next", "plain text  ", "  12, 4", "-2147483648", "4294967295, 1", "65535",
             "-32768,", "2.5e-3", "192.168.0.1, x", "127.0.0.1", "\"\\x41\\t\\0\"", "YES, NO",
             "\"open", "\\", "MASK, 12"]:
    add("items", b"\x00" + latin(text))
for text in [b"a\"b\\c\x00", bytes(range(256)), b"\\x4", b"\\t\\x41"]:
    add("items", b"\x01" + text)
for text in ["41 42", "41 42 ", "4", "zz", "00 ff 7F"]:
    add("items", b"\x02" + latin(text))
for base, text in [(0, "17"), (0, "$1F"), (0, "%101"), (0, "&17"), (0, "-$10"), (1, "%12"), (3, "1.e5"),
                   (3, "25E-1"), (3, "1.2.3"), (3, "12x"), (2, "777"), (4, "fF"), (3, "0.000001")]:
    add("items", b"\x03" + bytes([base | 0x80, ord(".")]) + latin(text) + b"\x00\x08\x03\x00\x00\x01\x00")

# ---- definition values (per line: chooser byte, text, NUL) ----
def lines(*pairs):
    out = b""
    for chooser, text, *after in pairs:
        out += bytes([chooser]) + latin(text) + b"\x00" + b"".join(after)
    return out

add("definitionItems", lines((0, "V, >, 10"), (0, "T, CONTAINS, a"), (0, "T, is, \"x.y\""),
                             (0, "V, =, 4294967295, more"), (0, "V, IS, a")))
add("definitionItems", lines((1, "Ab-cD-09"), (1, "01-02-03, x"), (1, "1-2-3")))
add("definitionItems", lines((2, "12, 4"), (2, "4294967296"), (2 | 8, "NO"), (2 | 8, "MAYBE")))
add("definitionItems", lines((3 | 16, "3, \"trois, 3\""), (3 | 16, "0, \"\""), (3 | 24, "inconnu")))
add("definitionItems", lines((4, " \",\" , 5"), (4 | 8, "none"), (4, "\"\\x00\"")))
add("definitionItems", lines((6 | 16, "P, DIGITAL, 0, \"arr\xeat\", 1, marche"), (5, "P, 1, 2, 3, 4, 5, rest"),
                             (7 | 16, "P", b"\x7f\xff\xff\xff"), (5, "P, 0, 1073741824")))
add("definitionItems", lines((0, "V, >, 10"), (0, "T, CONTAINS, a"), (7, "V", b"\x00\x00\x00\x0bx\x00"),
                             (7 | 0x80, "T", b"\x00\x00\x00\x00cat\x00")))
add("definitionItems", lines((6, "S, STRING"), (5, "S, 1, 2"), (6, "A, BISTATE"), (6, "A, ANALOG")))

# ---- station object lines (count, then per line: keyword chooser, text, NUL; then the reply) ----
def object_lines(reply, *pairs):
    out = bytes([len(pairs)])
    for chooser, text in pairs:
        out += bytes([chooser]) + latin(text) + b"\x00"
    return out + reply

add("stationObjectItems", object_lines(b"", (0, "X$, \"a,b\""), (0, "LABEL$, plain text  "), (0, "N, 2.5"),
                                       (0, "F%, true"), (1, "START")))
add("stationObjectItems", object_lines(b"", (0, "F%, YES"), (0, "S$, \"open"), (0, "n, 2"), (0, "N, 2")))
add("stationObjectItems", object_lines(b"<123>rest", (2, "<"), (3, "#+"), (4, ">")))
add("stationObjectItems", object_lines(b"12345", (3, "#+")))
add("stationObjectItems", object_lines(b"12;", (3, "a, b"), (3, "(a"), (3, "#+"), (4, ";")))

# ---- driver data objects and references (type, count, lines with a chooser whose bit 7 picks
# the reference, the block's start, end and flags, the reply, NUL, then a value-name list) ----
def driver_data(digital, placement, reply, names, *pairs):
    out = bytes([digital, len(pairs)])
    for chooser, text in pairs:
        out += bytes([chooser]) + latin(text) + b"\x00"
    return out + bytes(placement) + reply + b"\x00" + names

def value_names(*entries):
    out = b""
    for number, text in entries:
        n = len(text)
        out += b"\x01" + struct.pack(">II", number, n | ((n ^ 0x5555) << 16)) + text
    return out + b"\x00"

add("driverData", driver_data(1, (1, 10, 0), b"<0123456789>", value_names((1, b"ON"), (300, b"haut")),
                              (0, "CH, DIGITAL 3"), (1, "1, Marche"), (1, "1, Arr\xeat"), (2, "YES"),
                              (0x80, "C, BLK"), (0x83, "P, 0, 1"), (0x82, "2")))
add("driverData", driver_data(0, (1, 10, 0), b"<0123456789>", b"\x02", (3, "4"), (3, "0"), (4, "FILTER"),
                              (0x80, "C, BLK"), (0x81, "\"45\""), (0x82, "-7")))
add("driverData", driver_data(1, (5, 3, 1), b"<abc", value_names((7, b"x"), (7, b"y")), (0x80, "C"),
                              (0x84, "P, DIGITAL 1"), (0x84, "P, STRING x")))

# ---- value processors (kind, line count, per line: keyword chooser, text, NUL; CH; two fields) ----
def processor(kind, first, second, *lines):
    out = bytes([kind, len(lines)])
    for chooser, text in lines:
        out += bytes([chooser]) + latin(text) + b"\x00"
    return out + b"\x00" + first + b"\x00" + second

add("valueProcessors", processor(0, b"T=42;", b"T=x;", (0, "\"T=\""), (1, "#+"), (2, "\";\"")))
add("valueProcessors", processor(1, b"ON", b"ONE", (1, "@+"), (3, "\"ON\""), (3, "\"OFF\"")))
add("valueProcessors", processor(2, b"5", b"x", (4, "DECIMAL"), (7, "5, 50")))
add("valueProcessors", processor(3, b"OFFSET", b"NO", (8, "2, \"OFF\""), (8, "1, \"ON\"")))
add("valueProcessors", processor(4, b"19.9", b"-", (4, "DECIMAL"), (11, "+, -, NONE, ."), (9, "0"), (10, "10, 1"), (10, "20, 2")))
add("valueProcessors", processor(5, b">3;1;<2", b"1;2", (25, "3"), (4, "DECIMAL"), (11, "+, -, NONE, ."), (12, ">, <"),
                                 (13, "\";\""), (16, "-2"), (17, "1")))
add("valueProcessors", processor(6, b"OFF", b"X", (18, "\"O\""), (19, "\"OFF\"")))
add("valueProcessors", processor(7, b"2", b"2147483648", (4, "DECIMAL"), (20, "1"), (22, "CH, 33, 1")))
add("valueProcessors", processor(8, b"xALx", b"xAL", (23, "\"AL\""), (24, "4"), (21, "YES")))

# ---- keyword lines (a station file) ----
add("lexicon", "# a comment\n\nDEVICE Nord\n  TITLE \"Pompe 1\"\n  MASK 12, 4\nUNKNOWN words here\nEND\n")
add("lexicon", b"\xe9t\xe9 1\r\nPREFIX <\r\nVALUE_STRING 3, trois")
add("lexicon", "   \n\t#\nEND")

# ---- byte patterns (options, pattern texts with an option byte after each NUL, subject) ----
def patterns(options, texts, subject):
    out = bytes([options])
    for t in texts:
        out += latin(t) + b"\x00\x00"
    return out + latin(subject)

for options, texts, subject in [
        (0x08, ["ab*"], "abbb"), (0x28, ["ab*"], "abbb"), (0x18, ["a|ab"], "ab"), (0x00, ["(a+)b"], "aab"),
        (0x18, ["(x|y)*z"], "xyz"), (0x00, ["(a|ab)c"], "abc"), (0x80, ["<", "#+", ">"], "x<123>"),
        (0x41, ["\"\\x02\"", "[0-9A-F]{2,4}"], "\x021A2B"), (0x04, ["{", "~+"], "{abc}"),
        (0x02, ["\"a\"b\""], "a\"b"), (0x00, ["[^a-c]@&$%.~"], "zZ9F1xy"), (0x00, ["a{3}b{1,}"], "aaabb")]:
    add("bytePattern", patterns(options, texts, subject))

# ---- link stream (head: count and version; operation bytes; then the peer's bytes) ----
def stream(version_index, ops, body):
    head = (len(ops) - 1) | (version_index << 3)
    return bytes([head]) + bytes(ops) + body

def gstr_bytes(b):
    n = len(b)
    return struct.pack("<I", n | ((n ^ 0x5555) << 16)) + b

add("byteStream", stream(2, [0, 1, 2, 3], b"\x07" + struct.pack("<iId", -5, 7, 2.5)))
add("byteStream", stream(2, [4, 5], gstr_bytes(b"hello") + b"\xff\xff\xff\xff"))
add("byteStream", stream(2, [4], struct.pack("<I", 65535 | ((65535 ^ 0x5555) << 16)) + b"abc"))
add("byteStream", stream(2, [6], struct.pack("<7i", 2, 3, 2001, 4, 5, 6, 7)))
add("byteStream", stream(0, [6, 7], struct.pack("<6i", 2, 3, 2001, 4, 5, 6) + b"\x01\x10\x20\x30"))
add("byteStream", stream(2, [8], b"\x01" + gstr_bytes(b"N") + struct.pack("<d", 2.5) + b"\x01" +
                         gstr_bytes(b"S$") + gstr_bytes(b"text") + b"\x01" + gstr_bytes(b"F%") + b"\x01\x00"))
add("byteStream", stream(2, [8], b"\x01" + gstr_bytes(b"N") + struct.pack("<d", 1) + b"\x01" +
                         gstr_bytes(b"n") + struct.pack("<d", 2) + b"\x00"))
add("byteStream", stream(2, [9], b"\x02\x00" + struct.pack("<7i", 2, 3, 2001, 4, 5, 6, 7) + gstr_bytes(b"alarm")))
add("byteStream", stream(2, [9 | 0x10], struct.pack("<I", 1000)))

# ---- variable requests of a remote program (first byte: 0 read, 1 write, 2 and up other codes) ----
def name_bytes(b):
    n = len(b)
    return struct.pack(">I", n | ((n ^ 0x5555) << 16)) + b

def double_bytes(x):
    mantissa, exponent = ("%+.15e" % x).split("e")
    return ("%se%s%03d" % (mantissa, exponent[0], abs(int(exponent)))).encode("ascii")

for name in [b"N", b"S$", b"F%", b"T", b"PRINT", b"NEW$", b"K$", b"1A", b""]:
    add("remoteVariable", b"\x00" + struct.pack(">i", 5) + name_bytes(name))
add("remoteVariable", b"\x01" + struct.pack(">i", 6) + name_bytes(b"S$") + name_bytes(b"nouveau"))
add("remoteVariable", b"\x01" + struct.pack(">i", 6) + name_bytes(b"N") + double_bytes(12.5))
add("remoteVariable", b"\x01" + struct.pack(">i", 6) + name_bytes(b"F%") + b"\x02")
add("remoteVariable", b"\x01" + struct.pack(">i", 6) + name_bytes(b"K$") + name_bytes(b"x"))
add("remoteVariable", b"\x01" + struct.pack(">i", 6) + b"\xff\xff\xff\xff")
add("remoteVariable", b"\x07" + struct.pack(">i", 6) + name_bytes(b"N"))

# ---- answers on a remote-value connection (code byte, register name, the kind's value) ----
def element(x, status=0):
    return double_bytes(x) + bytes([status])

add("remoteValues", b"\x06" + name_bytes(b"X") + b"\x01" + b"\x09" + name_bytes(b"X") + b"\x08" + name_bytes(b"Y"))
add("remoteValues", b"\x06" + name_bytes(b"Y") + struct.pack(">I", 42) + b"\x06" + name_bytes(b"V") + name_bytes(b"marche"))
add("remoteValues", b"\x06" + name_bytes(b"W") + element(1.5) + element(-2.5, 1) + element(0, 255))
add("remoteValues", b"\x06" + name_bytes(b"Z") + b"\x01")
add("remoteValues", b"\x07" + name_bytes(b"X") + b"\x06" + name_bytes(b"inconnu") + b"\x00")

# ---- link client (first byte: bit 0 a remote-command link, bit 1 the remote-value reader) ----
add("linkClient", b"\x00" + b"\x06" + name_bytes(b"B") + b"\x01" + b"\x08" + name_bytes(b"D") + b"\x22" + b"\x51")
add("linkClient", b"\x00" + b"\x09" + name_bytes(b"S") + b"\x06" + name_bytes(b"Inconnu") + b"\x00")
add("linkClient", b"\x01" + b"\x55" + struct.pack(">i", 7))
add("linkClient", b"\x01" + b"\x06" + name_bytes(b"B") + b"\x01")
add("linkClient", b"\x00" + b"\x05")
add("linkClient", b"\x02" + b"\x06" + name_bytes(b"X") + b"\x01" + b"\x09" + name_bytes(b"X") + b"\x08" + name_bytes(b"Y") + b"\x51")
add("linkClient", b"\x02" + b"\x06" + name_bytes(b"Y") + struct.pack(">I", 42) + b"\x07")

# ---- requests on the link server (first byte: bit 0 remote command, bit 1 watch list, bits 2-3
# the peer's version 510, 513 or 601, bit 4 signed on in the handshake) ----
own = 0x08
add("linkServer", bytes([own]) + b"\x37" + name_bytes(b"Chef") + b"\x13" + b"\x11" * 20 + b"\x05\x15")
add("linkServer", bytes([own]) + b"\x14" + name_bytes(b"Chef") + b"\x22" * 20 + b"\x37" + name_bytes(b"Inconnu"))
add("linkServer", bytes([own | 0x10]) + b"\x16" + struct.pack(">ii", 7, 0) + b"\x16" + struct.pack(">ii", 8, 1) +
    b"\x17" + name_bytes(b"Vue") + b"\x05")
add("linkServer", bytes([own]) + b"\x16" + struct.pack(">ii", 9, 4096))
add("linkServer", bytes([own]) + b"\x17" + name_bytes(b"Autre"))
add("linkServer", bytes([own]) + b"\x0e" + struct.pack(">i", 3) + b"\x00")
add("linkServer", bytes([own | 1]) + b"\x05\x53" + struct.pack(">i", 3) + b"\x01" + name_bytes(b"texte"))
add("linkServer", bytes([own | 1]) + b"\x15")
add("linkServer", bytes([0x00]) + b"\x13" + name_bytes(b"Chef") + name_bytes(b"secret") + b"\x14" +
    name_bytes(b"Chef") + name_bytes(b"abc"))
add("linkServer", bytes([0x04]) + b"\x16" + struct.pack(">i", 2) + name_bytes(b"\x01\x00\x00\x00") +
    b"\x16" + struct.pack(">i", 3) + name_bytes(b"\x01\x00\x00"))
add("linkServer", bytes([own | 2]) + b"\x00" + name_bytes(b"B") + b"\x02" + name_bytes(b"A") + struct.pack(">i", 2) +
    b"\x01" + name_bytes(b"D") + b"\x03" + name_bytes(b"S") + b"\x07" + name_bytes(b"B") + b"\x00" + name_bytes(b"L") +
    b"\x04\x05\x05")
add("linkServer", bytes([own | 2]) + b"\x00" + name_bytes(b"Inconnu") + b"\x04\x05\x06")

# ---- dates (seven fields, a millisecond count, seconds, file time, duration, flags) ----
def date(fields, ms=0, seconds=0.0, filetime=0, duration=0.0, flags=0):
    return (struct.pack(">7i", *fields) + struct.pack(">I", ms) + struct.pack(">d", seconds) +
            struct.pack(">Q", filetime) + struct.pack(">d", duration) + bytes([flags]))

add("dateTime", date((2, 3, 2001, 4, 5, 6, 7), 1500, 12622780800.0, 126227808000000000, 3725.4, 1))
add("dateTime", date((2, 29, 2000, 23, 59, 59, 999), 0xFFFFFFFF, -1.0, 0xFFFFFFFFFFFFFFFF, 59.6, 0))
add("dateTime", date((12, 31, 9999, 23, 59, 59, 999), 500, 1e300, 0, -5.0, 1))
add("dateTime", date((-1, -1, -1, -1, -1, -1, 0)))
add("dateTime", date((2, 30, 1901, 0, 0, 0, 0), 0, float("nan"), 1, float("inf"), 1))

# ---- message fields (type, given flags: 1 KEY 2 OFFSET 4 LENGTH, three texts, the reply) ----
def field(type_code, given, key, offset, length, reply):
    return bytes([type_code, given]) + key + b"\0" + offset + b"\0" + length + b"\0" + reply

add("messageFields", field(1, 0, b"", b"", b"", b"\xff"))
add("messageFields", field(2, 4, b"", b"", b"2", b"\x12\x34"))
add("messageFields", field(10, 4, b"", b"", b"2", b"\x00\x80"))
add("messageFields", field(8, 0, b"", b"", b"", b"\x42\x94\x96\x72\x95"))
add("messageFields", field(4, 0, b"", b"", b"", b"  42abc"))
add("messageFields", field(5, 1, b'"T="', b"", b"", b"ST=ffffffff"))
add("messageFields", field(7, 6, b"", b"0", b"3", b" 175"))
add("messageFields", field(4, 3, b'"="', b"-2", b"", b"ST=04"))
add("messageFields", field(6, 2, b"", b"2147483646", b"", b"0101"))

# ---- byte forms (order: 0 first high, 1 first low; then the bytes) ----
add("byteForms", b"\x00\x12\x34")
add("byteForms", b"\x01\x00\x80")
add("byteForms", b"\x00\x42\x94\x96\x71\x99")
add("byteForms", b"\x00\x42\x94\x96\x72\x95")
add("byteForms", b"\x01\x01\x02\x03\x04\x05\x06\x07\x08\x09")
add("byteForms", b"\x00\x1a\xff")
add("byteForms", b"\x00" + b"\xff" * 130)

# ---- replies of structured devices (buffer size, line count, keyword lines, then the reply) ----
reply_keywords = ["RESPONSE_ELEMENT", "ERROR_ELEMENT", "END", "NAME", "TYPE", "WIDTH", "LEADING", "PATTERN",
                  "PREFIX", "SUFFIX", "LENGTH", "FACTOR", "FACTOR_VALUE", "OFFSET", "DRIVER_PARAM",
                  "TEMPLATE_PARAM", "CONDITION", "ON_STRING", "OFF_STRING", "VALUE_STRING", "REPEAT_VALUE",
                  "COMMAND_ELEMENT", "SYMBOLS", "DECIMALS", "EXPONENT", "PARAMETER", "ERROR_CODE",
                  "CHECKSUM", "SKIP_FIRST", "SKIP_LAST", "COMPLEMENT", "PROGRAM", "ARGUMENT"]

def template(buffer, pairs, reply):
    out = bytes([buffer - 1, len(pairs)])
    for keyword, text in pairs:
        out += bytes([reply_keywords.index(keyword)]) + latin(text) + b"\x00"
    return out + reply

add("replyMatching", template(8, [("RESPONSE_ELEMENT", "NUMERICAL VALUE"), ("NAME", "COUNT"), ("TYPE", "MULTIBYTE LO-HI"),
                                  ("WIDTH", "2"), ("END", ""), ("RESPONSE_ELEMENT", "REGEXP"), ("PATTERN", "\";\""),
                                  ("END", ""), ("ERROR_ELEMENT", "REGEXP"), ("PATTERN", "\"ER\""), ("END", ""),
                                  ("ERROR_ELEMENT", "NUMERICAL ERROR CODE"), ("NAME", "FAULT"), ("TYPE", "HEX"),
                                  ("WIDTH", "2"), ("END", ""), ("ERROR_ELEMENT", "REGEXP"), ("PATTERN", "\";\""),
                                  ("END", "")], b"xxxxxxxxxx\x34\x12;ER1F;"))
add("replyMatching", template(32, [("RESPONSE_ELEMENT", "STRING VALUE"), ("NAME", "ID"), ("PREFIX", "<"),
                                   ("PATTERN", "&+"), ("SUFFIX", ">"), ("END", ""), ("RESPONSE_ELEMENT", "ANALOG"),
                                   ("TEMPLATE_PARAM", "P"), ("FACTOR", "2"), ("OFFSET", "1"), ("TYPE", "DECIMAL"),
                                   ("SYMBOLS", "+, -, NONE, ."), ("DECIMALS", "1"), ("END", "")], b"<AB>10;<C>-3.5"))
add("replyMatching", template(16, [("RESPONSE_ELEMENT", "NUMERICAL VALUE"), ("NAME", "N"), ("TYPE", "BYTE"),
                                   ("WIDTH", "1"), ("END", ""), ("RESPONSE_ELEMENT", "DATA"), ("NAME", "BLOCK"),
                                   ("LENGTH", "N, 2, 0, 1"), ("FACTOR_VALUE", "N"), ("PATTERN", ".*"), ("END", ""),
                                   ("RESPONSE_ELEMENT", "REGEXP"), ("PATTERN", "\"#\""), ("REPEAT_VALUE", "N, -1"),
                                   ("END", "")], b"\x02abcdef12\xff"))
add("replyMatching", template(12, [("RESPONSE_ELEMENT", "BISTATE"), ("DRIVER_PARAM", "POWER"), ("OFF_STRING", "OFF"),
                                   ("ON_STRING", "ON"), ("END", ""), ("RESPONSE_ELEMENT", "DIGITAL STRINGS"),
                                   ("TEMPLATE_PARAM", "SPEED"), ("VALUE_STRING", "0, LOW"), ("VALUE_STRING", "1, HIGH"),
                                   ("CONDITION", "MODE, IS, \"A\""), ("END", ""), ("ERROR_ELEMENT", "STRING ERROR CODE"),
                                   ("NAME", "TEXT"), ("PATTERN", "@+"), ("END", "")], b"OFFLOW JAMMED"))
# "<42" sums to 0x1A2; the error list's program is never defined, so its check cannot be made.
add("replyMatching", template(16, [("RESPONSE_ELEMENT", "REGEXP"), ("PATTERN", "\"<\""), ("END", ""),
                                   ("RESPONSE_ELEMENT", "NUMERICAL VALUE"), ("NAME", "N"), ("TYPE", "DECIMAL"),
                                   ("WIDTH", "2"), ("END", ""), ("RESPONSE_ELEMENT", "CHECKSUM"), ("CHECKSUM", "MOD 256"),
                                   ("SKIP_FIRST", "0"), ("SKIP_LAST", "0"), ("TYPE", "HEX"), ("WIDTH", "2"), ("END", ""),
                                   ("RESPONSE_ELEMENT", "REGEXP"), ("PATTERN", "\">\""), ("END", ""),
                                   ("ERROR_ELEMENT", "REGEXP"), ("PATTERN", "\"ER\""), ("END", ""),
                                   ("ERROR_ELEMENT", "CHECKSUM"), ("CHECKSUM", "PROCESSOR"), ("PROGRAM", ""),
                                   ("PROGRAM", "P"), ("ARGUMENT", "N, 1"), ("END", ""), ("TYPE", "BYTE"), ("WIDTH", "1"),
                                   ("END", "")], b"xx<42A2>ER\x01"))
add("replyMatching", template(8, [("RESPONSE_ELEMENT", "REGEXP"), ("PATTERN", "\"AB\""), ("END", ""),
                                  ("RESPONSE_ELEMENT", "CHECKSUM"), ("CHECKSUM", "LRC, 16 BITS (HI-LO)"),
                                  ("TYPE", "MULTIBYTE_HI-LO"), ("WIDTH", "2"), ("END", ""), ("ERROR_ELEMENT", "CHECKSUM"),
                                  ("CHECKSUM", "CRC 16, 65535, 0"), ("SKIP_LAST", "2147483647"), ("TYPE", "HEX"),
                                  ("WIDTH", "4"), ("END", ""), ("ERROR_ELEMENT", "CHECKSUM"), ("CHECKSUM", "SUM"),
                                  ("COMPLEMENT", "1"), ("TYPE", "BYTE"), ("WIDTH", "1"), ("END", "")], b"ABAB\xff"))

# ---- screen records (version chooser, then the record after the kind and the name) ----
def wire(b):
    n = len(b)
    return struct.pack(">I", n | ((n ^ 0x5555) << 16)) + b

def rect(*v):
    return struct.pack(">4i", *v)

SCREEN_VERSIONS = {510: 1, 511: 2, 512: 3, 513: 4, 514: 5, 599: 6, 600: 7, 601: 8}

def screen_record(version, indicators=b"", controls=b"", title=b"Vue", flags=b"\x01\x01"):
    return (bytes([SCREEN_VERSIONS[version]]) + wire(title) + rect(0, 0, 640, 480) + b"\x01\x10\x20\x30" +
            flags + indicators + b"\x00" + controls + b"\x00")

screen_control = b"\x01" + rect(10, 10, 60, 30) + wire(b"Suite") + b"\x01\x05\x01" + wire(b"Autre")
program_control = b"\x03" + rect(70, 10, 120, 30) + wire(b"Marche") + b"\x00\x02"
add("screenRecord", screen_record(601))
def indicator_base(kind=0, index=None):
    return rect(1, 1, 50, 20) + bytes([kind]) + (bytes([index]) if index is not None else b"")

line_style = b"\x02" + struct.pack(">I", 3) + b"\x01\x10\x20\x30"
rectangle = b"\x05" + indicator_base() + rect(2, 2, 49, 19) + line_style + b"\x03" + struct.pack(">I", 20) + b"\x00\x01\xff\xff\xff"
ellipse = b"\x06" + indicator_base(5, 6) + rect(60, 1, 90, 20) + b"\x01" + struct.pack(">I", 1) + b"\x00" + b"\x04" + struct.pack(">I", 2)
font = wire(b"SANS SERIF") + b"\x01" + struct.pack(">i", 9) + b"\x01\x00"
text = b"\x04" + indicator_base(2) + wire(b"50 %") + font
add("screenRecord", screen_record(601, indicators=rectangle + ellipse + text, controls=screen_control))
add("screenRecord", screen_record(510, indicators=text + b"\x06" + indicator_base() + rect(0, 0, 1, 1) + b"\x00\x01"))
add("screenRecord", screen_record(601, controls=screen_control + program_control + struct.pack(">i", 42) + b"\x01"))
add("screenRecord", screen_record(513, controls=b"\x03" + rect(0, 0, 5, 5) + wire(b"") + b"\x00\x00" +
                                  wire(b"\x2a\x00\x00\x00") + b"\x01"))
add("screenRecord", screen_record(514, controls=program_control + struct.pack(">i", 7) + b"\x00"))
add("screenRecord", b"\x08" + b"\xff\xff\xff\xff" + rect(1, 2, 3, 4) + b"\x00\x07\x00\x00\x02")

# The indicators of registers: MULTISTATE_IND (8) with a TEXT shape, DIGITAL_IND (9), ANALOG_IND (10)
# and STRING_IND (11), whose value-text part carries its margins from version 512 on.
def double(v):
    mantissa, exponent = ("%+.15e" % v).split("e")
    return (mantissa + "e" + exponent[0] + exponent[1:].rjust(3, "0")).encode()

text_info = wire(b"un %") + font
def multistate(states):
    out = b"\x08\x04" + rect(0, 0, 40, 10) + indicator_base() + wire(b"D") + b"\x00\x01" + text_info + b"\x00"
    for value in states:
        out += b"\x01" + struct.pack(">I", value) + text_info
    return out + b"\x00"

def value_text(version):
    margins = struct.pack(">ii", 10, 0) if version >= 512 else b""
    return (indicator_base() + wire(b"% ") + wire(b" !") + margins + b"\x01" + text_info + b"\x00" +
            b"\x01" + font + b"\x00\x01" + font)

exponent = wire(b"E") + struct.pack(">i", 2) + b"\x01" + wire(b"COURIER") + struct.pack(">ii", 2, 3)
for version in (510, 512, 599, 601):
    digital = b"\x09" + value_text(version) + wire(b"D") + struct.pack(">II", 16, 4) + (b"\x01" if version >= 600 else b"")
    analog = (b"\x0a" + value_text(version) + wire(b"A") + double(2) + double(-1.5) + struct.pack(">i", 2) + b"\x01" +
              (b"\x03\x01" + exponent if version >= 600 else b""))
    string = b"\x0b" + value_text(version) + wire(b"S")
    add("screenRecord", screen_record(version, indicators=multistate([1, 2]) + digital + analog + string))
add("screenRecord", screen_record(601, indicators=multistate([1, 1])))
add("screenRecord", screen_record(601, indicators=multistate([3]) + b"\x0b" + value_text(601) + wire(b"D")))

# BISTATE_IND (7): a shape, the indicator base, the register, then five states behind presence bytes
# (masked, error, off, on, blink). LINE (1) carries its points and its own line style; its states
# may give none (style byte 0).
line_fill = line_style + b"\x04" + struct.pack(">I", 2)
def bistate(shape, states):
    out = b"\x07" + shape + indicator_base() + wire(b"B")
    for state in states:
        out += b"\x00" if state is None else b"\x01" + state
    return out

line_shape = b"\x01" + rect(0, 0, 40, 10) + line_style
for version in (510, 512, 600, 601):
    spline = b"\x02" + rect(0, 0, 5, 0) + rect(9, 9, 9, 5) + (rect(0, 0, 9, 9) if version >= 512 else b"")
    add("screenRecord", screen_record(version, indicators=
        bistate(b"\x06" + rect(2, 2, 30, 18), [line_fill, None, line_fill, line_fill, None]) +
        bistate(b"\x04" + rect(0, 0, 40, 10), [None, text_info, text_info, text_info, text_info]) +
        bistate(line_shape, [b"\x00", None, line_style, None, b"\x00"]) +
        bistate(spline, [None, None, line_style, line_style, None])))
add("screenRecord", screen_record(601, indicators=bistate(b"\x07" + rect(0, 0, 1, 1), [None] * 5)))
add("screenRecord", screen_record(601, indicators=bistate(b"\x01" + rect(0, 0, 1, 1) + b"\x00", [b"\x00"] * 5)))

# LINE (1): the points and the line style. DIAL (13) and MARKER (16), from version 600 on: the
# dial's register, bar, mode, direction bytes, range and low limit, then eleven looks behind
# presence bytes (fills: line and brush; markers: a line, or no line and a picture's name); the
# marker's four register names (null: none), plot, label bounds, modes, mapping, then its point
# styles (picture name, X leader, Y leader, line, text, and a font with a text).
line_ind = b"\x01" + indicator_base() + rect(10, 20, 0, 5) + line_style
picture_marker = b"\x00" + wire(b"Aiguille")
def dial(looks=None):
    looks = looks or [line_fill, None, line_fill, line_fill, line_style, None, line_fill, picture_marker, None,
                      line_fill, line_style]
    out = b"\x0d" + indicator_base() + wire(b"A") + rect(0, 0, 100, 10) + b"\x01\x01\x00" + double(100) + double(0)
    for look in looks:
        out += b"\x00" if look is None else b"\x01" + look
    return out

null_name = b"\xff\xff\xff\xff"
point_style = wire(b"Point") + line_style + b"\x00" + line_style + wire(b"% : %%") + font
plain_point = wire(b"Point") + b"\x00\x00\x00" + null_name
def marker(register, styles):
    out = (b"\x10" + indicator_base() + register + wire(b"X") + wire(b"Y") + (wire(b"S") if register != null_name else null_name) +
           rect(10, 10, 110, 60) + rect(-20, -10, 20, 0) + b"\x01\x02" + double(1) + double(10.5) + double(-1) + double(60.5))
    if register == null_name:
        return out + styles[0]
    for style in styles:
        out += b"\x00" if style is None else b"\x01" + style
    return out

for version in (599, 600, 601):
    add("screenRecord", screen_record(version, indicators=line_ind + dial() +
                                      marker(wire(b"B"), [None, plain_point, point_style, None, point_style])))
add("screenRecord", screen_record(601, indicators=marker(null_name, [plain_point]) + dial(looks=[None] * 11)))
add("screenRecord", screen_record(601, indicators=dial(looks=[b"\x00" + b"\xff\xff\xff\xff"] + [None] * 10)))

# GRAPH (14) and 3D_RECT (15), from version 600 on: the graph's register, bounds, type byte,
# scale and offset, then by type a line style (all but MARKERS), a brush (FILLED LINE, FILLED LINE
# MARKERS and BARS) and a picture's name (the three marker types); the frame's bounds and type byte.
def graph(kind, line=True, brush=False, picture=False):
    out = b"\x0e" + indicator_base() + wire(b"A") + rect(0, 0, 100, 50) + bytes([kind]) + double(-0.5) + double(50.5)
    if line:
        out += line_style
    if brush:
        out += b"\x04" + struct.pack(">I", 2)
    if picture:
        out += wire(b"Point")
    return out

def frame3d(kind):
    return b"\x0f" + indicator_base() + rect(40, 30, 10, 5) + bytes([kind])

graphs = (graph(1) + graph(2, brush=True) + graph(3, picture=True) + graph(4, brush=True, picture=True) + graph(5) +
          graph(6, brush=True) + graph(7, line=False, picture=True) + graph(8))
for version in (599, 600, 601):
    add("screenRecord", screen_record(version, indicators=graphs + b"".join(frame3d(k) for k in range(1, 10))))
add("screenRecord", screen_record(601, indicators=graph(9) + frame3d(10)))
add("screenRecord", screen_record(601, indicators=b"\x0e" + indicator_base() + wire(b"A") + rect(0, 0, 1, 1) + b"\x01" +
                                  b"nan" + b"0" * 20 + double(0) + line_style))

# SPLINE (2) on its own: the start pair and the end pair, then the line style (byte 0: none).
spline_ind = b"\x02" + indicator_base() + rect(0, 0, 10, 0) + rect(20, 10, 20, 0) + line_style
for version in (510, 601):
    add("screenRecord", screen_record(version, indicators=spline_ind + line_ind + text))
add("screenRecord", screen_record(601, indicators=b"\x02" + indicator_base() + rect(0, 0, 1, 1) + rect(2, 2, 3, 3) + b"\x00"))

# ---- rectangles: two from a peer, offsets dx and dy, a point, a BOUNDS text ----
def offsets(*v):
    return struct.pack(">iiii", *v)

add("rectangles", rect(0, 0, 640, 480) + rect(10, 20, 30, 40) + offsets(2, 3, 700, -5) + b"0, 0, 100, 100")
add("rectangles", rect(100, 50, 0, 0) + rect(0, 0, 100, 10) + offsets(-4, 0, 0, 0) + b" -5 ,7, 12, -3, 8")
add("rectangles", rect(-2147483648, -2147483648, 2147483647, 2147483646) + rect(2147483647, 0, -2147483648, 1) +
    offsets(2147483647, -2147483648, -2147483648, 2147483647) + b"2147483647, 0, 0, 2147483648")
add("rectangles", rect(2147483647, 2147483647, 2147483647, 2147483647) + rect(0, 0, 0, 0) + offsets(1, 1, 1, 1) + b"1,2,3")

# ---- whole stations, opened and closed: the fixture stations without their PORT blocks, and programs ----
top = os.path.dirname(os.path.dirname(here))


def without_ports(text):
    out, skipping = [], False
    for line in text.splitlines(keepends=True):
        words = line.split()
        word = words[0].upper() if words else b""
        at_margin = not line[:1].isspace()
        if not skipping and word == b"PORT" and at_margin:
            skipping = True
        elif skipping:
            skipping = not (word == b"END" and at_margin)
        else:
            out.append(line)
    return b"".join(out)


for folder in [os.path.join(top, "tests", "definition", "stations"), os.path.join(top, "examples")]:
    for name in sorted(os.listdir(folder)):
        if name.endswith(".stn"):
            with open(os.path.join(folder, name), "rb") as f:
                add("station", without_ports(f.read()))


def program(name, *keywords, code=()):
    lines = [b"PROGRAM " + name.encode()] + [b"    " + k.encode() for k in keywords]
    lines += [b"    CODE \"" + c.encode() + b"\"" for c in code]
    return b"\n".join(lines + [b"END", b""])


add("station", b"BISTATE_REG Pompe\nEND\nDIGITAL_REG Compteur\nEND\nPARAMETER Seuil\nEND\n" +
    program("Depart", "EXEC_AT_STARTUP YES", code=["10 N = 0", "20 FOR I = 1 TO 10", "30 N = N + I", "40 NEXT"]))
add("station", program("Boucle", "EXEC_AT_STARTUP YES", code=["10 N = 0", "20 WHILE N >= 0 DO", "30 N = N + 1",
                                                                "40 ENDDO"]))
add("station", program("Sous", "EXEC_AT_STARTUP YES", code=["10 GOSUB 100", "20 END", "100 A$ = \\\"x\\\"",
                                                              "110 RETURN"]) +
    program("Cycle", "INTERVAL 0.01", code=["10 A = A + 1"]) +
    program("Heure", "SCHEDULE", "    MINUTES 0, 30", "END", code=["10 B = 1"]))
add("station", program("Erreur", "EXEC_AT_STARTUP YES", code=["10 A = 1 / 0"]) +
    program("Attente", "EXEC_AT_STARTUP YES", "LIMIT 100", code=["10 GOTO 10"]))

add("station", b"ANALOG_REG Profil\nELEMENTS 4\nEND\nANALOG_REG Local\nLOCAL YES\nEND\nBISTATE_REG Pompe\nEND\n"
    b"SCREEN Courbes\nBOUNDS 0,0,399,299\n"
    b"GRAPH\nBOUNDS 100,50,0,0\nREGISTER Profil, 100, 0\nTYPE FILLED LINE MARKERS\nLINE_STYLE SOLID, 2, 00-00-C0\n"
    b"FILL_STYLE COLOR, 00-C0-00\nIMAGE Point\nEND\n"
    b"GRAPH\nBOUNDS 0,60,100,90\nREGISTER Local, 5, 5\nTYPE BARS\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\nEND\n"
    b"GRAPH\nBOUNDS 0,0,1,1\nREGISTER Pompe, 0, 1\nTYPE MARKERS\nIMAGE Point\nLINE_STYLE SOLID, 1, 00-00-00\nEND\n"
    b"3D_RECT\nBOUNDS 40,30,10,5\nTYPE SUNKEN2\nTYPE RAISED\nEND\n"
    b"3D_RECT\nBOUNDS 0,100,300,103\nTYPE HLINE\nEND\nEND\n")
add("station", b"SCREEN Motifs\nBOUNDS 0,0,199,99\n"
    b"SPLINE\nPOINTS 0,90,60,0,190,90,130,0\nLINE_STYLE SOLID, 2, 00-00-C0\nEND\n"
    b"RECTANGLE\nBOUNDS 10,10,60,40\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR PATTERN, 0\nEND\n"
    b"ELLIPSE\nBOUNDS 70,10,120,40\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE COLOR PATTERN, 2\nEND\nEND\n")

# ---- script source: the main program, NUL, the program "SOUS" that CALL reaches (programs of
# the script tests) ----
def script(main, called=""):
    return latin(main) + b"\x00" + latin(called)

for source in [
        "S = 0\nFOR I = 1 TO 10\nS = S + I\nNEXT I",
        "N = 0\nFOR X = 0 TO 0.3 STEP 0.1\nN = N + 1\nNEXT",
        "IF 1 = 2 THEN\nA = 1\nELSEIF 2 = 2 THEN\nA = 2\nELSE\nA = 4\nENDIF",
        "IF 1 = 2 THEN\nIF 1 = 1 THEN\nA = 1\nELSE\nA = 2\nENDIF\nELSE\nA = 3\nENDIF",
        "IF 1 = 2 THEN\nS$ = \"ENDIF\"\nREM ELSE\nA = 1\nENDIF\nB = 1",
        "IF 1 = 2 THEN X = 1 : Y = 2",
        "10 IF 1 = 1 GOTO 30\n20 A = 1\n30 B = 1",
        "I = 0\nWHILE I < 5 DO\nI = I + 1\nENDDO",
        "I = 0\nWHILE I < 3 DO I = I + 1\nJ = I",
        "I = 0\nREPEAT\nI = I + 2\nUNTIL I >= 7",
        "10 GOSUB 100\n20 A = A + 1\n30 END\n100 A = 10\n110 RETURN",
        "10 K = 2\n20 ON K GOTO 100, 200\n30 END\n100 A = 1 : END\n200 A = 2",
        "10 ON 1 GOSUB 100\n20 A = A + 1 : END\n100 A = 5 : RETURN",
        "R = (1 + 2) * 3 ^ 2 ^ -1 / 4 - -(5)",
        "R% = NOT (1 = 2) AND 3 <> 4 OR \"a\" < \"b\" XOR FALSE%",
        "A[1] = 1\nA[-2] = 3\nR = A[A[1]] + A[-2] + A[7]\nT$[2, 3] = \"x\"",
        "A$ = \"x\"\nFOR I = 1 TO 5 : A$ = A$ + A$ : NEXT\nR = LEN(A$) + POS(A$, \"xx\")",
        "R$ = LEFT$(\"abcdef\", 2) + MID$(\"abcdef\", 3, 2) + RIGHT$(\"abcdef\", 1)",
        "R = REGEXPOS(\"ab12cd\", \"[0-9]+\") + REGEXEND(\"ab12cd\", \"[0-9]+\")\nR$ = DECODEREGEX$(\"<12>\", \"<\", \"[0-9]+\", \">\")",
        "R$ = HEXFMT$(255, 4) + BINFMT$(5, 8) + FMT$(3.14159, 5, 2) + STR$(1E300) + CHR$(65)",
        "R = VAL(\"12.5e1\") + HEXVAL(\"FF\") + HILOVAL(HILOFMT$(-2, 2)) + BCDVAL(BCDFMT$(1234, 2))",
        "R$ = HCNV$(\"\\x41\\t\") + CCNV$(\"41 42\")",
        "R = CHKSUM(\"123456789\") + CRC16(\"123456789\") + CRC32(\"123456789\")\nR$ = LRC$(\"12\")",
        "R = SIN(PI / 2) + SQRT(2) + LN(EXP(1)) + MOD(7, 3) + RNDUP(1.5) + ABS(-1)",
        "T = MKTIME(2024, 2, 29, 12, 0, 0)\nR$ = TIME$(T) + MON$(T) + WKDAY$(T)\nR = YR(T) + DAY(T)",
        "PRINT \"a\", 1; TRUE%;\nPRINT \"b\"\nINFO \"c\"\nASK R%\nINPUT \"nom\", N$",
        "10 A = 1 : \\\n   B = 2\n20 C = A + B",
        "LOG \"pas encore\"",
]:
    add("script", script(source))
add("script", script("N = 0\nCALL \"SOUS\", \"A\", 1, \"B$\", \"x\"\nR = N", "SETPVAR \"N\", A + PVAR(\"N\") + LEN(B$)"))
add("script", script("CALL \"SOUS\"", "CALL \"F\""))
add("script", script("R = " + "(" * 40 + "1" + ")" * 40))
# Past the bounds of a run (nesting, GOSUB depth), within the fuzzer's longest input; deep blocks
# only part of the way. Texts at their bound are left to the unit tests: a program that copies
# 32 MiB per statement would turn the fuzzer's time limit into findings.
add("script", script("R = " + "(" * 1100 + "1" + ")" * 1100))
add("script", script("R = " + "ABS(" * 500 + "1" + ")" * 500))
add("script", script("IF 1 = 2 THEN\n" + "IF 1THEN\n" * 200 + "ENDIF\n" * 201))
add("script", script("IF 1THEN " * 400 + "R = 1"))
add("script", script("10 GOSUB 10"))
add("script", script("A$ = \"x\"\nFOR I = 1 TO 12 : A$ = A$ + A$ : NEXT\n10 PRINT A$;\nIF LEN(A$) < 9000 GOTO 10"))
# Lines run again from their compiled forms: values, and errors that come only on a later pass.
add("script", script("S = 0\nC = 0\nFOR I = 1 TO 30\nS = S + I * 2 - 1\nFOR J = 1 TO 10 STEP 3\nIF J > 5 THEN C = C + 1\nNEXT J\nNEXT I\nPRINT S, C"))
add("script", script("FOR I = 3 TO -1 STEP -1\nX = 6 / I\nY% = X > 2 XOR NOT (I = 1)\nPRINT X; Y%\nNEXT I"))
add("script", script("10 FOR I = 1 TO 1\n20 NEXT I\n30 K = K + 1\n40 IF K < 3 THEN GOTO 20"))
add("script", script("FOR I = 1 TO 2\nIF I = 2 THEN FOR J = 1 TO 2\nNEXT I"))

# ---- run-time dialogs (first byte: 0 peer 599, 1 peer 600, 2 peer 601; then the dialog) ----
def dialog_items(version):
    null = b"\xff\xff\xff\xff"
    def lines(*texts):
        if version >= 600:
            return struct.pack(">i", len(texts)) + b"".join(wire(t) if t is not None else null for t in texts)
        return b"".join(wire(t) for t in texts) + null
    width = (lambda n: struct.pack(">i", n)) if version >= 600 else (lambda n: b"")
    return (b"\x01" + wire(b"Texte") + b"\x02" +
            b"\x03" + wire(b"Poids:") + wire(b"kg") + b"\x01" + double_bytes(-5) + double_bytes(100) + struct.pack(">i", 6) +
            b"\x04" + wire(b"Oui") + b"\x05" + wire(b"a") + wire(b"b") + null + b"\x01" +
            b"\x06" + wire(b"Fruits\r") + lines(b"pear", None if version >= 600 else b"", b"apple") + b"\x03" +
            struct.pack(">i", 4) + width(12) +
            b"\x07" + wire(b"Choix:") + lines(b"x", b"y") + b"\x01" + width(9))

for chooser, version in ((0, 599), (1, 600), (2, 601)):
    body = (wire(b"R\xe9glages") + dialog_items(version) + b"\x00" + wire(b"OK") + b"\x00" + wire(b"Annuler") + b"\x02" +
            b"\xff\xff\xff\xff")
    add("dialogStream", bytes([chooser]) + body)
    if version >= 600:
        add("dialogStream", bytes([chooser]) + body + b"\x06" + struct.pack(">i", 1) + wire(b"kiwi") + b"\x07" +
            struct.pack(">i", -1))
add("dialogStream", b"\x01" + wire(b"T") + b"\x06" + wire(b"L") + struct.pack(">i", 0x7FFFFFFF))

# ---- remote script dialogs (first byte: bit 0 peer 600 else 599; bits 1-3 the reader: 0 a
# description passed on, 1 the answer to a show request, 2 to an update, 3 to a passed-on
# description, 4 and 5 the viewing console's description and update; then the bytes) ----
def value_number(x):
    return struct.pack(">i", 2) + double_bytes(x)


def value_text(t):
    return struct.pack(">i", 1) + wire(t)


def value_truth(b):
    return struct.pack(">i", 4) + bytes([b])


def end_word(version):
    return struct.pack(">i", 0) if version >= 600 else b""


for bit, version in ((0, 599), (1, 600)):
    described = (struct.pack(">i", 9) + wire(b"R\xe9glages") + dialog_items(version) + b"\x00" + wire(b"OK") + b"\x00" +
                 wire(b"Annuler") + b"\x02" + b"\xff\xff\xff\xff" + value_number(5) + value_truth(1) + value_number(1) +
                 value_number(2) + value_number(1) + end_word(version))
    add("remoteDialog", bytes([bit]) + described)
    # The fixed dialog's values, newest binding first: N, R, C%, M, V, S$.
    answered = (value_number(3) + value_number(2) + value_truth(0) + value_number(1) + value_number(2) + value_text(b"xyz") +
                end_word(version))
    add("remoteDialog", bytes([2 | bit]) + struct.pack(">ii", 0x0BADCAFE, 1) + answered)
    add("remoteDialog", bytes([2 | bit]) + struct.pack(">ii", 0x0BADCAFE, 0))
    add("remoteDialog", bytes([4 | bit]) + struct.pack(">ii", 0, 2) + answered)
    add("remoteDialog", bytes([6 | bit]) + struct.pack(">ii", 0x1234, 1) + value_number(2) + value_truth(0) + end_word(version))
    add("remoteDialog", bytes([6 | bit]) + struct.pack(">ii", 0x1234, 0))
add("remoteDialog", b"\x01" + struct.pack(">i", 9) + wire(b"T") + b"\x08")
add("remoteDialog", b"\x03" + struct.pack(">ii", 1, 1) + value_number(1) + struct.pack(">i", 5))

# ---- image library: 0 a library file, 1 a stream, 2 coded pixels (width, height, data) ----
def picture_record(hx, hy, w, h, runs):
    data = b"".join(bytes([v, n - 1]) for v, n in runs)
    return struct.pack(">hhhhI", hx, hy, w, h, len(data)) + data


default_picture = picture_record(0, 0, 2, 1, [(5, 2)])
pump = picture_record(4, 3, 3, 2, [(5, 2), (255, 1), (20, 3)])
add("imageLibrary", b"\x00" + default_picture + b"Pompe\x00" + pump + b"Vanne\x00" + default_picture)
add("imageLibrary", b"\x00" + default_picture + b"Pompe\x00" + pump + b"POMPE\x00" + pump)
add("imageLibrary", b"\x00" + default_picture + b"Vann")
add("imageLibrary", b"\x00" + default_picture + b"A\x00" + pump[:7])
add("imageLibrary", b"\x01&'" + wire(b"Pompe") + struct.pack(">iiiiI", -1, -2, 2, 0, 6) + bytes([5, 2, 255, 0, 20, 1]) + b"(")
add("imageLibrary", b"\x01&'" + b"\xff\xff\xff\xff" + struct.pack(">iiiiI", 0, 0, 1, 1, 2) + bytes([5, 0]) + b"*(")
add("imageLibrary", b"\x02\x03\x01" + bytes([5, 1, 255, 0]))
add("imageLibrary", b"\x02\xff\x02" + bytes([7, 255, 7, 254, 9, 255, 9, 254]))

# ---- the link's opening (first byte: bit 7 the server side; client: bits 0-2 the station's
# settings, bits 3-4 kind 3, 6 or 2; server: bit 0 ConnectAuthentication, bit 1
# AuthenticateAllKinds; then the peer's bytes, for the server its kind byte first) ----
v601 = struct.pack(">i", 601)
stamp = b"\xa5" * 20
user_record = b"\x18" + name_bytes(b"Pupitre") + name_bytes(b"COM3")
add("handshake", b"\x10" + b"8" + v601 + b"\x00" + stamp + struct.pack(">i", 1) + b"\x26\x28\x00\x02" + user_record)
add("handshake", b"\x13" + b"8" + v601 + b"\x00" + stamp + struct.pack(">i", 0) + b"\x26\x28\x00\x02\x1a")
add("handshake", b"\x10" + b"%" + struct.pack(">i", 513) + b"\x00\x26\x28\x00\x02\x1a")
add("handshake", b"\x12" + b"%" + struct.pack(">i", 511) + b"\x00\x02" + b"\x18" + name_bytes(b"Pupitre"))
add("handshake", b"\x10\x00\x02\x1a")
add("handshake", b"\x10" + b"4" + struct.pack(">II", 0x12345678, 0x9abcdef0) + b"6" + b"8" + v601 + b"\x00" + stamp +
    struct.pack(">i", 0) + b"\x26\x28\x00\x02\x1a")
add("handshake", b"\x00" + v601)
add("handshake", b"\x08" + v601 + b"4" + struct.pack(">II", 1, 2) + b"6")
# A picture that claims 30 MB of data and brings none: read as it arrives, never made whole.
add("handshake", b"\x10" + b"8" + v601 + b"\x00" + stamp + struct.pack(">i", 1) + b"&'" + name_bytes(b"Grand") +
    struct.pack(">iiiiI", 0, 0, 4000, 4000, 30000000) + b"\x05\x02")
add("handshake", b"\x80\x01")
add("handshake", b"\x80\x02" + v601 + b"\x01\x01\x00")
add("handshake", b"\x80\x02" + struct.pack(">i", 512) + b"\x01")
add("handshake", b"\x81\x02" + v601 + (b"5" + name_bytes(b"Admin") + b"\x01" * 20) * 2 + b"\x00")
add("handshake", b"\x82\x03" + v601 + b"5" + name_bytes(b"Admin") + b"\x02" * 20)
add("handshake", b"\x80\x06" + v601)
add("handshake", b"\x80\x09")

# ---- station image and cache (0 image alone, 1 with the library, 2 cache of its own stamp, 3 cache
# of a zero stamp): the image of the unit test's station, two registers and two screens ----
station_records = bytes.fromhex(
    "0000555000055375697465ffffffff00000000000000000000006400000064000001000000555600035675655559000c5675"
    "652067e96ee972616c650000000000000000000000c80000006400000107040000000a0000000a0000003c00000014000000"
    "0a0000000a0000003c000000140055500005506f6d706500000001555c0009456e206d617263686555520007434f55524945"
    "52000000000a00010000000000010000000000000050000000280000005f5550000553756974650000555000055375697465"
    "000355500005506f6d706555440011506f6d70652064652072656c6576616765030101010000035550000556616e6e65555e"
    "000b56616e6e6520616d6f6e7403000101000002")
picture_item = b"'" + wire(b"Pompe") + struct.pack(">iiiiI", -1, -2, 2, 0, 6) + bytes([5, 2, 255, 0, 20, 1])
station_library = b"&" + picture_item + b"("
add("stationImage", b"\x00\x00\x02")
add("stationImage", b"\x01&(\x00\x02")
add("stationImage", b"\x00" + station_records)
add("stationImage", b"\x01" + station_library + station_records)
add("stationImage", b"\x00" + station_records[:40])
# A picture whose length the few bytes after it do not back.
add("stationImage", b"\x01&'" + wire(b"Grand") + struct.pack(">iiiiI", 0, 0, 4096, 4096, 0x2000000) + bytes(8))
cache_stamp = bytes(range(1, 21))
for library in (b"&(", station_library):
    cache = cache_stamp + struct.pack("<i", 601) + struct.pack(">i", 7) + library + station_records
    add("stationImage", b"\x02" + cache)
    add("stationImage", b"\x02" + cache[:30])
add("stationImage", b"\x03" + bytes(20) + struct.pack("<i", 601) + struct.pack(">i", -1) + b"&(\x00\x02")
add("stationImage", b"\x03" + bytes(20) + struct.pack("<i", 508) + struct.pack(">i", 3) + b"&(" + station_records)

# ---- serial bus (first byte even: frames for the address '0'; odd: a CommSettings text) ----
def bus_frame(payload, address=b"0"):
    frame = b"\x02" + address + payload + b"\x03"
    total = 0
    for b in frame:
        total ^= b
    return frame + bytes([total])


add("serialBus", b"\x00" + bus_frame(b"U") + bus_frame(b"A") + bus_frame(b"AB") + bus_frame(b""))
add("serialBus", b"\x00" + bus_frame(b"URPupitre") + bus_frame(b"U") + bus_frame(b"A") + bus_frame(b"U-"))
add("serialBus", b"\x00" + bus_frame(b"BABC!OFF") + bus_frame(b"BABC(ONX") + bus_frame(b"BABD"))
add("serialBus", b"\x00" + bus_frame(b"N-12.51FAB;MANUAL") + bus_frame(b"N12 AB"))
add("serialBus", b"\x00" + bus_frame(b"LXY") + bus_frame(b"LXYZ") + bus_frame(b"LZ") + bus_frame(b"Q"))
add("serialBus", b"\x00" + bus_frame(b"U", b"1") + b"\x02" + b"0U\x07\x03" + bus_frame(b"x" * 1025) + bus_frame(b"U"))
# ---- programs run for other computers (first byte: bit 0 a remote command's call, else remote
# requests; bit 1 kind 5, else kind 4; bit 2 remote requests not allowed; bit 3 a peer of 509) ----
def request(number, program, *parameters):
    return struct.pack(">i", number) + name_bytes(program) + struct.pack(">i", len(parameters)) + \
        b"".join(name_bytes(p) for p in parameters)

def argument(name, value):
    return b"\x01" + name_bytes(name) + value

add("remoteRequests", b"\x00" + request(1, b"R", b"bonjour"))
add("remoteRequests", b"\x02" + request(1, b"R", b"a", b"b") + b"\x00" + request(2, b"Inconnu", b"x") + b"\x00" +
    request(3, b"P"))
add("remoteRequests", b"\x06" + request(4, b"R", b"a") + b"\x00" + request(5, b"R"))
add("remoteRequests", b"\x02" + struct.pack(">i", 6) + b"\x12\x34\x00\x00")
add("remoteRequests", b"\x02" + struct.pack(">i", 7) + name_bytes(b"R") + struct.pack(">i", -1))
add("remoteRequests", b"\x00" + struct.pack(">i", 8) + name_bytes(b"R") + struct.pack(">i", 257))
add("remoteRequests", b"\x01" + struct.pack(">i", 9) + name_bytes(b"P") + argument(b"N", double_bytes(2)) +
    argument(b"S$", name_bytes(b"texte")) + argument(b"F%", b"\x01") + b"\x00" + name_bytes(b"APPELANT") + b"\x01" +
    b"\x05")
add("remoteRequests", b"\x09" + struct.pack(">i", 10) + name_bytes(b"V") + b"\x00" + name_bytes(b"APPELANT") + b"\x00" +
    b"\x54" + struct.pack(">i", 10) + b"\x01" + b"\x53" + struct.pack(">i", 10) + b"\x01" + name_bytes(b"y") +
    b"\x2a" + struct.pack(">i", 10))
add("remoteRequests", b"\x01" + struct.pack(">i", 11) + name_bytes(b"Inconnu"))
add("remoteRequests", b"\x01" + struct.pack(">i", 12) + name_bytes(b"P") + argument(b"N", double_bytes(1)) +
    argument(b"n", double_bytes(2)) + b"\x00" + b"\xff\xff\xff\xff" + b"\x00")
add("remoteRequests", b"\x01" + struct.pack(">i", 13) + name_bytes(b"P") + argument(b"2N", double_bytes(1)))

add("serialBus", b"\x019600, 7E2, RTS/CTS")
add("serialBus", b"\x0119200, 8N1, no flow control")
add("serialBus", b"\x019600,7E2, none")

# ---- terminal ring (termination, capacity, then operations: 0 device bytes, 1 typed byte,
# 2 click, 3 drag, 4 double click, 5 select all, 6 backspace or new line, 7 echo, 8 typed text) ----
add("terminalRing", b"\x03\x02" + b"\x00\x09a\r\nb\rc\r\xffx" + b"\x02\x00\x01\x00\x03\x05\x02" +
    b"\x04\x03\x00\x7f\x05\x06\x01\x06\x00\x01\r\x08hello\r\x00")
add("terminalRing", b"\x01\x07" + b"\x00\x06\n\xff\r\x01\x02\r" + b"\x07\x00\x01z\x01\r" +
    b"\x00\x60" + b"y" * 96 + b"\x02\x01\x30\x05\x03\x80\x80")
add("terminalRing", b"\x02\x03" + b"\x00\x05\r\n\n\n\n" + b"\x06\x01\x06\x01\x05\x04")
add("terminalRing", b"\x04\x01" + b"\x00\x03abc\x01q\x05")


# ---- splash picture files (the whole input is the file) ----
def bitmap_file(width, height, rows, bits=8, header=40, used=0, compression=0, offset=None, size_delta=0, cut=0):
    table = b"".join(bytes([i, 255 - i, i // 2, 0]) for i in range(256))
    info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(rows), 2835, 2835, used, 0)
    offset = 14 + 40 + 1024 if offset is None else offset
    body = info + table + rows
    data = b"BM" + struct.pack("<IHHI", 14 + len(body) + size_delta, 0, 0, offset) + body
    return data[:len(data) - cut] if cut else data
plain = bytes([1, 2, 3, 0, 4, 5, 6, 0])
add("dibBitmap", bitmap_file(3, 2, plain))
add("dibBitmap", bitmap_file(3, -2, plain))
add("dibBitmap", bitmap_file(3, 2, bytes([3, 7, 0, 0, 0, 2, 1, 0, 2, 9, 0, 1]), compression=1))
add("dibBitmap", bitmap_file(4, 2, bytes([0, 4, 1, 2, 3, 4, 0, 0, 0, 3, 5, 6, 7, 0, 0, 1]), compression=1))
add("dibBitmap", bitmap_file(3, 2, plain, used=16))
add("dibBitmap", bitmap_file(3, 2, plain, header=12))
add("dibBitmap", bitmap_file(3, 2, plain, bits=24))
add("dibBitmap", bitmap_file(3, 0, plain))
add("dibBitmap", bitmap_file(3, -3, plain))
add("dibBitmap", bitmap_file(3, 2, plain, cut=3))
add("dibBitmap", bitmap_file(3, 2, plain, size_delta=40))
add("dibBitmap", bitmap_file(3, 2, plain, offset=60))

# ---- journal files as the console finds them (limit chooser, bit 3 a stale cut copy's name
#      after the entry; the entry, NUL, the name, NUL, the old journal) ----
def journal(limit, entry, old, stale=None):
    head = bytes([limit | (8 if stale is not None else 0)]) + entry + b"\0"
    return head + (stale + b"\0" if stale is not None else b"") + old
lines_of = b"".join(b"N 2001/02/03 04:05:%02d.789 - entr\xc3\xa9e %d\n" % (i % 60, i) for i in range(60))
add("journalFile", journal(0, b"first entry", b""))
add("journalFile", journal(4, b"after a crash", b"N 2001/02/03 04:05:06.789 - torn \xc3\xa9"))
add("journalFile", journal(4, b"after the old lines", lines_of))
add("journalFile", journal(5, b"cut among accents", b"N 2001/02/03 - " + b"\xc3\xa9" * 1500))
add("journalFile", journal(4, b"a line longer than half", b"N x\n" + b"d" * 3000 + b"\n"))
add("journalFile", journal(6, b"marked before", b"R 2001/02/03 - old \xe2\x80\xa6 [texte coup\xc3\xa9, 12 octets]\n" * 40))
add("journalFile", journal(3, b"small limit", lines_of))
add("journalFile", journal(2, b"tiny limit", b"\xff\xfe not UTF-8 \x80\n\r\n"))
for stale in (b".cut.Ab12Cd", b".cut", b".cut.Ab-2Cd", b".cut.Ab12Cd.bak", b"cutAb12Cd"):
    add("journalFile", journal(4, b"stale copies", lines_of, stale))

for target, inputs in seeds.items():
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for i, data in enumerate(inputs):
        with open(os.path.join(folder, "seed-%02d" % i), "wb") as f:
            f.write(data)
