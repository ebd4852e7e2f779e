// Little-endian fields of the notes file and of the stored display record.
// Every field is read and written with its own width, never by copying a
// structure's memory, so the layout does not depend on the compiler.
#pragma once

#include <cstdint>
#include <cstdio>

// Stream writes: true when every byte went into the stream.
inline bool WriteBytes(FILE* pf, const void* data, size_t size)
{
    return size == 0 || fwrite(data, 1, size, pf) == size;
}

inline bool WriteU8(FILE* pf, uint8_t value)
{
    return fputc(value, pf) != EOF;
}

inline bool WriteU16(FILE* pf, uint16_t value)
{
    unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    return WriteBytes(pf, b, sizeof b);
}

inline bool WriteU32(FILE* pf, uint32_t value)
{
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16),
                          static_cast<unsigned char>(value >> 24)};
    return WriteBytes(pf, b, sizeof b);
}

// Stream reads: false when the stream ended or failed before the field was
// complete; the value is then left untouched.
inline bool ReadBytes(FILE* pf, void* data, size_t size)
{
    return size == 0 || fread(data, 1, size, pf) == size;
}

inline bool ReadU8(FILE* pf, uint8_t* value)
{
    int c = fgetc(pf);
    if (c == EOF)
        return false;
    *value = static_cast<uint8_t>(c);
    return true;
}

inline bool ReadU16(FILE* pf, uint16_t* value)
{
    unsigned char b[2];
    if (!ReadBytes(pf, b, sizeof b))
        return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

inline bool ReadU32(FILE* pf, uint32_t* value)
{
    unsigned char b[4];
    if (!ReadBytes(pf, b, sizeof b))
        return false;
    *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// Fields inside a memory record.
inline void PutU16(unsigned char* p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

inline void PutU32(unsigned char* p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

inline uint16_t GetU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t GetU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
