/*
 * Shows 16 bytes of sign memory at a typed address in a 4 by 4 grid, writes edited bytes back, and
 * dumps a whole address range to a file. ShownBlock holds what the grid shows and edits, and
 * LastReadBlock what the sign is known to hold. A write sends only the 8-byte halves that differ
 * between the two, and the second half follows on the first half's acknowledge. A dump reads block
 * after block: each reply reaches DumpStep, which checks it, appends its data to a QSaveFile and
 * asks for the next address until the end address is passed. Every way a dump ends runs through
 * finishDump, which closes the file, gives back the line and reports what the file holds.
 */
#include "link/ControllerLink.h"
#include "service/MemoryReadForm.h"

#include "app/CheckedFile.h"
#include "app/HandlerGuard.h"
#include "app/LangTexts.h"
#include "app/MainForm.h"
#include "app/OperationProgress.h"
#include "app/MainFormTexts.h"
#include "app/Services.h"
#include "link/SignMemory.h"
#include "service/MemoryMap.h"

#include <QDir>
#include <QSaveFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int DataOffset = 2; // address low and high come first
// Writes go out in two parts of this many bytes: half 0 carries data bytes 0 to 7 of the 16 shown,
// and half 1 carries bytes 8 to 15.
constexpr int HalfLength = 8;

} // namespace

TMemoryReadForm::TMemoryReadForm(QWidget* parent)
    : TForm(parent)
{
    setWindowTitle(QStringLiteral("Memory map"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LabelKezdoCim = new QLabel(QStringLiteral("Start address"), this);
    EditKezdoCim = new QLineEdit(QStringLiteral("0x0"), this);
    EditKezdoCim->setMaxLength(10);
    LabelKezdoCim->setBuddy(EditKezdoCim);
    RadioMemoryHex = new QRadioButton(QStringLiteral("Hexadecimal"), this);
    RadioMemoryAscii = new QRadioButton(QStringLiteral("Characters"), this);
    RadioMemoryHex->setChecked(true);

    auto* top = new QHBoxLayout;
    top->addWidget(LabelKezdoCim);
    top->addWidget(EditKezdoCim);
    top->addSpacing(12);
    top->addWidget(RadioMemoryHex);
    top->addWidget(RadioMemoryAscii);
    top->addStretch();

    auto* grid = new QGridLayout;
    for (int c = 0; c < 4; ++c) {
        LabelC[static_cast<size_t>(c)] = new QLabel(QStringLiteral("+%1").arg(c), this);
        LabelC[static_cast<size_t>(c)]->setAlignment(Qt::AlignCenter);
        grid->addWidget(LabelC[static_cast<size_t>(c)], 0, c + 1);
    }
    for (int r = 0; r < 4; ++r) {
        // Until the first reply, the row labels show the offsets 0, 4, 8 and 12. ShowReadData
        // replaces them with the addresses the reply names.
        LabelR[static_cast<size_t>(r)] = new QLabel(MemoryMap::AddressText(static_cast<uint32_t>(4 * r)), this);
        LabelR[static_cast<size_t>(r)]->setMinimumWidth(48);
        grid->addWidget(LabelR[static_cast<size_t>(r)], r + 1, 0);
        for (int c = 0; c < 4; ++c) {
            const int tag = 4 * r + c;
            auto* edit = new QLineEdit(this);
            edit->setMaxLength(2);
            edit->setFixedWidth(40);
            edit->setAlignment(Qt::AlignCenter);
            // The tag is the byte's place in the grid, 4 * row + column. The edit in row 2, column
            // 3 has tag 11 and handles ShownBlock[13].
            edit->setProperty("Tag", tag);
            EditD[static_cast<size_t>(tag)] = edit;
            grid->addWidget(edit, r + 1, c + 1);
            // Every text change goes back into ShownBlock through BajtValtozott, including the
            // changes FillByteEdits makes.
            connect(edit, &QLineEdit::textChanged, this, [this, tag] { runGuarded([this, tag] { BajtValtozott(tag); }); });
        }
    }

    LabelLegend = new QLabel(QStringLiteral("Each row shows 4 bytes from the address on its left."), this);
    LabelLegend->setWordWrap(true);

    ButtonRead = new QPushButton(QStringLiteral("&Read"), this);
    ButtonWrite = new QPushButton(QStringLiteral("&Write"), this);
    ButtonMDump = new QPushButton(QStringLiteral("&Dump..."), this);
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRead);
    buttons->addWidget(ButtonWrite);
    buttons->addWidget(ButtonMDump);
    buttons->addStretch();
    buttons->addWidget(ButtonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(LabelLegend);
    layout->addLayout(buttons);

    connect(ButtonRead, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonReadClick(); }); });
    connect(ButtonWrite, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonWriteClick(); }); });
    connect(ButtonMDump, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonMDumpClick(); }); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { runGuarded([this] { ButtonCloseClick(); }); });
    for (QRadioButton* radio : {RadioMemoryHex, RadioMemoryAscii})
        connect(radio, &QRadioButton::clicked, this, [this] { runGuarded([this] { RadioMemoryClick(); }); });
}

