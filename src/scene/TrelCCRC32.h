#pragma once

#include <QString>

// Table-driven CRC-32 of IEEE 802.3 (zip, PNG): reflected polynomial 0x04C11DB7,
// initial value 0xFFFFFFFF, final value inverted.
class TrelCCRC32
{
public:
    static constexpr unsigned long DefaultBufferSize = 1024 * 1024;
    // Returned by the value forms of FileCRC when the file cannot be read; it is
    // also a valid checksum, so callers that must tell use the bool forms.
    static constexpr unsigned int FileErrorCRC = 0xFFFFFFFFu;

    TrelCCRC32();

    void Initialize();
    // The low `count` bits of value in reverse order; higher bits are dropped.
    unsigned int Reflect(unsigned int value, char count) const;

    // Running update; start from 0xFFFFFFFF and invert at the end.
    void PartialCRC(unsigned int *crc, const unsigned char *data, unsigned long length) const;
    unsigned int FullCRC(const unsigned char *data, unsigned long length) const;
    void FullCRC(const unsigned char *data, unsigned long length, unsigned int *outCrc) const;

    // Checksums of a whole file, read in blocks of bufferSize bytes (0: the default).
    unsigned int FileCRC(const QString &fileName) const;
    unsigned int FileCRC(const QString &fileName, unsigned long bufferSize) const;
    bool FileCRC(const QString &fileName, unsigned int *outCrc) const;
    bool FileCRC(const QString &fileName, unsigned int *outCrc, unsigned long bufferSize) const;

private:
    unsigned int table[256];
};
