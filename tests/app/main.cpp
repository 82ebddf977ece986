// Runs every controller test class in one process, under one QCoreApplication.
#include <QCoreApplication>
#include <QTest>

#include <memory>

// Each factory is defined beside its test class. A new class needs a declaration here and an entry
// in the loop below.
QObject* makeClockAndQueueTest();
QObject* makeLifecycleTest();
QObject* makeReconciliationTest();
QObject* makeRingingTest();
QObject* makeSettingsTest();
QObject* makeOneOffTest();
QObject* makeUserWeekTest();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto make : {makeClockAndQueueTest, makeLifecycleTest, makeReconciliationTest,
                      makeRingingTest, makeSettingsTest, makeOneOffTest, makeUserWeekTest}) {
        std::unique_ptr<QObject> test(make());
        // qExec returns the number of failed tests. The sum is reduced to 0 or 1 because an exit
        // status keeps just eight bits, and 256 failures would read as success.
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
