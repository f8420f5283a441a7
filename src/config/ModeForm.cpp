/*
 * A read-only table explaining what each display mode shows in its five speed bands, with rows for
 * modes 0 to 15 always and for 16 and 17 only when the general-parameters dialog offers them.
 * FormCreate loads the captions from the language texts, fills every cell from ModeTable through
 * cellText, and lays the grid out in fixed pixels. FormShow, run on each show the program makes,
 * hides or refills the rows for modes 16 and 17 and fits the window to the visible rows.
 * ModeCellDelegate paints every cell through GridTableDrawCell, and clicking a mode row selects
 * that mode in the general-parameters dialog.
 */
#include "config/ModeForm.h"

#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "config/CommonForm.h"
#include "config/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int Columns = 6;
// Mode m sits in grid row m + 1, so modes 16 and 17 are rows 17 and 18.
constexpr int Rows = 19;  // the header and modes 0 to 17
constexpr int ModeColumnWidth = 70;
constexpr int BandColumnWidth = 80;
constexpr int RowHeight = 30;
constexpr int ClientWidth = 484;
constexpr int GridTop = 26;
constexpr int Mode16Row = 17;
constexpr int Mode17Row = 18;

// What each mode shows in bands 1 to 5 (slowest first), by the short names of cellText.
const char* const ModeTable[18] = {
    "BBBBB", "BLYBB", "LLYSS", "BLVSS", "BBVSS", "BBYSS", "BBLSS", "BBVVS", "BBYYy",
    "BBYbb", "BBLbb", "BBLYb", "BYVVL", "BYVVB", "BYVSS", "BYVVb", "BTvVb", "BTSSb",
};

const QString LineBreak = QStringLiteral("\r\n");
const QColor FixedBackground(128, 128, 128);

// Paints every cell as the form says: no selection colour, text from the top left.
class ModeCellDelegate : public QStyledItemDelegate
{
public:
    explicit ModeCellDelegate(const TModeForm* form)
        : QStyledItemDelegate(const_cast<TModeForm*>(form))
        , form_(form)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // GridRowOf turns the model index into the grid row that Cells expects.
        form_->GridTableDrawCell(painter, option.rect, index.column(), form_->GridTable->GridRowOf(index));
    }

private:
    const TModeForm* form_;
};

} // namespace

TModeForm::TModeForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Modes"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TablePanel1 = new QLabel(QStringLiteral("Below the flashing limit"), this);
    TablePanel2 = new QLabel(QStringLiteral("From the flashing limit"), this);
    for (QLabel* panel : {TablePanel1, TablePanel2}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
    }
    GridTable = new StringGrid(Columns, Rows, 1, this);
    GridTable->setAccessibleName(QStringLiteral("Modes"));
    // Parented to the form, which therefore owns the delegate.
    GridTable->setItemDelegate(new ModeCellDelegate(this));
    // The titles as the mode labels: dark, white, from the top left.
    GridTable->SetFixedRowStyle(FixedBackground, Qt::white, Qt::AlignLeft | Qt::AlignTop);
    GridTable->setShowGrid(true);
    GridTable->setWordWrap(true);
    QFont small = GridTable->font();
    // The grid's text is 80 % of its usual point size.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    GridTable->setFont(small);
    // Returning true keeps the wheel from scrolling or moving the selection.
    GridTable->OnMouseWheel = [this] { return GridTableMouseWheelUp(); };
    connect(GridTable, &QTableWidget::cellClicked, this, [this] { runGuarded([this] { GridTableClick(); }); });
    connect(GridTable, &QTableWidget::cellDoubleClicked, this,
            [this] { runGuarded([this] { GridTableDblClick(); }); });
}

// Each letter gives two lines joined by CR LF, the upper text then the lower; an unknown letter
// gives an empty cell.
QString TModeForm::cellText(char shortName) const
{
    switch (shortName) {
    case 'B': return TBlank + LineBreak + TBlank;
    case 'L': return TSpeedLimit1 + LineBreak + TSpeedLimit2;
    case 'Y': return TYourSpeed + LineBreak + TVehicleSpeed;
    case 'y': return TYourSpeed + LineBreak + TSpeedLimit2;
    case 'V': return TSlowDown + LineBreak + TVehicleSpeed;
    case 'S': return TSlowDown + LineBreak + TSpeedLimit2;
    case 'b': return TSlowDown + LineBreak + TBlank;
    case 'T': return TThankYou + LineBreak + TVehicleSpeed;
    case 'v': return TBlank + LineBreak + TVehicleSpeed;
    default: return {};
    }
}

