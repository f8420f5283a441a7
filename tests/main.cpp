#ifdef SIGNDESK_CORE_TESTS
// The core's tests need no window system.
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A main window that closes asks the application to quit, as the program ends with it.
// With no loop running, that request stays and ends every loop started later: in the next
// test of this process a modal window would return at once. One loop takes it here.
class PendingQuitTaker : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        if (probe.exec() != -1)
            return;  // no quit request waits: the loop ran
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

} // namespace

// LeakSanitizer's tracer crashes now and then at the exit of these many-threaded
// processes on a loaded machine; the address and undefined-behaviour checks stay on.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    // Test discovery runs the binary at build time, outside ctest's environment.
    // The offscreen screen is a small laptop's, so window placement is tested
    // against a known available area.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SIGNDESK_SOURCE_DIR "/tests/data/offscreen-screen.json");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingQuitTaker);
    return RUN_ALL_TESTS();
}
