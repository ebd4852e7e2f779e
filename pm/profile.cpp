// Profile services on an INI text file.
//
// One "[application]" section per application and one "key = value" line per
// key, in the order in which they were first written. A value written as
// text is a double-quoted string with escapes; a value written as bytes is
// "hex:" followed by two hex digits per byte. Every value is bytes: a text
// is its bytes and the terminating NUL, so PrfQueryProfileSize of "abc" is 4.
//
// PrfWrite* calls change the profile in memory; PrfCloseProfile writes the
// whole file at once, so a run's changes reach it all together or not at all:
// a temporary file in the same folder, every write checked, fsync, rename
// over the old file. PrfCloseProfile returns FALSE when that fails.
//
// PrfQueryProfileData with a buffer shorter than the value copies nothing
// and returns FALSE: a partial value is never mistaken for a whole one.
//
// A key whose value does not parse (a damaged line) is there but cannot be
// read: PrfQueryProfileSize finds it with a size of 0, PrfQueryProfileData
// and PrfQueryProfileString answer as for a missing key, and the file loses
// the line at the next write. So a reader can tell damage from absence.

#include "pm.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class ValueForm { Text, Bytes, Unreadable };

struct ProfileKey {
    std::string name;
    std::string bytes;   // the value; a text keeps its terminating NUL
    ValueForm form;      // how it was written, and so how it is stored
};

struct ProfileApp {
    std::string name;
    std::vector<ProfileKey> keys;   // in the order of their first write
};

struct Profile {
    std::string path;               // the file, symbolic links resolved
    std::vector<ProfileApp> apps;   // in the order of their first write
    bool dirty = false;             // memory holds changes the file lacks
};

struct ProfileSlot {
    std::unique_ptr<Profile> profile;   // nullptr: the slot is free
    uint16_t generation = 0;            // tells a stale handle from a live one
};

// Handles are (generation << 16) | (slot + 1); one lock guards the table and
// every profile in it.
std::mutex profilesMutex;
std::vector<ProfileSlot> profileSlots;

HINI makeHandle(size_t slot, uint16_t generation)
{
    return (static_cast<HINI>(generation) << 16) | static_cast<HINI>(slot + 1);
}

Profile* findProfile(HINI hini)
{
    size_t slot = (hini & 0xFFFF);
    if (slot == 0 || slot > profileSlots.size() || hini == HINI_USERPROFILE)
        return nullptr;
    ProfileSlot& s = profileSlots[slot - 1];
    if (!s.profile || s.generation != (hini >> 16))
        return nullptr;
    return s.profile.get();
}

ProfileApp* findApp(Profile& p, const char* app)
{
    for (ProfileApp& a : p.apps)
        if (a.name == app)
            return &a;
    return nullptr;
}

ProfileKey* findKey(Profile& p, const char* app, const char* key)
{
    ProfileApp* a = findApp(p, app);
    if (!a)
        return nullptr;
    for (ProfileKey& k : a->keys)
        if (k.name == key)
            return &k;
    return nullptr;
}

// The key when its value can be read; a damaged one counts as missing.
ProfileKey* findReadableKey(Profile& p, const char* app, const char* key)
{
    ProfileKey* k = findKey(p, app, key);
    return k && k->form != ValueForm::Unreadable ? k : nullptr;
}

// ---- writing the file ---------------------------------------------------------

// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
size_t utf8Length(const std::string& s, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return 0;
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::string quoted(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (size_t n = utf8Length(s, i)) {
                out.append(s, i, n);
                i += n;
                continue;
            }
        }
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out + "\"";
}

// A name is written bare when it reads back the same; otherwise quoted.
std::string nameText(const std::string& name, char terminator)
{
    bool bare = !name.empty() && name.front() != ' ' && name.front() != '\t' &&
                name.back() != ' ' && name.back() != '\t' && name.front() != '"' &&
                name.front() != '[' && name.front() != ';' && name.front() != '#';
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c >= 0x80 || c == static_cast<unsigned char>(terminator))
            bare = false;
    return bare ? name : quoted(name);
}

