#pragma once

// The cells of one made-up traffic row for the benchmarks: the date text, 20
// class counts that vary from row to row, sum, average, V85, maximum, minimum.
#include <QString>
#include <QStringList>

inline QStringList trafficRowCells(int row, const QString& dateText)
{
    QStringList cells{dateText};
    int sum = 0;
    for (int k = 1; k <= 20; ++k) {
        const int count = (row * 7 + k * 13) % 97;
        sum += count;
        cells.append(QString::number(count));
    }
    cells << QString::number(sum) << QString::number(50 + row % 40) << QString::number(60 + row % 40)
          << QString::number(120 + row % 40) << QString::number(10 + row % 9);
    return cells;
}
