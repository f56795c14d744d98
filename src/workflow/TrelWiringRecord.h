#pragma once

#include <QList>
#include <QMetaObject>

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

    // Records one of init's numbered rows; a failed connect is logged and recorded as not
    // made.
    void wire(int line, const QMetaObject::Connection &connection);
    void skipRow(int line);
    // Records one row of a frame group, as wire does for init's.
    void wireFrame(char group, int row, const QMetaObject::Connection &connection);
    // A frame row whose sender or receiver is absent, or that another part of the window makes.
    void skipFrameRow(char group, int row);
    // A connection outside the numbered rows: only a failure is logged.
    static void checked(const QMetaObject::Connection &connection, const char *what);

    const QList<Row> &rows() const { return m_rows; }
    // Init's own rows, made and not made.
    QList<int> madeRows() const;
    QList<int> skippedRows() const;
    // The frame step's rows, in the order made.
    QList<FrameRow> frameRows() const;

private:
    QList<Row> m_rows;
};