TMemoryReadForm::~TMemoryReadForm() = default;

void TMemoryReadForm::FormCreate()
{
    const LangTexts lang;
    lang.caption(this, QStringLiteral("MemoryReadFormCaption"));
    lang.caption(LabelKezdoCim, QStringLiteral("LabelStartAddress"));
    // The start address keeps the constructor's 0x0 unless the language file gives another.
    EditKezdoCim->setText(lang.text(QStringLiteral("EditStartAddress"), EditKezdoCim->text()));
    lang.caption(RadioMemoryHex, QStringLiteral("RadioMemoryHex"));
    lang.caption(RadioMemoryAscii, QStringLiteral("RadioMemoryAscii"));
    for (int i = 0; i < 4; ++i) {
        lang.caption(LabelC[static_cast<size_t>(i)], QStringLiteral("LabelC%1").arg(i + 1));
        lang.caption(LabelR[static_cast<size_t>(i)], QStringLiteral("LabelR%1").arg(i + 1));
    }
    lang.caption(LabelLegend, QStringLiteral("LabelLegend"));
    lang.caption(ButtonRead, QStringLiteral("ButtonMemoryReadRead"));
    lang.caption(ButtonMDump, QStringLiteral("ButtonMemoryReadDump"));
    lang.caption(ButtonWrite, QStringLiteral("ButtonMemoryReadWrite"));
    lang.caption(ButtonClose, QStringLiteral("ButtonMemoryReadClose"));
    // "%s 0x%x - 0x%x": by default a blank and the range.
    InvalidAddressText = lang.text(QStringLiteral("MemoryReadInvalidAddress"), {}) +
                         QStringLiteral(" 0x%1 - 0x%2").arg(MemoryAddressMin, 0, 16).arg(MemoryAddressMax, 0, 16);
    MemoryReadFileOpenError = lang.text(QStringLiteral("MemoryReadFileOpenError"), {});
    MemoryReadFileWriteError = lang.text(QStringLiteral("MemoryReadFileWriteError"), {});
    MemoryReadReadBackError = lang.text(QStringLiteral("MemoryReadReadBackError"), {});
    MemoryReadOtherAddress = lang.text(QStringLiteral("MemoryReadOtherAddress"), {});
    MemoryDumpComplete =
        lang.text(QStringLiteral("MemoryDumpComplete"), QStringLiteral("The sign's whole memory was read."));
    MemoryDumpNoAnswer = lang.text(QStringLiteral("MemoryDumpNoAnswer"),
                                   QStringLiteral("The sign stopped answering during the dump, or the line was lost."));
    MemoryDumpFileHolds = lang.text(QStringLiteral("MemoryDumpFileHolds"),
                                    QStringLiteral("%1 holds the sign's memory from %2 to %3, %4 bytes."));
    MemoryDumpNoFile = lang.text(QStringLiteral("MemoryDumpNoFile"),
                                 QStringLiteral("No file was written; a file of that name was left as it was."));
    // This is taken after the language caption above, so a finished dump puts back the translated
    // text and not the constructor's.
    DumpCaption = ButtonMDump->text();
    StopDumpCaption = lang.text(QStringLiteral("ButtonMemoryReadStop"), QStringLiteral("&Stop dump"));
    EditKezdoCim->setAccessibleName(LabelKezdoCim->text());
    // Each byte edit is named for its row label and column label, so a screen reader can tell the
    // sixteen apart.
    for (int tag = 0; tag < 16; ++tag)
        EditD[static_cast<size_t>(tag)]->setAccessibleName(
            LabelR[static_cast<size_t>(tag / 4)]->text() + QLatin1Char(' ') + LabelC[static_cast<size_t>(tag % 4)]->text());
    // The raw write is there for the workshop only.
    ButtonWrite->setEnabled(false);
    ButtonWrite->hide();
    adjustSize();
}

