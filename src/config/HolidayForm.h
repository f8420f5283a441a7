#pragma once

#include "app/Form.h"

class QCalendarWidget;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class ReplyPayload;
class StringGrid;

// The special days: up to ten dates on which the sign runs the weekday, the
// Saturday or the Sunday schedule. Opened from the general-parameters dialog;
// its grid is read and written by the parameter chains whether shown or not.
class TSpecDaysForm : public TForm
{
    Q_OBJECT
public:
    explicit TSpecDaysForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void ButtonAddClick();
    void ButtonClearClick();
    void GridSpecDaysClick();
    void ButtonCloseClick();

    // Reply 'q' into the grid (inside the receive tick).
    void DecodeReply(const ReplyPayload& reply);
    // The entries of the day-type list.
    QStringList DayNames() const;

    StringGrid* GridSpecDays;
    QCalendarWidget* MonthCalendar1;
    QComboBox* SpecDaysComboBox;
    QPushButton* ButtonAdd;
    QPushButton* ButtonClear;
    QPushButton* ButtonClose;
    QLabel* LabelSpecDays;
    QFrame* Panel1;

    QString SpecialDaysWarning;
};

extern TSpecDaysForm* SpecDaysForm;
