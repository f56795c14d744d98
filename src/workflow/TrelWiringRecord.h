#pragma once

#include <QList>

// The connections the central widget's init made, in order: init's own numbered rows and the
// frame step's groups (A to M) in one record; rows of absent members are listed as not made.
class TrelWiringRecord
{
public:
    // One row, as made (or left out): a numbered row of init's own wiring (group 0), or row
    // `line` of a frame group.
    struct Row
    {
        int line = 0;
        bool made = false;
        char group = 0;
    };
    // One row of the frame step: its group and row in the group.
    struct FrameRow
    {
        char group = 'A';
        int row = 0;
        bool made = false;
    };

    void add(const Row &row) { m_rows.append(row); }

    const QList<Row> &rows() const { return m_rows; }
    // Init's own rows, made and not made.
    QList<int> madeRows() const;
    QList<int> skippedRows() const;
    // The frame step's rows, in the order made.
    QList<FrameRow> frameRows() const;

private:
    QList<Row> m_rows;
};