void TMemoryReadForm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show the code asks for reads memory, and only once MainForm exists, because
    // the read goes through its link. The flag is taken before the base handler runs.
    const bool shownByCode = !event->spontaneous() && MainForm;
    TForm::showEvent(event);
    if (shownByCode)
        runGuarded([this] { FormShow(); });
}

void TMemoryReadForm::FormShow()
{
    // Each show reads the block at the address the edit holds, so reopening the window refreshes
    // the grid.
    ReadMemory(enteredAddress());
}

uint32_t TMemoryReadForm::enteredAddress() const
{
    return MemoryMap::ParseAddress(EditKezdoCim->text());
}

void TMemoryReadForm::abandonDump()
{
    // A read or write of the user's own stops the dump, and says what its file holds.
    AbortDump();
}

void TMemoryReadForm::showDumpRunning(bool running)
{
    // The window is modal: its own button is the dump's stop the user can reach.
    ButtonMDump->setText(running ? StopDumpCaption : DumpCaption);
    ButtonRead->setEnabled(!running);
}

void TMemoryReadForm::ButtonReadClick()
{
    // A running dump ends first and reports what its file holds. If the link will not start a user
    // exchange, no read is sent.
    abandonDump();
    if (!MainForm->Link().BeginUserExchange())
        return;
    ReadMemory(enteredAddress());
}

void TMemoryReadForm::ButtonCloseClick()
{
    close();
}

void TMemoryReadForm::FillByteEdits(bool asCharacter)
{
    for (int tag = 0; tag < 16; ++tag)
        EditD[static_cast<size_t>(tag)]->setText(
            MemoryMap::ByteText(ShownBlock[static_cast<size_t>(DataOffset + tag)], asCharacter));
}

void TMemoryReadForm::ShowReadData(const uint8_t* block, int length)
{
    // Both blocks are zeroed before the copy, so a short reply leaves zeros after its bytes
    // instead of the previous block's bytes, and a negative length copies nothing. Afterwards
    // LastReadBlock equals ShownBlock, which is what a later Write compares against to skip
    // unchanged halves.
    ShownBlock.fill(0);
    LastReadBlock.fill(0);
    const auto n = static_cast<size_t>(std::clamp(length, 0, MemoryBlockLength));
    std::copy_n(block, n, ShownBlock.begin());
    std::copy_n(block, n, LastReadBlock.begin());
    // The address shown is the one inside the reply, not the one asked for. Row r is labelled
    // address + 4 * r, so 0x100 gives 0x100, 0x104, 0x108 and 0x10C.
    const uint32_t address = MemoryBlockAddress(ShownBlock.data());
    EditKezdoCim->setText(MemoryMap::AddressText(address));
    for (uint32_t r = 0; r < 4; ++r)
        LabelR[r]->setText(MemoryMap::AddressText(address + 4 * r));
    FillByteEdits(RadioMemoryAscii->isChecked());
    if (isVisible())
        EditKezdoCim->setFocus();
}

void TMemoryReadForm::RadioMemoryClick()
{
    // In character mode the edits are disabled and BajtValtozott ignores their changes, so filling
    // them with characters leaves ShownBlock as it was. Switching back to hexadecimal refills the
    // edits from ShownBlock.
    const bool hex = RadioMemoryHex->isChecked();
    // Characters cannot be typed back as bytes: the edits take only hexadecimal.
    for (QLineEdit* edit : EditD)
        edit->setEnabled(hex);
    ButtonWrite->setEnabled(hex);
    FillByteEdits(!hex);
}

