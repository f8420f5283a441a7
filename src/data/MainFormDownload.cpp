// The download button and the controller collector's replies 'l', 'x' and 'v'.
#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "config/ParameterExchanges.h"
#include "data/DownloadState.h"
#include "link/MaintenanceCommands.h"
#include "link/SignState.h"

#include "app/CodePage.h"
#include "app/Services.h"
#include "app/StartupFormats.h"
#include "data/CollectorDownload.h"
#include "data/DataTableModel.h"
#include "data/DateTimeValue.h"
#include "link/CommandCodes.h"
#include "link/DataCollector.h"
#include "link/ReplyPayload.h"
#include "service/RadarUnitLink.h"
#include "shell/ProgressForm.h"

#include <QHeaderView>

namespace {

constexpr int HeaderTimeoutMs = 20000;
constexpr int RadarHeaderTimeoutMs = 2000;
constexpr int BlockTimeoutMs = 2000;
constexpr int RepaintEveryRows = 40;

} // namespace

bool TMainForm::IsDivoReduCollector() const
{
    return DataCollector::isRadarCollector(Sign().DataCollectorCode);
}

bool TMainForm::IsDetectorLayout() const
{
    return !Texts().Radar4.isEmpty() && Sign().RadarTypeText == Texts().Radar4;
}

QString TMainForm::GridTimeFormat() const
{
    const LocaleFormats& locale = Services::locale();
    return StartupFormats::timeWithoutSeconds(locale.timeFormat(), locale.timeSeparator(), QStringLiteral("HH:mm"));
}

QString TMainForm::GridDateTimeText(double time) const
{
    return DateTimeValue::FormatGridDateTime(time, Services::locale().shortDateFormat(), GridTimeFormat());
}

std::function<QString(double)> TMainForm::GridDateTimeTexts() const
{
    return DateTimeValue::GridDateTimeTexts(Services::locale().shortDateFormat(), GridTimeFormat());
}

void TMainForm::ButtonDownloadClick()
{
    if (Download().UnsavedData &&
        !Services::prompter().askYesNo(Texts().NoSave, {}, Prompter::Icon::Warning, Prompter::Default::No))
        return;
    // An Abort, a deferred command, anything armed belongs to the exchange before.
    BeginUserExchange();
    Download().PageRetries = 0;
    Download().CollectorRecordsMissing = 0;
    Grid()->ClearData();
    Download().DataRecords.clear();
    Exchange.CollectorPhase = CollectorDownloadPhase::Header;

    if (IsDivoReduCollector()) {
        SetStatusText(Texts().StatusProgress);
        WriteLog(QStringLiteral("Starting data download.\r\n"));
        ProgressForm->SetLayout(ProgressLayout::RadarDownload);
        Download().DownloadCaption = ProgressForm->windowTitle();
        ProgressForm->show();
        Download().RadarPage = 0;
        if (!SendRequest(CollectorDownload::DownloadRequest(2008, 1, 1, 0, 0), Reply::DownloadHeader,
                         RadarHeaderTimeoutMs))
            ProgressForm->close();
        return;
    }
    const QDate date = DatePicker->date();
    const QTime time = TimePicker->time();
    if (!SendRequest(CollectorDownload::DownloadRequest(date.year(), date.month(), date.day(), time.hour(), time.minute()),
                     Reply::DownloadHeader, HeaderTimeoutMs))
        return;
    ProgressForm->SetLayout(ProgressLayout::CollectorHeader);
    ProgressForm->show();
}

bool TMainForm::RequestNextDataBlock()
{
    return SendRequest(QByteArray(1, static_cast<char>(Cmd::NextDataBlock)), Reply::DataBlock);
}

void TMainForm::ReplyDownloadHeader(const ReplyPayload& reply)
{
    // Only the header of the download in hand, while its window is up.
    if (Exchange.CollectorPhase != CollectorDownloadPhase::Header || !ProgressForm->isVisible()) {
        WriteLog(QStringLiteral("Download header not awaited, dropped.\r\n"));
        return;
    }
    const auto header = CollectorDownload::DecodeHeader(reply.bytes());
    if (!header) {
        Exchange.CollectorPhase = CollectorDownloadPhase::Idle;
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        ProgressForm->close();
        SetStatusText(Texts().StatusError);
        WriteLog(QStringLiteral("Download header of %1 bytes refused.\r\n").arg(reply.size()));
        Prompts.message(Texts().DownloadHeaderError, {}, Prompter::Icon::Error);
        return;
    }

    if (header->PeriodCode <= 2)
        StorePeriod->setText(Parameters().StoringPeriodItemText(header->PeriodCode));
    const QString unit = header->Mph ? QStringLiteral("mph") : QStringLiteral("kmh");
    LabelUnit1->setText(unit);
    LabelUnit2->setText(unit);
    Parameters().ApplySignUnit(header->Mph);
    LabelIdent->setText(CodePage::toUnicode(header->Ident));

    if (IsDivoReduCollector()) {
        // The radar's pages follow; their replies are the radar link's.
        Exchange.CollectorPhase = CollectorDownloadPhase::Idle;
        RadarUnit().SendRadarPageRequest();
        WriteLog(QStringLiteral("Download command sent...\r\n"));
        StoreAlsoH->setText(QStringLiteral("0"));
        Download().StoringPeriod = header->PeriodCode;
        ProgressForm->PageCaption->show();
        return;
    }

    TimeOut.setInterval(BlockTimeoutMs);
    ProgressForm->SetLayout(ProgressLayout::CollectorRecords, header->RecordCount);
    StoreAlsoH->setText(QString::number(header->ClassBound));
    StoreLepcso->setText(QString::number(header->ClassStep));
    const QStringList titles =
        IsDetectorLayout() ? CollectorDownload::DetectorHeaderTexts(Texts().StrDetector15Min, Texts().StrDetectorDaily,
                                                                    Texts().StrDetectorAnnual, Texts().StrDetectorError)
                           : CollectorDownload::ClassHeaderTexts(header->ClassBound, header->ClassStep);
    for (int i = 0; i < titles.size(); ++i)
        Grid()->SetCell(i + 1, 0, titles[i]);
    Exchange.CollectorPhase = CollectorDownloadPhase::Blocks;
    if (!RequestNextDataBlock())
        EndCollectorDownload();
}

