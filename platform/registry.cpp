// Values, key contents, names and where the store lives; the store itself is in
// registrystore.cpp and the registry*.cpp files beside it (registrystoreInternal.h).
#include "platform/registry.h"

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

// ---- values and key contents ----

registryValue registryValue::dword(std::string name, uint32_t value)
{
    // Each pass shifts one byte lower into place, so the order does not depend on the machine:
    // 0x12345678 is stored as 78 56 34 12.
    registryValue v;
    v.name = std::move(name);
    v.type = registryDword;
    for (int i = 0; i < 4; ++i)
        v.data += static_cast<char>((value >> (8 * i)) & 0xFF);
    return v;
}

registryValue registryValue::string(std::string name, std::string_view text)
{
    registryValue v;
    v.name = std::move(name);
    v.type = registryString;
    v.data.assign(text);
    // The terminator is part of the stored data: asString refuses a string without it, and
    // boundedSize leaves it out of the count.
    v.data += '\0';
    return v;
}

registryValue registryValue::binary(std::string name, std::string_view bytes)
{
    registryValue v;
    v.name = std::move(name);
    v.type = registryBinary;
    v.data.assign(bytes);
    return v;
}

bool registryValue::asDword(uint32_t& out) const
{
    if (type != registryDword || data.size() != 4)
        return false;
    out = 0;
    // Starts at the most significant byte, the last one stored, undoing what dword() wrote. The
    // cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bits
    // already gathered.
    for (int i = 3; i >= 0; --i)
        out = (out << 8) | static_cast<unsigned char>(data[i]);
    return true;
}

bool registryValue::asString(std::string& out) const
{
    if (type != registryString || data.empty() || data.back() != '\0')
        return false;
    out.assign(data, 0, data.size() - 1);
    return true;
}

size_t registryValue::boundedSize() const
{
    // The emptiness test must come before back(), which needs at least one byte. A string "abc"
    // stored as four bytes counts as 3; binary data ending in zero keeps its full length.
    const bool text = (type == registryString || type == registryExpandString) && !data.empty() && data.back() == '\0';
    return text ? data.size() - 1 : data.size();
}

bool registryNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only a to z are folded, byte by byte and whatever the locale; bytes above 0x7F must match
    // exactly, so accented letters that differ in case make different names.
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

registryValue* registryKeyContents::find(std::string_view name)
{
    for (auto& v : values)
        if (registryNamesEqual(v.name, name))
            return &v;
    return nullptr;
}

const registryValue* registryKeyContents::find(std::string_view name) const
{
    return const_cast<registryKeyContents*>(this)->find(name);
}

void registryKeyContents::set(registryValue value)
{
    // Assigning over the old entry keeps its place in the creation order; only a new name goes to
    // the end.
    if (registryValue* old = find(value.name))
        *old = std::move(value);
    else
        values.push_back(std::move(value));
}

bool registryKeyContents::remove(std::string_view name)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (registryNamesEqual(it->name, name)) {
            values.erase(it);
            return true;
        }
    }
    return false;
}

// ---- where the files are ----

std::string registryConfigFolder()
{
    const char* dir = std::getenv("MORVIK_CONFIG_DIR");
    if (dir && *dir)
        return dir;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and the search goes on to HOME, whereas
    // MORVIK_CONFIG_DIR above is taken as it stands.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/morvik";
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    // The user database is asked only when HOME is unset or empty. If it gives no folder either,
    // the result is empty, and registryHiveFile passes that on instead of naming a file at the
    // root.
    if (h.empty()) {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            h = found->pw_dir;
    }
    if (h.empty())
        return "";
    return h + "/.config/morvik";
}

std::string registryHiveFile(registryHive hive)
{
    std::string folder = registryConfigFolder();
    if (folder.empty())
        return "";
    // Both hives share one database, so that an import replaces them in one transaction.
    (void)hive;
    return folder + "/settings.db";
}
