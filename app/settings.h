// The settings: a table of typed items loaded from and saved to the INI file
// through the profile services.
#pragma once

#include "pm.h"

// Setting ids.
enum : unsigned short {
    // Ids serve lookups in memory and must be unique in the table. The file knows an item by its
    // application and key names, so an id's number does not affect stored settings.
    PI_PRINT_STYLE = 1,
    PI_PRINT_FILENAME = 2,
    PI_PRINT_DEVICE = 3,
    PI_PRINT_HEADLINE = 4,
    PI_FIND_TEXT = 5,
    PI_FIND_REPLACE = 6,
    PI_FIND_REPLACETEXT = 7,
    PI_FIND_CASESENSITIVE = 8,
    PI_NOTELIST_DISPLAYTYPE = 9,
    PI_NOTELIST_DISPLAYDATA = 10,
    PI_FILES_NOTES = 11,
    PI_NOTE_DISPLAYTYPE = 12,
    PI_NOTE_DISPLAYDATA = 13,
    PI_AUTOSAVE_DELAY = 14,
    PI_MISC_CONFIRMCLOSE = 15,
    PI_MISC_TITLEREMOVED = 16,
};

// Item kinds.
enum : short { PK_FLAG = 0, PK_LONG = 1, PK_STRING = 2, PK_BINARY = 3 };

// Outcomes of the constructor.
enum : long {
    // Also the status when no table or no file name was given.
    PS_OK = 0,
    // The items hold their defaults and Save does nothing, as there is no handle. This replaces
    // PS_NEW_FILE if a missing file cannot be opened either.
    PS_OPEN_FAILED = 1,
    // The file carries another nonzero version; its items were not loaded.
    PS_VERSION_MISMATCH = 2,
    PS_NEW_FILE = 3,
    // The file exists but has no usable version entry; its items were loaded all the same.
    PS_NO_VERSION = 4,
};

// Passed to the constructor as the wanted version. Raising it to 3 would make a file marked 2 end
// in PS_VERSION_MISMATCH.
#define PROFILE_VERSION 2
// A relative name, so it is looked up from the current folder.
#define INI_FILE_NAME "jotta.ini"

class ProfileItem {
public:
    ProfileItem(unsigned short id, const char* application, const char* key, short kind)
        : id(id), application(application), key(key), kind(kind) {}
    virtual void SetDefault() = 0;
    virtual void Load(HINI hini) = 0;
    virtual void Save(HINI hini) = 0;

    unsigned short id;
    // Both names are kept as pointers, not copied, and must outlive the item; the table uses
    // literals.
    const char* application;
    const char* key;
    // Must match the derived class, because the typed getters and setters cast on the strength of
    // it.
    short kind;

protected:
    // Items live for the whole run and are never deleted through the base.
    ~ProfileItem() = default;
};

class FlagProfileItem : public ProfileItem {
public:
    FlagProfileItem(unsigned short id, const char* application, const char* key, long defaultValue);
    void SetDefault() override;
    void Load(HINI hini) override;
    void Save(HINI hini) override;

    int32_t value = 0;
    int32_t defaultValue;
};

class LongProfileItem : public ProfileItem {
public:
    LongProfileItem(unsigned short id, const char* application, const char* key, long defaultValue);
    void SetDefault() override;
    void Load(HINI hini) override;
    void Save(HINI hini) override;

    int32_t value = 0;
    int32_t defaultValue;
};

class StringProfileItem : public ProfileItem {
public:
    StringProfileItem(unsigned short id, const char* application, const char* key,
                      const char* defaultValue);
    void SetDefault() override;
    void Load(HINI hini) override;
    void Save(HINI hini) override;

    // Owned heap copy, replaced as a whole on each change; may be null after SetString with null.
    char* value = nullptr;
    const char* defaultValue;
};

class BinaryProfileItem : public ProfileItem {
public:
    BinaryProfileItem(unsigned short id, const char* application, const char* key,
                      const void* defaultData, unsigned long defaultSize);
    void SetDefault() override;
    void Load(HINI hini) override;
    void Save(HINI hini) override;

    // Owned, and to be changed together with size, which is its length in bytes.
    unsigned char* data = nullptr;
    const void* defaultData;
    uint32_t size = 0;
    uint32_t defaultSize;
};

class SettingsProfile {
public:
    SettingsProfile(ProfileItem** items, const char* fileName, unsigned long version);
    virtual ~SettingsProfile();

    int Save();
    // Closes the INI file without writing it, and removes it again when this
    // object made it (a start that must leave every file as it found it).
    void Discard();
    void LoadAll();
    void ResetAll();
    ProfileItem* FindItem(unsigned short id);

    long GetLong(unsigned short id);
    void SetLong(unsigned short id, long value);
    long GetFlag(unsigned short id);
    void SetFlag(unsigned short id, long value);
    void ToggleFlag(unsigned short id);
    void ClearFlag(unsigned short id);
    const char* GetString(unsigned short id);
    void SetString(unsigned short id, const char* text);
    const void* GetBinary(unsigned short id, unsigned long* size);
    void SetBinary(unsigned short id, const void* bytes, unsigned long size);

    long GetStatus() const { return status; }
    unsigned long GetVersion() const { return version; }
    // Takes effect in the file at the next Save; 0 leaves the stored entry untouched.
    void SetVersion(unsigned long v) { version = static_cast<uint32_t>(v); }
    const char* GetFileName() const { return fileName; }
    HINI GetProfile() const { return hini; }

private:
    // The caller's pointer, not a copy, so the text must outlive this object.
    const char* fileName = nullptr;
    HINI hini = NULLHANDLE;
    ProfileItem** items = nullptr;
    uint32_t version = 0;
    int32_t status = PS_OK;
};

// The NULL-terminated table of the sixteen settings, built before main runs.
extern ProfileItem* settingsItems[];
