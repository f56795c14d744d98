#include "workflow/TrelWiringRecord.h"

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
