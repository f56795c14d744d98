/*
 * Computes CRC-32 checksums a byte at a time from a 256-entry table that the constructor fills.
 * The buffer and file forms both start from all ones, pass their bytes through PartialCRC and
 * invert the result at the end. The file forms feed one block at a time into the same running
 * value, so the block size does not change the checksum. The table is not altered after
 * Initialize, and the checksum methods are const.
 */
#include "TrelCCRC32.h"

#include <QFile>

#include <vector>

TrelCCRC32::TrelCCRC32()
{
    Initialize();
}

void TrelCCRC32::Initialize()
{
    constexpr unsigned int polynomial = 0x04C11DB7u;
    for (unsigned int i = 0; i < 256; ++i) {
        // Each entry is worked out highest bit first and then reversed. For i = 128, Reflect gives
        // 1, seven shifts bring it to the top bit, the eighth leaves the polynomial, and the final
        // reversal stores 0xEDB88320.
        unsigned int c = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c << 1) ^ ((c & 0x80000000u) ? polynomial : 0u);
        table[i] = Reflect(c, 32);
    }
}

unsigned int TrelCCRC32::Reflect(unsigned int value, char count) const
{
    const int bits = count > 32 ? 32 : int(count);
    unsigned int result = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    }
    return result;
}

void TrelCCRC32::PartialCRC(unsigned int *crc, const unsigned char *data,
                            unsigned long length) const
{
    if (!crc || !data)
        return;
    unsigned int value = *crc;
    for (unsigned long i = 0; i < length; ++i)
        value = (value >> 8) ^ table[(value & 0xFFu) ^ data[i]];
    *crc = value;
}

unsigned int TrelCCRC32::FullCRC(const unsigned char *data, unsigned long length) const
{
    // Empty or null data leaves this start value unchanged, so the result is 0.
    unsigned int crc = 0xFFFFFFFFu;
    PartialCRC(&crc, data, length);
    return ~crc;
}

void TrelCCRC32::FullCRC(const unsigned char *data, unsigned long length,
                         unsigned int *outCrc) const
{
    if (outCrc)
        *outCrc = FullCRC(data, length);
}

unsigned int TrelCCRC32::FileCRC(const QString &fileName) const
{
    return FileCRC(fileName, DefaultBufferSize);
}

unsigned int TrelCCRC32::FileCRC(const QString &fileName, unsigned long bufferSize) const
{
    unsigned int crc = 0;
    return FileCRC(fileName, &crc, bufferSize) ? crc : FileErrorCRC;
}

bool TrelCCRC32::FileCRC(const QString &fileName, unsigned int *outCrc) const
{
    return FileCRC(fileName, outCrc, DefaultBufferSize);
}

bool TrelCCRC32::FileCRC(const QString &fileName, unsigned int *outCrc,
                         unsigned long bufferSize) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (bufferSize == 0)
        bufferSize = DefaultBufferSize;
    std::vector<unsigned char> buffer(bufferSize);
    unsigned int crc = 0xFFFFFFFFu;
    for (;;) {
        const qint64 got = file.read(reinterpret_cast<char *>(buffer.data()), qint64(bufferSize));
        // An error partway through returns before outCrc is written, so the caller's value
        // survives every failure.
        if (got < 0)
            return false;
        if (got == 0)
            break;
        PartialCRC(&crc, buffer.data(), static_cast<unsigned long>(got));
    }
    if (outCrc)
        *outCrc = ~crc;
    return true;
}
