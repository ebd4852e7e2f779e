// The settings profile: sixteen typed items, loaded from the INI file when
// the object is made and written back when it is destroyed.
#include "settings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app.h"

namespace {

// A fresh heap copy of a text (NULL stays NULL); the item that receives it
// owns it.
char* copyText(const char* text)
{
    // NULL and "" stay distinct: NULL gives no copy, "" a copy of one byte.
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// Size 0 still gives a pointer that is not NULL and must be freed with delete[].
unsigned char* copyBytes(const void* bytes, unsigned long size)
{
    unsigned char* copy = new unsigned char[size];
    if (size && bytes)
        std::memcpy(copy, bytes, size);
    return copy;
}

// Flag and long values are stored as their 4 bytes, little-endian.
bool loadValue(HINI hini, const ProfileItem& item, int32_t& value)
{
    unsigned char bytes[4] = {};
    // In: the room in bytes. Out: the length found, which the test below compares with 4.
    ULONG size = sizeof bytes;
    // A value of another length is not one of ours: the default applies.
    if (!PrfQueryProfileData(hini, item.application, item.key, bytes, &size) || size != 4)
        return false;
    // Each byte is widened to unsigned before the shift, so that the top one cannot shift into a
    // sign bit. Bytes 2C 01 00 00 give 44 + 256 = 300; four bytes FF give -1. On failure value is
    // left untouched.
    value = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                 uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return true;
}

// The reverse of loadValue. Shifts rather than a memory copy keep the stored order the same on any
// processor: 300 becomes 2C 01 00 00.
void saveValue(HINI hini, const ProfileItem& item, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
    PrfWriteProfileData(hini, item.application, item.key, bytes, sizeof bytes);
}

}  // namespace

// ---- FlagProfileItem --------------------------------------------------------

FlagProfileItem::FlagProfileItem(unsigned short id, const char* application, const char* key,
                                 long defaultValue)
    : ProfileItem(id, application, key, PK_FLAG), defaultValue(static_cast<int32_t>(defaultValue))
{
    // In a constructor the virtual call reaches this class's own version, so the item has a usable
    // value before any profile is opened.
    SetDefault();
}

void FlagProfileItem::SetDefault() { value = defaultValue; }

// A missing or ill-sized entry puts the default back, whatever the value was before. The string
// and binary items instead keep their current value when the entry is missing.
void FlagProfileItem::Load(HINI hini)
{
    if (!loadValue(hini, *this, value))
        SetDefault();
}

void FlagProfileItem::Save(HINI hini) { saveValue(hini, *this, value); }

// ---- LongProfileItem --------------------------------------------------------

LongProfileItem::LongProfileItem(unsigned short id, const char* application, const char* key,
                                 long defaultValue)
    : ProfileItem(id, application, key, PK_LONG), defaultValue(static_cast<int32_t>(defaultValue))
{
    SetDefault();
}

void LongProfileItem::SetDefault() { value = defaultValue; }

// Stored exactly like a flag; only the kind differs, and it makes GetLong and GetFlag refuse each
// other's items.
void LongProfileItem::Load(HINI hini)
{
    if (!loadValue(hini, *this, value))
        SetDefault();
}

void LongProfileItem::Save(HINI hini) { saveValue(hini, *this, value); }

// ---- StringProfileItem ------------------------------------------------------

StringProfileItem::StringProfileItem(unsigned short id, const char* application, const char* key,
                                     const char* defaultValue)
    : ProfileItem(id, application, key, PK_STRING), defaultValue(defaultValue)
{
    // SetDefault frees the old value first, which works here because value starts as nullptr. The
    // default text itself is not copied and must outlive the item.
    SetDefault();
}

void StringProfileItem::SetDefault()
{
    // Pointers obtained from GetString before this are dead afterwards.
    delete[] value;
    value = copyText(defaultValue);
}

void StringProfileItem::Load(HINI hini)
{
    ULONG size = 0;
    // Missing, or there but unreadable (size 0: a text has at least its NUL):
    // the default stays.
    if (!PrfQueryProfileSize(hini, application, key, &size) || size == 0)
        return;
    // One byte more than asked for, zeroed, so the buffer always ends in NUL.
    std::vector<char> buffer(size_t(size) + 1, '\0');
    PrfQueryProfileString(hini, application, key, defaultValue, buffer.data(), size);
    // The copy ends at the first NUL, so it can be shorter than the stored size. It is made before
    // the old value is freed, so a failed allocation leaves the item intact.
    char* text = copyText(buffer.data());
    delete[] value;
    value = text;
}

// A NULL value is written as an empty text and so comes back as "" rather than NULL.
void StringProfileItem::Save(HINI hini)
{
    PrfWriteProfileString(hini, application, key, value ? value : "");
}

// ---- BinaryProfileItem ------------------------------------------------------

BinaryProfileItem::BinaryProfileItem(unsigned short id, const char* application, const char* key,
                                     const void* defaultData, unsigned long defaultSize)
    : ProfileItem(id, application, key, PK_BINARY),
      defaultData(defaultData),
      defaultSize(static_cast<uint32_t>(defaultSize))
{
    SetDefault();
}

// data and size always change together, here and in Load and SetBinary, since readers rely on size
// to know how far data reaches.
void BinaryProfileItem::SetDefault()
{
    delete[] data;
    data = copyBytes(defaultData, defaultSize);
    size = defaultSize;
}

void BinaryProfileItem::Load(HINI hini)
{
    ULONG stored = 0;
    if (!PrfQueryProfileSize(hini, application, key, &stored))
        return;
    // Read into a separate block, so that the current data is replaced only once the outcome is
    // known. Ownership passes to the item on success; otherwise the block is freed.
    unsigned char* block = new unsigned char[stored];
    ULONG read = stored;
    if (PrfQueryProfileData(hini, application, key, block, &read)) {
        delete[] data;
        data = block;
        size = read;
    } else {
        // There but unreadable (a damaged line) is no record, yet not a missing
        // one either: one byte, the size of no record, so that its reader takes
        // the defaults as for a record of the wrong size.
        delete[] block;
        delete[] data;
        data = new unsigned char[1]();
        size = 1;
    }
}

void BinaryProfileItem::Save(HINI hini)
{
    PrfWriteProfileData(hini, application, key, data, size);
}

// ---- SettingsProfile --------------------------------------------------------

SettingsProfile::SettingsProfile(ProfileItem** items, const char* fileName, unsigned long version)
{
    // Without a table the object stays inert: the handle and the table remain null, and the other
    // methods test for that.
    if (!items)
        return;
    this->items = items;
    // Defaults come first, so each early return below leaves every item with a valid value.
    ResetAll();
    if (!fileName)
        return;
    // Only the pointer is kept, and Discard uses it later, so the name must outlive this object.
    this->fileName = fileName;
    status = PS_OK;

    // Must be asked before the profile is opened, since opening can create the file and
    // PS_NEW_FILE would then never be seen.
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        status = PS_NEW_FILE;
        // Clears the parameter, not the member, which skips the version check below: a new file
        // has no version to compare.
        version = 0;
    }
    hini = PrfOpenProfile(hab, fileName);
    if (hini == NULLHANDLE) {
        status = PS_OPEN_FAILED;
        return;
    }
    // A file without a version is still loaded, with PS_NO_VERSION as a note. A different one, say
    // 1 where main passes 2, returns before LoadAll, so the items keep their defaults.
    if (version != 0) {
        this->version = static_cast<uint32_t>(PrfQueryProfileInt(hini, "Profile", "Version", 0));
        if (this->version == 0) {
            status = PS_NO_VERSION;
        } else if (this->version != version) {
            status = PS_VERSION_MISMATCH;
            return;
        }
    }
    LoadAll();
}

