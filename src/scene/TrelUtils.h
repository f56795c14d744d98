#pragma once

#include "LayerMetaInfo.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QHostAddress;

// Small static helpers shared across the application. Pixels are 32-bit ARGB values.
class TrelUtils : public QObject
{
    Q_OBJECT
public:
    static bool IsWhite(const unsigned int &pixel);
    static bool IsBlack(const unsigned int &pixel);
    // Fully transparent (any colour) or white.
    static bool IsBackGround(const unsigned int &pixel);

    // Lower-case hex, left-padded with '0' to `width`; never cut.
    static QString Convert2Hex(int value, int width);

    // Non-loopback, non-null IPv4 addresses in the order the system lists them.
    static QHostAddress getLocalAddress();
    static QList<QHostAddress> getLocalAddresses();

    // Whole file as UTF-8; empty when unreadable.
    static QString loadStyleSheet(const QString &path);

    // Append one entry per 16-bit (0xFF1A) or 32-bit (0xFFFFFF1A) little-endian layer
    // marker at aligned offsets. The list is not cleared. False when the file cannot be read.
    static bool genSliceFileIndex(const QString &path, QSharedPointer<QList<LayerMetaInfo>> index);
    static bool genSliceFileIndex2(const QString &path, QSharedPointer<QList<LayerMetaInfo>> index);

    static QString getPrinterTypeName();
    static QString getPrinterTypeValue();
    static void setPrinterTypeName(const QString &name);

    // Once-per-version welcome flag: a stored false is never turned back to true.
    static bool getShowHello();
    static void setShowHello(bool show);
};
