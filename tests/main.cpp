#include <QApplication>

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