void TMemoryReadForm::BajtValtozott(int tag)
{
    if (!RadioMemoryHex->isChecked() || tag < 0 || tag >= 16)
        return;
    bool ok = false;
    // Text that does not parse as hexadecimal stores 0: "ff" gives 255, while an empty edit or
    // "g1" gives 0. With at most two characters the mask never changes the value.
    const uint value = EditD[static_cast<size_t>(tag)]->text().toUInt(&ok, 16);
    ShownBlock[static_cast<size_t>(DataOffset + tag)] = ok ? static_cast<uint8_t>(value & 0xFF) : 0;
}

namespace {

// Stores the address's low and high byte in the first two bytes of a block and drops anything
// above 16 bits. For example, 0x12345 is stored as 0x45 and 0x23.
void setAddress(std::array<uint8_t, 64>& block, uint32_t address)
{
    block[0] = static_cast<uint8_t>(address & 0xFF);
    block[1] = static_cast<uint8_t>((address >> 8) & 0xFF);
}

// True when the two blocks name different addresses or the 8 data bytes of the given half differ;
// for half 1 this compares block bytes 10 to 17. A new address makes both halves differ, so
// writing at a new address sends all 16 bytes.
bool halfDiffers(const std::array<uint8_t, 64>& a, const std::array<uint8_t, 64>& b, int half)
{
    const auto from = static_cast<size_t>(DataOffset + half * HalfLength);
    return MemoryBlockAddress(a.data()) != MemoryBlockAddress(b.data()) ||
           !std::equal(a.begin() + from, a.begin() + from + HalfLength, b.begin() + from);
}

// Copies one half's 8 data bytes to the same place in the other block and leaves the address bytes
// untouched.
void copyHalf(const std::array<uint8_t, 64>& from, std::array<uint8_t, 64>& to, int half)
{
    const auto at = static_cast<size_t>(DataOffset + half * HalfLength);
    std::copy_n(from.begin() + at, HalfLength, to.begin() + at);
}

} // namespace

void TMemoryReadForm::ButtonWriteClick()
{
    abandonDump();
    if (!MainForm->Link().BeginUserExchange())
        return;
    const uint32_t address = enteredAddress();
    // The edit's address goes into ShownBlock before the comparison. SecondHalfPending allows one
    // second half to follow, either at once or on the first half's acknowledge.
    setAddress(ShownBlock, address);
    SecondHalfPending = true;
    if (halfDiffers(ShownBlock, LastReadBlock, 0)) {
        // The second half follows on the acknowledge.
        writeHalf(address, 0);
        return;
    }
    // An unchanged first half is not sent, and the second half goes out at once if it differs.
    WriteSecondHalf();
}

void TMemoryReadForm::ReadMemory(uint32_t address)
{
    // While a dump runs, the read is marked as the dump's operation; otherwise it carries none.
    MainForm->Link().readMemory(address, {}, DumpActive ? LineOperation::MemoryDump : LineOperation::None);
}

void TMemoryReadForm::WriteMemory(uint32_t address, const uint8_t* data, uint32_t length)
{
    // The length is capped at MemoryWriteMax, and with no data that many zero bytes are written.
    const QByteArray bytes = data ? QByteArray(reinterpret_cast<const char*>(data), std::min(length, MemoryWriteMax))
                                  : QByteArray(std::min(length, MemoryWriteMax), '\0');
    MainForm->Link().writeMemory(address, bytes);
}

