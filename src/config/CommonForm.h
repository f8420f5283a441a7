#pragma once

#include "app/Form.h"

#include "config/FixedTextField.h"
#include "config/GridRows.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class RadioGroup;
class ReplyPayload;
class StringGrid;
struct GeneralParameterBlock;

// The general-parameters dialog: the sign's display parameters, its three
// weekly schedules, and the way to the special days and the mode table. Its
// controls are the program's one copy of the sign's general parameters.
class TCommonForm : public TForm
{
    Q_OBJECT
public:
    explicit TCommonForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();

    // ---- handlers
    void ButtonReadClick();
    void ButtonWriteClick();
    void ButtonCloseClick();
    void EditIntensityMaxExit();
    void EditIntensityMinExit();
    void EditSpeedMinExit();
    void EditSpeedLimitExit();
    void EditSpeedFlashExit();
    void EditSpeedMaxExit();
    void EditSlowDownExit();
    void EditDotFlashExit();
    void CheckDotFlashClick();
    void EditIdentifyExit();
    void RadioUnitClick();
    void CheckBoxAdvClick();
    void ModeSelectChange();
    void ButtonModeClick();
    void ButtonSpecDaysClick();
    void ButtonAddClick();
    void ButtonClearWeekClick();
    void ButtonClearSaturClick();
    void ButtonClearSunClick();
    bool GridWeekdayMouseWheelUp();

    // ---- operations
    bool CheckParameterOrder(bool forAdd);
    // The checks of leaving each intensity and speed edit, run before a write
    // with their messages; false when any value was refused (and corrected).
    bool CheckEditsForWrite();
    void SetDotFlash(uint8_t value);
    void UpdateModeTableHeader();
    static void SortGridRows(StringGrid* grid, int keyColumn);
    // How code sets the unit: item index, RadioUnitClick, then the marker cleared.
    void SetUnitByCode(int index);

    // ---- the reading and writing chains (run inside the receive tick)
    void DecodeGeneralParams(const ReplyPayload& reply);
    // Reply 'f', 'k' or 'm' into its grid; false when no such reply was awaited.
    bool DecodeSchedule(const ReplyPayload& reply);
    bool DecodeSpecialDays(const ReplyPayload& reply);
    // The command of the next write step ('H', 'D', 'E' or 'P') from the grids.
    QByteArray BuildScheduleWrite(uint8_t code) const;
    // Every schedule and special-day row can go on the wire; otherwise the
    // text that says which cannot.
    std::optional<QString> CheckGridsForWrite() const;
    // The block the dialog's controls make (the write 'R'); nullopt while the
    // identification, typed over, still shows a character of the sign as its code.
    std::optional<GeneralParameterBlock> ParameterBlock() const;
    // The mode list's texts, "Mode 0" ... as offered now.
    QStringList ModeNames() const;


    // ---- controls
    QGroupBox* GroupIdentify;
    QLineEdit* EditIdentify;
    RadioGroup* RadioUnit;
    QGroupBox* GroupLightInt;
    QLabel* LabelIntensityMax;
    QLineEdit* EditIntensityMax;
    QLabel* LabelIntensityMin;
    QLineEdit* EditIntensityMin;
    QGroupBox* GroupSpeed;
    QLabel* LabelSpeedMin;
    QLineEdit* EditSpeedMin;
    QLabel* LabelSpeedLimit;
    QLineEdit* EditSpeedLimit;
    QLabel* LabelSpeedFlash;
    QLineEdit* EditSpeedFlash;
    QLabel* LabelSpeedMax;
    QLineEdit* EditSpeedMax;
    QLabel* LabelSlowDown;
    QLineEdit* EditSlowDown;
    QLabel* LabelDotFlash;
    QLineEdit* EditDotFlash;
    QLabel* Unit1;
    QLabel* Unit2;
    QLabel* Unit3;
    QLabel* Unit4;
    QLabel* Unit5;
    QLabel* Unit6;
    QCheckBox* CheckDotFlash;
    QLabel* LabelMode;
    QComboBox* ModeSelect;
    QPushButton* ButtonMode;
    QCheckBox* CheckBoxAdv;
    QLabel* LabelGridWeekday;
    StringGrid* GridWeekday;
    QLabel* LabelGridSaturday;
    StringGrid* GridSaturday;
    QLabel* LabelGridSunday;
    StringGrid* GridSunday;
    QComboBox* NapokComboBox;
    QTimeEdit* TimePicker;
    QPushButton* ButtonAdd;
    QPushButton* ButtonClearWeek;
    QPushButton* ButtonClearSatur;
    QPushButton* ButtonClearSun;
    QPushButton* ButtonSpecDays;
    QPushButton* ButtonRead;
    QPushButton* ButtonWrite;
    QPushButton* ButtonClose;
    QLabel* ImageEn;
    QLabel* ImageHu;

    // ---- members
    int SpeedCeiling = 199;
    bool Mode16Offered = false;
    bool Mode17Offered = false;
    // A mode byte the list has no entry for: written back as received unless the user picks a mode.
    std::optional<uint8_t> UnlistedMode;
    // The identification of the last 'a', as read and as shown: left as shown, it goes back as it was read.
    ReadTextField IdentificationRead;

    QString CommonDataWarning, TimeTableWarning, OrderWarning, OrderWarning2, DemoMode0;
    QString LabelDotFlashError, LabelDotFlashErrorC, GridLabelMode;
    QString WeeklyClockTimeFormat, WeeklyClockWeekdayWarning, WeeklyClockSaturdayWarning, WeeklyClockSundayWarning;
    QString WeeklyInsertError, WeeklyAlreadyExistsR1, WeeklyAlreadyExistsR2, WeeklyAlreadyExistsR3;
    QString WeeklyDataError, WeeklyUserDataError;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void connectHandlers();
    void applyTexts();
    // The leaving checks; false when the value was refused.
    bool checkSpeedEdit(QLineEdit* edit);
    void focusEdit(QLineEdit* edit);
    void offerModes();
    // Places one switch point; false when its time was already in the grid.
    bool placeSwitchPoint(StringGrid* grid, const QString& fullText, const GridRow& point, int hour, int minute);
    QString scheduleTimeFormat() const;
};

extern TCommonForm* CommonForm;
