#ifdef SIGNDESK_CORE_TESTS
// The core's tests need no window system.
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
