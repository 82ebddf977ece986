#include <QCoreApplication>

#include <gtest/gtest.h>

// The player posts the audio thread's reports to the event loop of this thread.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