void TMemoryReadForm::writeHalf(uint32_t address, int half)
{
    // The half counts as the sign's only once acknowledged: a write that timed out
    // goes out again at the next Write, even with the same bytes.
    std::array<uint8_t, 64> sent{};
    // The half is copied into its own block, which the acknowledge captures by value, so edits
    // made while waiting do not change what gets recorded as written. Half 1 goes to address + 8:
    // for 0x100 it is written at 0x108 and carries block bytes 10 to 17.
    setAddress(sent, address);
    copyHalf(ShownBlock, sent, half);
    const auto at = static_cast<size_t>(DataOffset + half * HalfLength);
    MainForm->Link().writeMemory(address + static_cast<uint32_t>(half * HalfLength),
                          QByteArrayView(reinterpret_cast<const char*>(sent.data() + at), HalfLength),
                          [this, sent, half] {
                              // On its acknowledge, half 0 also records its address in
                              // LastReadBlock, so the second half is compared against that same
                              // address, and then it starts the second half. The acknowledge of
                              // half 1 only records its bytes.
                              if (half == 0)
                                  setAddress(LastReadBlock, MemoryBlockAddress(sent.data()));
                              copyHalf(sent, LastReadBlock, half);
                              if (half == 0)
                                  WriteSecondHalf();
                          });
}

void TMemoryReadForm::WriteSecondHalf()
{
    if (!SecondHalfPending)
        return;
    // The address is read from the edit again when the second half goes out. The flag is cleared
    // before the write, so one Write click sends at most one second half.
    const uint32_t address = enteredAddress();
    setAddress(ShownBlock, address);
    SecondHalfPending = false;
    if (halfDiffers(ShownBlock, LastReadBlock, 1))
        writeHalf(address, 1);
}

void TMemoryReadForm::ButtonMDumpClick()
{
    // While a dump runs, this button stops it.
    if (DumpActive) {
        AbortDump();
        return;
    }
    // No file asked for while another operation holds the line.
    if (MainForm->Link().RefuseWhileLineHeld())
        return;
    QString name = Services::prompter().saveFileName(windowTitle(), {}, QStringLiteral("*.dmp"));
    if (name.isEmpty())
        return;
    // A name with no suffix gets ".dmp", so "mem" becomes "mem.dmp"; a name with any other suffix
    // keeps it.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".dmp");
    abandonDump();
    auto file = std::make_unique<QSaveFile>(name);
    // Opening the file happens before the line is taken, so a failure here has nothing to give
    // back. The message adds the system's reason.
    if (!file->open(QIODevice::WriteOnly)) {
        Services::prompter().message(MemoryReadFileOpenError + QLatin1Char(' ') + file->errorString());
        return;
    }
    // If the link refuses, the file goes out of scope without commit, and nothing appears at that
    // name.
    if (!MainForm->Link().BeginUserExchange())
        return;
    DumpFile = std::move(file);
    DumpActive = true;
    DumpEndAddress = MemoryAddressMax;
    DumpAddress = MemoryAddressMin;
    // The progress range is the span of addresses, and DumpStep moves the position through it.
    MainForm->Progress().SetLayout(ProgressLayout::MemoryDump, static_cast<int>(DumpEndAddress - DumpAddress));
    MainForm->Progress().Show();
    showDumpRunning(true);
    // The dump's first read takes the line.
    MainForm->Link().readMemory(DumpAddress, {}, LineOperation::MemoryDump, true);
}

void TMemoryReadForm::failDump(const QString& text, bool keepBlocks)
{
    finishDump(text, keepBlocks, MainForm->Texts().StatusError, Prompter::Icon::Error);
}

void TMemoryReadForm::finishDump(const QString& lead, bool keepBlocks, const QString& status, Prompter::Icon icon)
{
    // The path and the bytes written must be read before closeDumpFile resets DumpFile. Because
    // closing comes before EndDump, the close inside EndDump then finds no file.
    const QString path = DumpFile ? QDir::toNativeSeparators(DumpFile->fileName()) : QString();
    const qint64 written = DumpFile ? DumpFile->pos() : 0;
    const QString error = closeDumpFile(keepBlocks);
    EndDump();
    MainForm->Progress().Close();
    // Each part a sentence of its own, whatever the system's error text ends with.
    const auto sentence = [](QString part) {
        part = part.trimmed();
        return part.endsWith(QLatin1Char('.')) ? part : part + QLatin1Char('.');
    };
    QString text = sentence(lead);
    if (!error.isEmpty()) {
        text += QLatin1Char(' ') + sentence(MemoryReadFileWriteError + QLatin1Char(' ') + error);
        // A file error turns any ending into an error message, even a dump that completed.
        icon = Prompter::Icon::Error;
    }
    // Bytes are reported as kept only when the blocks were to be kept and the commit succeeded. A
    // discarded dump or a failed commit reports that there is no file.
    const qint64 kept = keepBlocks && error.isEmpty() ? written : 0;
    MainForm->SetStatusText(error.isEmpty() ? status : MainForm->Texts().StatusError);
    MainForm->Prompts().message(
        text + QLatin1Char(' ') + MemoryMap::DumpContentText(MemoryDumpFileHolds, MemoryDumpNoFile, path, kept), {},
        icon);
}

