// The receive tick over the scripted port, in every state of waiting: raw
// bytes and valid frames with nonsense payloads, across ticks and timeouts.
// Whatever comes, the tick returns, RxBuffer is empty between ticks unless a
// radar frame was handed over, and at most one link box stands at a time.
#include "app/Application.h"
#include "link/ControllerLink.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "link/ConnectionState.h"
#include "link/ControllerFrame.h"
#include "link/SignConnector.h"
#include "link/SignState.h"
#include "service/FirmwareUploadState.h"
#include "service/MemoryReadForm.h"
#include "support/ArmReply.h"
#include "support/FakeServices.h"
#include "support/ScriptedPort.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QDir>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Boxes answer at once; a box inside a box would be a nested event loop.
class CountingPrompter : public FakePrompter
{
public:
    void message(const QString& text, const QString& title, Icon icon) override
    {
        enter();
        FakePrompter::message(text, title, icon);
        leave();
    }
    bool askYesNo(const QString& text, const QString& title, Icon icon, Default defaultButton) override
    {
        enter();
        const bool yes = FakePrompter::askYesNo(text, title, icon, defaultButton);
        leave();
        return yes;
    }
    void enter()
    {
        if (++depth > 1)
            std::abort();
        shown.clear();
    }
    void leave() { --depth; }
    int depth = 0;
};

struct World
{
    TestProgramFolder folder;
    CountingPrompter prompter;
    FakeClock clock;
    FakeLocale locale;
    std::unique_ptr<ScriptedPort> port;
    qint64 nowMs = 0;
    int runs = 0;
};

World* world = nullptr;

// What a request in hand may await, one per window of the dispatcher.
constexpr std::array<int, 36> Awaited{0,   'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k',
                                      'l', 'm', 'n', 'p', 'q', 'r', 's', 't', 'u', 'w', 'x', 'y',
                                      ']', ')', '}', '#', 'v', 0xF3, 1,   2,   'w', 'x', 'y', ']'};

void setUpWindow(uint8_t selector)
{
    TMainForm& f = *MainForm;
    ArmReply(Awaited[selector % Awaited.size()]);
    if (selector & 0x40)
        StopReplyTimer();
    f.Connection().PortSearchActive = selector & 0x80;
    f.Firmware().FirmwareUploadActive = (selector % 7) == 3;
    f.Firmware().FirmwareUpdateRequested = (selector % 5) == 1;
    f.Firmware().AwaitRestart = (selector % 11) == 2;
    f.Link().Exchange().clear();
    if ((selector % 3) == 0) {
        f.Link().Exchange().OnBlock = [](const uint8_t*, int) {};
        f.Link().Exchange().OnAck = [] {};
    }
    if ((selector % 4) == 1)
        f.Link().Exchange().OnChainEnd = [] {};
    f.Link().Exchange().ParamFormRead = selector & 0x20;
    f.Link().Exchange().MemoryReadAddress = (selector & 0x10) ? 0x200 : -1;
    f.Sign().DataCollectorCode = (selector & 0x08) ? QStringLiteral("H") : QStringLiteral("S");
    if (f.Firmware().FirmwareUploadActive) {
        f.Firmware().FirmwareImage = QByteArray(65536, '\xFF');
        f.Firmware().FirmwareSize = 130;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the windows live to the end of the process, and an
    // application torn down under them at exit would crash there.
    new QApplication(*argc, *argv);
    world = new World;
    CreateAllForms();
    MainForm->Connection().RxClockMs = [] { return world->nowMs; };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    World& w = *world;
    w.port = std::make_unique<ScriptedPort>();
    setSerialPortOpener(w.port->opener());
    MainForm->Connection().PortHandle = OpenSerialPort(QStringLiteral("COM1:115200,8,N,1"));
    MainForm->Connector().ResetLinkState();
    setUpWindow(data[0]);

    size_t i = 1;
    while (i < size) {
        // A control byte: raw bytes or a frame, how many, and what else happens.
        const uint8_t control = data[i++];
        const size_t count = std::min<size_t>(size - i, (control & 0x0F) * 4 + 1);
        const QByteArray bytes(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(count));
        i += count;
        if (control & 0x10) {
            // A valid frame: first byte the reply code, the rest its (nonsense) payload.
            w.port->queueRead(*buildControllerFrame(bytes) + '\n');
        } else {
            w.port->queueRead(bytes);
        }
        if (control & 0x20)
            w.port->queueEmptyReads(1);
        w.nowMs += (control >> 6) * 70;
        MainForm->RxTimerTimer();
        if (MainForm->RxTimer2.Enabled())
            MainForm->RxTimer2Timer();
        if ((control & 0xC0) == 0xC0 && ReplyTimerRunning())
            MainForm->TimeOutTimer();
        if (!MainForm->RxTimer2.Enabled() && MainForm->Connection().RxLength != 0)
            std::abort();
    }
    QCoreApplication::processEvents();

    // Back at rest for the next input.
    DisarmReply();
    MainForm->Firmware().FirmwareUploadActive = false;
    MainForm->Connection().BootloaderWaiting = false;
    MainForm->Firmware().RadarFirmwareMode = false;
    MainForm->Connection().RxBuffer.clear();
    MainForm->Connection().RxLength = 0;
    MainForm->Connection().UnawaitedLoggedMs = -1;
    MainForm->Prompts().clear();
    MemoryReadForm->DumpActive = false;
    Application::ResetTermination();
    w.prompter.shown.clear();
    w.prompter.fileDialogs.clear();
    CloseSerialPort(MainForm->Connection().PortHandle);
    if (++w.runs % 20000 == 0) {
        // The monthly log grows with every run.
        for (const QString& name : QDir(w.folder.path()).entryList({QStringLiteral("Log*.txt")}, QDir::Files))
            QFile::remove(w.folder.file(name));
    }
    return 0;
}
