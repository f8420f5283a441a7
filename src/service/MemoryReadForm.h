#pragma once

#include "app/Form.h"
#include "app/Services.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QSaveFile;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The memory map: 16 bytes of sign memory at a chosen address, in hexadecimal
// or as characters, and a dump of the whole memory to a ".dmp" file.
class TMemoryReadForm : public TForm
{
    Q_OBJECT
public:
    explicit TMemoryReadForm(QWidget* parent = nullptr);
    ~TMemoryReadForm() override;

    void FormCreate() override;
    void FormShow();
    void ButtonReadClick();
    void ButtonCloseClick();
    void RadioMemoryClick();
    void BajtValtozott(int tag);
    void ButtonWriteClick();
    void ButtonMDumpClick();

    // The sign memory requests of every window; this window need not be open.
    // An address past the sign's memory shows InvalidAddressText and sends nothing.
    void ReadMemory(uint32_t address);
    // length is cut to 8.
    void WriteMemory(uint32_t address, const uint8_t* data, uint32_t length);
    QString InvalidAddressText;

    // Memory replies that no dialog claimed come here (inside the receive tick).
    void ShowReadData(const uint8_t* block, int length);
    void DumpStep(const uint8_t* block, int length);
    void WriteSecondHalf();
    // Ends a dump, closing its file (also the reply timeout's way out). The
    // blocks written so far are put in place; a dump that wrote none makes no file.
    void EndDump();
    // The user's stop (this window's Stop dump, the progress window's Abort, a Read or
    // Write of the user's own): the dump ends with the blocks written so far, and says so.
    void AbortDump();
    // No answer in time (or the line lost): the dump ends with what it read, and says so.
    void DumpNoAnswer();
    void FillByteEdits(bool asCharacter);

    // Address low, address high, 16 data bytes, the rest zero.
    std::array<uint8_t, 64> ShownBlock{};
    std::array<uint8_t, 64> LastReadBlock{};
    bool SecondHalfPending = false;
    bool DumpActive = false;
    // Written aside and put in place when the dump ends: a dump that cannot be
    // written leaves no file, and an old one of that name stays whole.
    std::unique_ptr<QSaveFile> DumpFile;
    uint32_t DumpAddress = 0;
    uint32_t DumpEndAddress = 0;
    QString MemoryReadFileOpenError, MemoryReadFileWriteError, MemoryReadReadBackError;
    // A plain Read answered for another address: nothing has stopped, the user reads again.
    QString MemoryReadOtherAddress;
    // Every end of a dump: what happened, then what the file holds (MemoryDumpFileHolds:
    // the path, the first and last address and the bytes) or that there is none.
    QString MemoryDumpComplete, MemoryDumpNoAnswer, MemoryDumpFileHolds, MemoryDumpNoFile;
    // ButtonMDump's caption, and its caption while a dump runs.
    QString DumpCaption, StopDumpCaption;

    QLabel* LabelKezdoCim = nullptr;
    QLineEdit* EditKezdoCim = nullptr;
    QRadioButton* RadioMemoryHex = nullptr;
    QRadioButton* RadioMemoryAscii = nullptr;
    std::array<QLabel*, 4> LabelC{};
    std::array<QLabel*, 4> LabelR{};
    std::array<QLineEdit*, 16> EditD{};
    QLabel* LabelLegend = nullptr;
    QPushButton* ButtonRead = nullptr;
    QPushButton* ButtonWrite = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonMDump = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    uint32_t enteredAddress() const;
    // Writes data bytes 0 to 7 (half 0) or 8 to 15 of ShownBlock; the acknowledge records them.
    void writeHalf(uint32_t address, int half);
    // A dump stops when the user turns to another read or write: its file is closed.
    void abandonDump();
    // `keepBlocks` false: the file is not written at all (an old one stays whole).
    void failDump(const QString& text, bool keepBlocks);
    // The one end that says it: the file closed, the line given back, the progress window
    // closed, the status text, and `lead` followed by what the file holds.
    void finishDump(const QString& lead, bool keepBlocks, const QString& status, Prompter::Icon icon);
    // ButtonMDump stops a running dump; Read waits for its end.
    void showDumpRunning(bool running);
    // Closes DumpFile, putting what it holds in place when `keep` and it holds
    // anything; empty, or why that failed.
    QString closeDumpFile(bool keep);
};

extern TMemoryReadForm* MemoryReadForm;