// Saving needs the open handle, so it comes before the close. After Discard the handle is null and
// neither happens.
SettingsProfile::~SettingsProfile()
{
    Save();
    if (hini != NULLHANDLE)
        PrfCloseProfile(hini);
    hini = NULLHANDLE;
}

// Returns 0 when there is no open profile or no table, else 1. The 1 says that the items were
// handed over, not that each write succeeded.
int SettingsProfile::Save()
{
    if (hini == NULLHANDLE || !items)
        return 0;
    if (version != 0) {
        // A 32-bit version has at most 10 digits, so 16 bytes are enough with the NUL.
        char text[16];
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(version));
        PrfWriteProfileString(hini, "Profile", "Version", text);
    }
    for (ProfileItem** item = items; *item; ++item)
        (*item)->Save(hini);
    return 1;
}

// Afterwards the values in memory can still be read, but Save, LoadAll and the destructor no
// longer touch the file.
void SettingsProfile::Discard()
{
    if (hini == NULLHANDLE)
        return;
    PrfCloseProfile(hini);   // nothing was written to it: the file stays as it is
    hini = NULLHANDLE;
    std::error_code ec;
    // All three tests guard the removal: the file was absent at the start, is a regular file and
    // is still empty, so content written meanwhile by another program survives. If the size cannot
    // be read, file_size returns the largest value, not 0, and the file stays.
    if (status == PS_NEW_FILE && fileName && std::filesystem::is_regular_file(fileName, ec) &&
        std::filesystem::file_size(fileName, ec) == 0)
        std::filesystem::remove(fileName, ec);
}

