#pragma once

class QLabel;

// The panel beside the data table, named as the main window names its labels: what the
// rows were stored with (each value beside its caption), their unit and the sign's
// identification. A download fills it; a saved file carries it.
struct StoredDataPanel
{
    QLabel& LabelStPeriod;
    QLabel& StorePeriod;
    QLabel& LabelStAlsoH;
    QLabel& StoreAlsoH;
    QLabel& LabelStLepcso;
    QLabel& StoreLepcso;
    QLabel& LabelUnit1;
    QLabel& LabelUnit2;
    QLabel& LabelIdent;
};