std::string valueText(const ProfileKey& k)
{
    if (k.form == ValueForm::Text) {
        std::string text = k.bytes;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return quoted(text);
    }
    static const char hex[] = "0123456789abcdef";
    std::string out = "hex:";
    for (unsigned char c : k.bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string fileText(const Profile& p)
{
    std::string out;
    for (const ProfileApp& a : p.apps) {
        if (!out.empty())
            out += '\n';
        out += "[" + nameText(a.name, ']') + "]\n";
        for (const ProfileKey& k : a.keys)
            if (k.form != ValueForm::Unreadable)
                out += nameText(k.name, '=') + " = " + valueText(k) + "\n";
    }
    return out;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces the file with the profile's contents; the old file stays whole
// until the new one is complete on disk.
bool writeProfileFile(Profile& p)
{
    static unsigned counter = 0;
    std::string temp = p.path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(++counter);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = true;
    if (::stat(p.path.c_str(), &st) == 0)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, fileText(p)) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), p.path.c_str()) == 0;
    if (!ok) {
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(folderOf(p.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    p.dirty = false;
    return true;
}

// ---- reading the file ---------------------------------------------------------

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(const std::string& s, size_t& i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
}

// Reads a quoted string starting at s[i] (the opening quote); i ends after
// the closing quote. False when it does not parse.
bool parseQuoted(const std::string& s, size_t& i, std::string& out)
{
    out.clear();
    ++i;
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= s.size())
            return false;
        char e = s[i++];
        switch (e) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
            if (i + 2 > s.size())
                return false;
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool parseValue(const std::string& s, size_t i, ProfileKey& k)
{
    skipBlanks(s, i);
    if (i < s.size() && s[i] == '"') {
        if (!parseQuoted(s, i, k.bytes))
            return false;
        skipBlanks(s, i);
        if (i != s.size())
            return false;
        k.bytes += '\0';
        k.form = ValueForm::Text;
        return true;
    }
    if (s.compare(i, 4, "hex:") != 0)
        return false;
    i += 4;
    k.bytes.clear();
    k.form = ValueForm::Bytes;
    for (;;) {
        skipBlanks(s, i);
        if (i == s.size())
            return true;
        if (i + 1 >= s.size())
            return false;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        k.bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
}

std::string trimmed(const std::string& s, size_t from, size_t to)
{
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

void storeKey(ProfileApp& app, ProfileKey&& k)
{
    for (ProfileKey& old : app.keys)
        if (old.name == k.name) {
            old = std::move(k);   // a repeated key: the last one counts
            return;
        }
    app.keys.push_back(std::move(k));
}

ProfileApp* appNamed(Profile& p, const std::string& name)
{
    for (ProfileApp& a : p.apps)
        if (a.name == name)
            return &a;
    p.apps.push_back({name, {}});
    return &p.apps.back();
}

// Takes what can be read; a line that does not parse is skipped, and so are
// the keys under a section header that does not parse.
void parseProfile(Profile& p, const std::string& text)
{
    ProfileApp* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t i = 0;
        skipBlanks(line, i);
        if (i == line.size() || line[i] == ';' || line[i] == '#')
            continue;
        if (line[i] == '[') {
            current = nullptr;
            std::string name;
            ++i;
            skipBlanks(line, i);
            if (i < line.size() && line[i] == '"') {
                if (!parseQuoted(line, i, name))
                    continue;
                skipBlanks(line, i);
                if (i >= line.size() || line[i] != ']')
                    continue;
            } else {
                size_t close = line.rfind(']');
                if (close == std::string::npos || close < i)
                    continue;
                name = trimmed(line, i, close);
            }
            if (!name.empty())
                current = appNamed(p, name);
            continue;
        }
        if (!current)
            continue;
        ProfileKey k;
        if (line[i] == '"') {
            if (!parseQuoted(line, i, k.name))
                continue;
            skipBlanks(line, i);
            if (i >= line.size() || line[i] != '=')
                continue;
        } else {
            size_t eq = line.find('=', i);
            if (eq == std::string::npos)
                continue;
            k.name = trimmed(line, i, eq);
            i = eq;
        }
        if (k.name.empty())
            continue;
        if (!parseValue(line, i + 1, k)) {
            k.bytes.clear();
            k.form = ValueForm::Unreadable;
        }
        storeKey(*current, std::move(k));
    }
}

bool readFile(const std::string& path, std::string& text)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Writes one value (or, with bytes NULL, removes the key) in memory.
BOOL writeValue(HINI hini, PCSZ pszApp, PCSZ pszKey, const char* bytes, size_t size,
                ValueForm form)
{
    if (!pszApp || !*pszApp)
        return FALSE;
    std::lock_guard lock(profilesMutex);
    Profile* p = findProfile(hini);
    if (!p)
        return FALSE;
    if (!pszKey) {
        // No key: the whole application goes.
        for (auto it = p->apps.begin(); it != p->apps.end(); ++it)
            if (it->name == pszApp) {
                p->apps.erase(it);
                break;
            }
    } else if (!bytes) {
        if (ProfileApp* a = findApp(*p, pszApp)) {
            for (auto it = a->keys.begin(); it != a->keys.end(); ++it)
                if (it->name == pszKey) {
                    a->keys.erase(it);
                    break;
                }
        }
    } else {
        if (!*pszKey)
            return FALSE;
        ProfileApp* a = appNamed(*p, pszApp);
        storeKey(*a, ProfileKey{pszKey, std::string(bytes, size), form});
    }
    p->dirty = true;
    return TRUE;
}

}  // namespace

HINI PrfOpenProfile(HAB, PCSZ pszFileName)
{
    if (!pszFileName || !*pszFileName)
        return NULLHANDLE;
    auto p = std::make_unique<Profile>();
    // A profile reached through a symbolic link is replaced where it lives.
    char resolved[PATH_MAX];
    p->path = ::realpath(pszFileName, resolved) ? resolved : pszFileName;

    struct stat st;
    if (::stat(p->path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return NULLHANDLE;
        std::string text;
        if (!readFile(p->path, text))
            return NULLHANDLE;
        parseProfile(*p, text);
    } else {
        if (errno != ENOENT)
            return NULLHANDLE;
        int fd = ::open(p->path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            return NULLHANDLE;
        if (::close(fd) != 0)
            return NULLHANDLE;
        // Later writes go to this file even if the current folder changes.
        if (::realpath(p->path.c_str(), resolved))
            p->path = resolved;
    }

    std::lock_guard lock(profilesMutex);
    size_t slot = 0;
    while (slot < profileSlots.size() && profileSlots[slot].profile)
        ++slot;
    if (slot == profileSlots.size()) {
        if (slot >= 0xFFFF)
            return NULLHANDLE;
        profileSlots.emplace_back();
    }
    ProfileSlot& s = profileSlots[slot];
    s.generation = static_cast<uint16_t>(s.generation + 1);
    if (s.generation == 0)
        s.generation = 1;
    s.profile = std::move(p);
    return makeHandle(slot, s.generation);
}

BOOL PrfCloseProfile(HINI hini)
{
    std::lock_guard lock(profilesMutex);
    Profile* p = findProfile(hini);
    if (!p)
        return FALSE;
    bool ok = !p->dirty || writeProfileFile(*p);
    profileSlots[(hini & 0xFFFF) - 1].profile.reset();
    return ok ? TRUE : FALSE;
}

BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulSize)
{
    if (!pszApp || !pszKey || !pulSize)
        return FALSE;
    std::lock_guard lock(profilesMutex);
    Profile* p = findProfile(hini);
    ProfileKey* k = p ? findKey(*p, pszApp, pszKey) : nullptr;
    if (!k)
        return FALSE;
    *pulSize = static_cast<ULONG>(k->bytes.size());
    return TRUE;
}

BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                         PULONG pulBufferLength)
{
    if (!pszApp || !pszKey || !pulBufferLength)
        return FALSE;
    std::lock_guard lock(profilesMutex);
    Profile* p = findProfile(hini);
    ProfileKey* k = p ? findReadableKey(*p, pszApp, pszKey) : nullptr;
    if (!k || k->bytes.size() > *pulBufferLength || (!pBuffer && !k->bytes.empty())) {
        *pulBufferLength = 0;
        return FALSE;
    }
    if (!k->bytes.empty())
        std::memcpy(pBuffer, k->bytes.data(), k->bytes.size());
    *pulBufferLength = static_cast<ULONG>(k->bytes.size());
    return TRUE;
}

ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault,
                            PVOID pBuffer, ULONG cchBufferMax)
{
    if (!pBuffer || cchBufferMax == 0)
        return 0;
    std::string text;
    bool found = false;
    if (pszApp && pszKey) {
        std::lock_guard lock(profilesMutex);
        Profile* p = findProfile(hini);
        if (ProfileKey* k = p ? findReadableKey(*p, pszApp, pszKey) : nullptr) {
            // The text ends at the first NUL, or with the value.
            text = k->bytes.substr(0, k->bytes.find('\0'));
            found = true;
        }
    }
    if (!found) {
        if (!pszDefault) {
            static_cast<char*>(pBuffer)[0] = '\0';
            return 0;
        }
        text = pszDefault;
    }
    size_t n = std::min<size_t>(text.size(), cchBufferMax - 1);
    std::memcpy(pBuffer, text.data(), n);
    static_cast<char*>(pBuffer)[n] = '\0';
    return static_cast<ULONG>(n + 1);
}

LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault)
{
    if (!pszApp || !pszKey)
        return sDefault;
    std::string text;
    {
        std::lock_guard lock(profilesMutex);
        Profile* p = findProfile(hini);
        ProfileKey* k = p ? findReadableKey(*p, pszApp, pszKey) : nullptr;
        if (!k)
            return sDefault;
        text = k->bytes.substr(0, k->bytes.find('\0'));
    }
    size_t i = 0;
    skipBlanks(text, i);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    if (negative)
        value = -value;
    return static_cast<LONG>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLen)
{
    return writeValue(hini, pszApp, pszKey, static_cast<const char*>(pData),
                      pData ? cchDataLen : 0, ValueForm::Bytes);
}

BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData)
{
    return writeValue(hini, pszApp, pszKey, pszData, pszData ? std::strlen(pszData) + 1 : 0,
                      ValueForm::Text);
}