void TMemoryReadForm::DumpNoAnswer()
{
    // The blocks read before the sign fell silent are kept.
    finishDump(MemoryDumpNoAnswer, true, MainForm->Texts().StatusTimeout, Prompter::Icon::Warning);
}

void TMemoryReadForm::DumpStep(const uint8_t* block, int length)
{
    // Since the maximum was set to DumpEndAddress minus the start, maximum + DumpAddress -
    // DumpEndAddress equals DumpAddress minus the start. For a range of 0 to 0x1000, DumpAddress
    // 0x100 gives 0x1000 + 0x100 - 0x1000 = 0x100.
    MainForm->Progress().SetPosition(MainForm->Progress().Maximum() + static_cast<int>(DumpAddress) -
                                        static_cast<int>(DumpEndAddress));
    if (DumpFile) {
        // A reply that is shorter than a block, or that names another address than the one asked
        // for, stops the dump.
        if (length < MemoryBlockLength || MemoryBlockAddress(block) != DumpAddress) {
            // The blocks read so far are the sign's own: they stay.
            failDump(MemoryReadReadBackError, true);
            return;
        }
        const auto data = reinterpret_cast<const char*>(block + DataOffset);
        if (!CheckedFile::WriteAll(*DumpFile, QByteArrayView(data, MemoryBlockDataLength))) {
            failDump(MemoryReadFileWriteError + QLatin1Char(' ') + DumpFile->errorString(), false);
            return;
        }
    }
    // Without a file, replies still move the walk forward but are neither checked nor written. The
    // test is <=, so a block that starts exactly at DumpEndAddress is still read.
    DumpAddress += MemoryBlockDataLength;
    if (DumpAddress <= DumpEndAddress) {
        ReadMemory(DumpAddress);
        return;
    }
    // The last block is in: a file that cannot be completed on disk is an error too.
    finishDump(MemoryDumpComplete, true, MainForm->Texts().StatusFinish, Prompter::Icon::None);
}

QString TMemoryReadForm::closeDumpFile(bool keep)
{
    // With no file there is nothing to report, so the empty string means no error.
    if (!DumpFile)
        return {};
    QString error;
    // commit() would put a file whose flush failed in place.
    if (keep && DumpFile->pos() > 0 && (!DumpFile->flush() || !DumpFile->commit()))
        error = DumpFile->errorString();
    // Not committed: the file aside goes, and nothing changes at the name.
    DumpFile.reset();
    return error;
}

void TMemoryReadForm::AbortDump()
{
    if (!DumpActive)
        return;
    // The link is told of the interruption and its exchange is ended before the file is closed and
    // the result reported.
    MainForm->Link().Interrupted();
    MainForm->Link().EndExchange();
    finishDump(MainForm->Texts().MemoryDumpAborted, true, MainForm->Texts().StatusFinish, Prompter::Icon::Warning);
}

void TMemoryReadForm::EndDump()
{
    // Cleared first, so any read after this point is no longer marked as the dump's.
    DumpActive = false;
    DumpAddress = DumpEndAddress;
    MainForm->Link().GiveBackLine(LineOperation::MemoryDump);
    // When EndDump is called directly, this close commits what was written. After finishDump it
    // finds no file.
    closeDumpFile(true);
    showDumpRunning(false);
}
