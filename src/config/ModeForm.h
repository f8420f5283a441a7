#pragma once

#include "app/Form.h"

#include <array>

class QLabel;
class QPainter;
class StringGrid;

// The mode table: what the display shows in each speed band for every mode,
// the bands worked out from the general-parameters dialog. A click chooses the
// mode there. A child window of that dialog, so the modal dialog leaves it usable.
class TModeForm : public TForm
{
    Q_OBJECT
public:
    explicit TModeForm(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow();
    void GridTableDrawCell(QPainter* painter, const QRect& rect, int column, int row) const;
    void GridTableClick();
    void GridTableDblClick();
    bool GridTableMouseWheelUp();

    // FixRowS0 .. FixRowS5.
    std::array<QString, 6> HeaderCaptions() const;

    StringGrid* GridTable;
    QLabel* TablePanel1;
    QLabel* TablePanel2;

    QString TBlank, TSpeedLimit1, TSpeedLimit2, TYourSpeed, TVehicleSpeed, TSlowDown, TThankYou;
    QString GridLabelMode16Text;
    QString FixRowS0, FixRowS1, FixRowS2, FixRowS3, FixRowS4, FixRowS5;
    int StandardRowHeight = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString cellText(char shortName) const;
    void fillModeRow(int mode);
};

extern TModeForm* ModeForm;
