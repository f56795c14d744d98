#include "workflow/TrelWiringRecord.h"

#include <QtGlobal>

void TrelWiringRecord::wire(int line, const QMetaObject::Connection &connection)
{
    const bool made = bool(connection);
    if (!made)
        qWarning("TrelMainWidget: connection %d could not be made", line);
    add({line, made});
}

void TrelWiringRecord::wireFrame(char group, int row, const QMetaObject::Connection &connection)
{
    const bool made = bool(connection);
    if (!made)
        qWarning("TrelMainWidget: the frame's connection %c%d could not be made", group, row);
    add({row, made, group});
}

void TrelWiringRecord::skipFrameRow(char group, int row)
{
    add({row, false, group});
}

void TrelWiringRecord::checked(const QMetaObject::Connection &connection, const char *what)
{
    if (!connection)
        qWarning("TrelMainWidget: the frame's connection %s could not be made", what);
}

void TrelWiringRecord::skipRow(int line)
{
    add({line, false});
}

QList<int> TrelWiringRecord::madeRows() const
{
    QList<int> lines;
    for (const Row &row : m_rows)
        if (row.made && !row.group)
            lines.append(row.line);
    return lines;
}

QList<int> TrelWiringRecord::skippedRows() const
{
    QList<int> lines;
    for (const Row &row : m_rows)
        if (!row.made && !row.group)
            lines.append(row.line);
    return lines;
}

QList<TrelWiringRecord::FrameRow> TrelWiringRecord::frameRows() const
{
    QList<FrameRow> frame;
    for (const Row &row : m_rows)
        if (row.group)
            frame.append({row.group, row.line, row.made});
    return frame;
}
