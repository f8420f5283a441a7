#pragma once

// A small table the data-file and export tests share: counts with a record, a
// restart row with a record, a collector row without one.
#include "data/DataFiles.h"
#include "data/DataTable.h"
#include "data/DateTimeValue.h"

#include <QFile>

#include <gtest/gtest.h>

inline QByteArray expectedFile(const char* name)
{
    QFile file(QStringLiteral(SIGNDESK_SOURCE_DIR "/tests/data/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

inline double at(int y, int mo, int d, int h, int mi)
{
    return *DateTimeValue::Encode(y, mo, d, h, mi);
}

// Three data rows: counts with a record, a restart row with a record, a
// collector row without one.
inline void fillTable(DataTable& table)
{
    QStringList title{QStringLiteral("D")};
    for (int k = 1; k <= 20; ++k)
        title << QStringLiteral("c%1").arg(k);
    title << "Sum" << "Avg" << "V85" << "Max" << "Min";
    table.SetRow(0, title);
    QStringList counts{QStringLiteral("03.10.2017 15:12")};
    for (int k = 1; k <= 20; ++k)
        counts << QString::number(k);
    counts << "210" << "5" << "6" << "7" << "8";
    table.SetRow(table.AppendDataRow(MeasurementRecord{at(2017, 10, 3, 15, 12), {}}), counts);
    QStringList restart{QStringLiteral("03.10.2017 15:27"), QStringLiteral("Restart")};
    while (restart.size() < 26)
        restart << QStringLiteral(" ");
    table.SetRow(table.AppendDataRow(MeasurementRecord{at(2017, 10, 3, 15, 27), "Restart"}), restart);
    table.SetRow(table.AppendDataRow(), QStringList{QStringLiteral("03.10.2017 15:42")} + QStringList(25, QStringLiteral("0")));
}

inline const DataFiles::FileHeader header{QStringLiteral("Period"), QStringLiteral("15 perc"), QStringLiteral("Lowest class"),
                        QStringLiteral("10"), QStringLiteral("Step"), QStringLiteral("10"),
                        QStringLiteral("Identification"), QStringLiteral("Fő út 7")};

