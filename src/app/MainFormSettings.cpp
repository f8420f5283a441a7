// Creation and close of the main window: settings, texts and the first connection.
#include "app/MainForm.h"

#include "app/Application.h"
#include "data/DataTableModel.h"
#include "link/SerialPort.h"

#include <QHeaderView>

void TMainForm::FormCreate()
{
    MenuTimeOffset->setVisible(false);
    SzervizMenu->menuAction()->setVisible(true);
    MenuGyari->setVisible(false);
    MenuFWParams->setVisible(false);
    MenuOpenData->setVisible(false);
    MenuRazovudSetVar->setVisible(false);
    FwUpdateTimer.setEnabled(false);

    gridModel_->SetColCount(26);

    ProductVersion = QStringLiteral(SIGNDESK_VERSION);
    setWindowTitle(QStringLiteral("Tavenor") + QLatin1Char(' ') + ProductVersion);

    AdatokGrid->horizontalHeader()->resizeSection(0, 110);
    RxLength = 0;
}

void TMainForm::FormClose()
{
    CloseSerialPort(PortHandle);
}