void SettingsProfile::LoadAll()
{
    if (hini == NULLHANDLE || !items)
        return;
    for (ProfileItem** item = items; *item; ++item)
        (*item)->Load(hini);
}

void SettingsProfile::ResetAll()
{
    if (!items)
        return;
    for (ProfileItem** item = items; *item; ++item)
        (*item)->SetDefault();
}

// Searches in table order up to the closing NULL; with a duplicate id the first item wins. The
// result is the table's own item, not a copy.
ProfileItem* SettingsProfile::FindItem(unsigned short id)
{
    if (!items)
        return nullptr;
    for (ProfileItem** item = items; *item; ++item)
        if ((*item)->id == id)
            return *item;
    return nullptr;
}

namespace {

// The item of that id when it is of the wanted kind, else NULL.
template <class Item>
Item* itemOfKind(SettingsProfile& settings, unsigned short id, short kind)
{
    ProfileItem* item = settings.FindItem(id);
    // The cast is sound only because each item class passes its own kind to the base; a caller
    // must pair Item with the matching kind.
    return item && item->kind == kind ? static_cast<Item*>(item) : nullptr;
}

}  // namespace

// An unknown id or an item of another kind gives 0, which looks the same as a stored 0.
long SettingsProfile::GetLong(unsigned short id)
{
    auto* item = itemOfKind<LongProfileItem>(*this, id, PK_LONG);
    return item ? item->value : 0;
}

// Changes memory only; the file follows at the next Save. An id that does not fit is ignored.
// Where long has 64 bits, just the low 32 are kept: 4294967301 becomes 5.
void SettingsProfile::SetLong(unsigned short id, long value)
{
    if (auto* item = itemOfKind<LongProfileItem>(*this, id, PK_LONG))
        item->value = static_cast<int32_t>(value);
}

long SettingsProfile::GetFlag(unsigned short id)
{
    auto* item = itemOfKind<FlagProfileItem>(*this, id, PK_FLAG);
    return item ? item->value : 0;
}

void SettingsProfile::SetFlag(unsigned short id, long value)
{
    if (auto* item = itemOfKind<FlagProfileItem>(*this, id, PK_FLAG))
        item->value = static_cast<int32_t>(value);
}

void SettingsProfile::ToggleFlag(unsigned short id)
{
    // Any value other than 0 counts as set, so 5 turns into 0 and then into 1.
    if (auto* item = itemOfKind<FlagProfileItem>(*this, id, PK_FLAG))
        item->value = item->value == 0 ? 1 : 0;
}

void SettingsProfile::ClearFlag(unsigned short id)
{
    if (auto* item = itemOfKind<FlagProfileItem>(*this, id, PK_FLAG))
        item->value = 0;
}

// Never returns NULL. The text belongs to the item and is valid until the item is next set, reset
// or loaded.
const char* SettingsProfile::GetString(unsigned short id)
{
    auto* item = itemOfKind<StringProfileItem>(*this, id, PK_STRING);
    return item && item->value ? item->value : "";
}

void SettingsProfile::SetString(unsigned short id, const char* text)
{
    if (auto* item = itemOfKind<StringProfileItem>(*this, id, PK_STRING)) {
        // Copy first: text may be the item's own value.
        char* copy = copyText(text);
        delete[] item->value;
        item->value = copy;
    }
}

// The block stays the item's property, as with GetString. Callers should check the size before
// reading it as a record: an unreadable entry shows up as one byte.
const void* SettingsProfile::GetBinary(unsigned short id, unsigned long* size)
{
    auto* item = itemOfKind<BinaryProfileItem>(*this, id, PK_BINARY);
    if (size)
        *size = item && item->data ? item->size : 0;
    return item ? item->data : nullptr;
}

void SettingsProfile::SetBinary(unsigned short id, const void* bytes, unsigned long size)
{
    auto* item = itemOfKind<BinaryProfileItem>(*this, id, PK_BINARY);
    // NULL with size 0 is accepted and empties the item; NULL with a larger size leaves it as it
    // was.
    if (!item || (!bytes && size))
        return;
    // Copy first: bytes may be the item's own block.
    unsigned char* copy = copyBytes(bytes, size);
    delete[] item->data;
    item->data = copy;
    item->size = static_cast<uint32_t>(size);
}
