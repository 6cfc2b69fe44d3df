/*
 * Keeps the record list's rows in memory, one fixed-size array of strings per row; rows are
 * appended in order and only cleared all at once.
 */
#include "memoryrecordrowstore.h"

void MemoryRecordRowStore::clearRows() { m_rows.clear(); }

void MemoryRecordRowStore::appendRow(const QString& number, const QString& fileName, const QString& event,
                                     const QString& type)
{
    m_rows.append({number, fileName, event, type});
}

int MemoryRecordRowStore::rowCount() const { return int(m_rows.size()); }

QString MemoryRecordRowStore::cell(int row, int column) const
{
    // A row or column out of range gives an empty string, so a caller may ask for any cell.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= kColumnCount)
        return {};
    return m_rows[row][std::size_t(column)];
}