void TModeForm::fillModeRow(int mode)
{
    // Band b reads letter b - 1 of the mode's entry; example: mode 1 is "BLYBB", so band 2 takes
    // 'L', TSpeedLimit1 over TSpeedLimit2.
    for (int band = 1; band < Columns; ++band)
        GridTable->SetCell(band, mode + 1, cellText(ModeTable[mode][band - 1]));
}

void TModeForm::FormCreate()
{
    // Shown over the modal general-parameters dialog, it must be that dialog's child.
    if (CommonForm)
        setParent(CommonForm, windowFlags());
    const LangTexts lang;
    lang.caption(this, QStringLiteral("ModeFormCaption"));
    GridTable->setAccessibleName(windowTitle());
    lang.caption(TablePanel1, QStringLiteral("TablePanel1"));
    lang.caption(TablePanel2, QStringLiteral("TablePanel2"));
    TBlank = lang.text(QStringLiteral("TBlank"), QStringLiteral("Blank"));
    TSpeedLimit1 = lang.text(QStringLiteral("TSpeedLimit1"), QStringLiteral("\"Speed Limit\""));
    TSpeedLimit2 = lang.text(QStringLiteral("TSpeedLimit2"), QStringLiteral("[Speed Limit]"));
    TYourSpeed = lang.text(QStringLiteral("TYourSpeed"), QStringLiteral("\"Your Speed\""));
    TVehicleSpeed = lang.text(QStringLiteral("TVehicleSpeed"), QStringLiteral("[Vehicle Speed]"));
    TSlowDown = lang.text(QStringLiteral("TSlowDown"), QStringLiteral("\"Slow Down\""));
    TThankYou = lang.text(QStringLiteral("TThankYou"), QStringLiteral("\"Thank You\""));
    GridLabelMode16Text = lang.text(QStringLiteral("GridLabelMode16Text"), QStringLiteral("(no flashing)"));
    // One caption per column, so Columns must not exceed the six entries.
    QString* const captions[] = {&FixRowS0, &FixRowS1, &FixRowS2, &FixRowS3, &FixRowS4, &FixRowS5};
    for (int c = 0; c < Columns; ++c)
        *captions[c] = lang.text(QStringLiteral("FixRowS%1").arg(c), QString());

    const QString speedMin = CommonForm ? CommonForm->EditSpeedMin->text() : QString();
    // The minimum speed is read once here; later edits in the dialog appear only after FormCreate
    // runs again.
    GridTable->SetCell(0, 0, FixRowS0 + LineBreak + speedMin);
    for (int c = 1; c < Columns; ++c)
        GridTable->SetCell(c, 0, *captions[c] + LineBreak);

    GridTable->setColumnWidth(0, ModeColumnWidth);
    for (int c = 1; c < Columns; ++c)
        GridTable->setColumnWidth(c, BandColumnWidth);
    for (int r = 0; r < Rows; ++r) {
        GridTable->setRowHeight(r, RowHeight);
        // The mode labels are headers as row 0 is.
        if (QTableWidgetItem* item = GridTable->item(r, 0))
            item->setFlags(r == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    StandardRowHeight = GridTable->rowHeight(0);
    // Example: with a frame width of 1 the grid starts (484 - 70 - 400 - 2) / 2 = 6 pixels from
    // the left.
    const int gridLeft = (ClientWidth - ModeColumnWidth - 5 * BandColumnWidth - 2 * GridTable->frameWidth()) / 2;
    GridTable->move(gridLeft, GridTop);
    // The first panel spans bands 1 to 3 (238 pixels), the second, placed after it, bands 4 and 5
    // (158 pixels).
    TablePanel1->setGeometry(ModeColumnWidth + gridLeft + 2, 2, 3 * BandColumnWidth + 6 - 8, GridTop - 4);
    TablePanel2->setGeometry(TablePanel1->geometry().right() + 3, 2, 2 * BandColumnWidth + 2 - 4, GridTop - 4);

    const QString label = CommonForm ? CommonForm->GridLabelMode : QStringLiteral("Mode");
    for (int r = 1; r < Rows; ++r)
        GridTable->SetCell(0, r, label + QLatin1Char(' ') + QString::number(r - 1));
    // Modes 16 and 17 are filled here too; FormShow relabels and refills them when they are
    // offered.
    for (int mode = 0; mode < Rows - 1; ++mode)
        fillModeRow(mode);
}

void TModeForm::showEvent(QShowEvent* event)
{
    // Only shows the program makes run FormShow, not those the window system sends, such as a
    // restore.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
    TForm::showEvent(event);
}

void TModeForm::FormShow()
{
    const bool mode16 = CommonForm && CommonForm->Mode16Offered;
    // Mode 17 is shown only when mode 16 is too.
    const bool mode17 = mode16 && CommonForm->Mode17Offered;
    const QString label = CommonForm ? CommonForm->GridLabelMode : QStringLiteral("Mode");
    GridTable->setRowHidden(Mode16Row, !mode16);
    GridTable->setRowHidden(Mode17Row, !mode17);
    if (mode16) {
        // Given the row height read from row 0 in FormCreate.
        GridTable->setRowHeight(Mode16Row, StandardRowHeight);
        GridTable->SetCell(0, Mode16Row, label + QStringLiteral(" 16") + LineBreak + GridLabelMode16Text);
        fillModeRow(16);
    }
    if (mode17) {
        GridTable->setRowHeight(Mode17Row, StandardRowHeight);
        // Mode 17 carries the same note as mode 16.
        GridTable->SetCell(0, Mode17Row, label + QStringLiteral(" 17") + LineBreak + GridLabelMode16Text);
        fillModeRow(17);
    }
    // Example: with modes 16 and 17 hidden, 17 rows of 30 give 510 plus twice the frame.
    int gridHeight = 2 * GridTable->frameWidth();
    for (int r = 0; r < Rows; ++r)
        gridHeight += GridTable->isRowHidden(r) ? 0 : GridTable->rowHeight(r);
    GridTable->setFixedSize(ModeColumnWidth + 5 * BandColumnWidth + 2 * GridTable->frameWidth(), gridHeight);
    // The window leaves GridTop above the grid and half of it below.
    setFixedSize(ClientWidth, GridTop + gridHeight + GridTop / 2);
    if (CommonForm)
        CommonForm->UpdateModeTableHeader();
}

void TModeForm::GridTableDrawCell(QPainter* painter, const QRect& rect, int column, int row) const
{
    // Row 0 and column 0 are painted as labels, light on grey; the rest dark on white.
    const bool fixed = row == 0 || column == 0;
    painter->save();
    painter->fillRect(rect, fixed ? FixedBackground : QColor(Qt::white));
    painter->setPen(fixed ? Qt::white : Qt::black);
    painter->setFont(GridTable->font());
    // One pixel in from the grid line, so accents over capitals keep their dots.
    painter->drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      GridTable->Cells(column, row));
    painter->restore();
}

void TModeForm::GridTableClick()
{
    const int row = GridTable->currentRow();
    // Grid row r stands for mode r - 1; the header row selects nothing.
    if (row >= 1 && CommonForm) {
        // Set by code, so the dialog's change handler does not run; the user has picked a mode.
        CommonForm->ModeSelect->setCurrentIndex(row - 1);
        // The user chose a listed mode, so no unlisted one is remembered.
        CommonForm->UnlistedMode.reset();
    }
}

void TModeForm::GridTableDblClick()
{
    GridTableClick();
    hide();
}

bool TModeForm::GridTableMouseWheelUp()
{
    return true;
}

// The six column captions in column order, as FormCreate loaded them.
std::array<QString, 6> TModeForm::HeaderCaptions() const
{
    return {FixRowS0, FixRowS1, FixRowS2, FixRowS3, FixRowS4, FixRowS5};
}