void TMainForm::ReplyDataBlock(const ReplyPayload& reply)
{
    if (Exchange.CollectorPhase != CollectorDownloadPhase::Blocks) {
        WriteLog(QStringLiteral("Data block not awaited, dropped.\r\n"));
        return;
    }
    // The window closed or Abort pressed: the download ends with the rows it has.
    if (IsDivoReduCollector() || !ProgressForm->isVisible() || Exchange.AbortDownload) {
        TimeOut.setEnabled(false);
        TimeOut.Tag = 0;
        EndCollectorDownload();
        return;
    }
    const auto block = CollectorDownload::DecodeBlock(reply.bytes());
    const int held = block ? static_cast<int>(block->Records.size()) : 0;
    if (!block || held < block->DeclaredCount) {
        Download().CollectorRecordsMissing += block ? block->DeclaredCount - held : 1;
        WriteLog(QStringLiteral("Data block of %1 bytes holds %2 of %3 records.\r\n")
                     .arg(reply.size())
                     .arg(held)
                     .arg(block ? block->DeclaredCount : 0));
    }
    ProgressForm->ProgressBar->setValue(ProgressForm->ProgressBar->value() + held);
    Download().PageRetries = 0;
    // The next block is asked for first: its bytes cross the line while these rows are built.
    const bool nextAsked = RequestNextDataBlock();

    DataTable& table = Grid()->Table();
    const bool detector = IsDetectorLayout();
    const int rowHeight = std::max(1, AdatokGrid->verticalHeader()->defaultSectionSize());
    const int visibleRows = AdatokGrid->viewport()->height() / rowHeight;
    for (int i = 0; i < held; ++i) {
        const CollectorDownload::RecordBytes& bytes = block->Records[static_cast<size_t>(i)];
        const auto record = CollectorDownload::DecodeRecord(bytes);
        const bool dated = record.Kind != CollectorDownload::RecordKind::InvalidDate;
        // A dated row keeps its time, so that a ".dfs" holds it in the machine-readable form.
        const int row = dated ? table.AppendDataRow(MeasurementRecord{
                                    record.Time, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())})
                              : table.AppendDataRow();
        if (GridRedrawOn && table.RowCount() > visibleRows + 2) {
            SetGridRedraw(false);
            GridRedrawOn = false;
        }
        if (!GridRedrawOn && table.RowCount() % RepaintEveryRows == 0)
            FormActivate();
        const QString date = dated ? GridDateTimeText(record.Time) : QString();
        if (record.Kind == CollectorDownload::RecordKind::Empty)
            WriteLog(QStringLiteral("Empty data record found:  (check data pointer)\r\n"));
        table.SetRow(row, CollectorDownload::RowCells(record, detector, date, Texts().DataRecordError));
    }
    if (!nextAsked)
        EndCollectorDownload();
}

void TMainForm::ReplyDownloadEnd(const ReplyPayload&)
{
    if (Exchange.CollectorPhase != CollectorDownloadPhase::Blocks) {
        WriteLog(QStringLiteral("Download end not awaited, dropped.\r\n"));
        return;
    }
    EndCollectorDownload();
    if (!CheckBoxDelete->isChecked())
        return;
    // Records the sign announced but did not send would be lost for good.
    if (Download().CollectorRecordsMissing > 0) {
        WriteLog(QStringLiteral("%1 records missing; the sign's data is not erased.\r\n")
                     .arg(Download().CollectorRecordsMissing));
        Prompts.message(Texts().DownloadRecordsMissing, {}, Prompter::Icon::Warning);
        return;
    }
    Prompts.askYesNo(
        Texts().FullEraseConfirm,
        [this](bool yes) {
            if (yes)
                Maintenance().EraseStatisticsConfirmed();
        },
        {}, Prompter::Icon::Warning, Prompter::Default::No);
}

void TMainForm::EndCollectorDownload()
{
    Exchange.CollectorPhase = CollectorDownloadPhase::Idle;
    Exchange.AbortDownload = false;
    SetGridRedraw(true);
    GridRedrawOn = true;
    AdatokGrid->viewport()->update();
    ProgressForm->close();
    SetStatusText(Texts().StatusFinish);
    Download().UnsavedData = true;
}
