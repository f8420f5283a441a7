#pragma once

#include "app/Form.h"
#include "link/LineOperation.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class ReplyPayload;
struct StoringParameterBlock;

// The storing and installation parameters: storing period and the geometry of
// the installation ('T' reads, 'S' writes).
class TStoreForm : public TForm
{
    Q_OBJECT
public:
    explicit TStoreForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void ButtonReadClick();
    void ButtonWriteClick();
    void ButtonCloseClick();
    // OnExit of the three geometry edits: checks and normalises all three; false
    // (after the message, with the focus on the edit) when one cannot be sent.
    bool EditMagassagExit();

    // 'T', awaiting 't'; the connect sequence reads through here too.
    // 'T': the store window's read, or a step of the connection's chain.
    // waitMs: the caller's own wait (0: the window's).
    static bool RequestStoringParameters(LineOperation operation = LineOperation::None, int waitMs = 0);
    // Reply 't' into the controls.
    void ShowStoringReply(const StoringParameterBlock& block);

    // The speed unit of the general parameters (0 km/h, 1 mph): the unit labels
    // follow it and the write takes its class bounds from it. The general
    // parameters' unit choice calls this whenever it changes.
    void SetSpeedUnit(int unit);
    // Only the periods the connected sign's collector stores in can be chosen;
    // the others are greyed with StorePeriodOwnCollector as their tooltip.
    void OfferPeriods();
    int SpeedUnit() const { return speedUnit_; }

    QGroupBox* GroupBox1;
    QLabel* LabelMagassag;
    QLineEdit* EditMagassag;
    QLabel* LabelUttol;
    QLineEdit* EditUttol;
    QLabel* LabelTavolsag;
    QLineEdit* EditTavolsag;
    QLabel* LabelUnit1;
    QLabel* LabelUnit2;
    QLabel* LabelUnit3;
    RadioGroup* RadioPeriod;
    // Values of the last reply that the window does not show.
    QLineEdit* EditCosdelta;
    QLineEdit* EditAlsoHatar;
    QLineEdit* EditLepcso;
    QLabel* LabelAlsoHatar;
    QLabel* LabelLepcso;
    QLabel* Unit1;
    QLabel* Unit2;
    QPushButton* ButtonRead;
    QPushButton* ButtonWrite;
    QPushButton* ButtonClose;

    QString NotValidFloat;
    QString GeometryTooLarge;
    QString StorePeriodOwnCollector;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int speedUnit_ = 0;
    bool checking_ = false;
};

extern TStoreForm* StoreForm;
