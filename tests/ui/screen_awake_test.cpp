// Keeping the display awake through the desktop's ScreenSaver service on a private bus, where no
// portal answers; and nothing at all when neither is there.
#include "support/service_harness.h"

#include "ui/screen_awake.h"

#include <QDBusConnection>
#include <QTest>

using namespace albrisa;

namespace {

// The desktop's screen saver as far as inhibition goes: who holds it, by cookie.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QMap<uint, QString> holders; // cookie to reason
    uint next = 1;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        Q_UNUSED(application);
        holders.insert(next, reason);
        return next++;
    }
    void UnInhibit(uint cookie) { holders.remove(cookie); }
};

} // namespace

class ScreenAwakeTest : public QObject {
    Q_OBJECT
private slots:
    void theScreenSaverIsHeldWhileAChallengeIsShown() {
        test::PrivateBus bus;
        ScreenSaver saver;
        QDBusConnection connection = bus.connection();
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                          QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        ScreenAwake awake(connection);
        awake.setHeld(true);
        QTRY_COMPARE(saver.holders.size(), 1);
        QTRY_COMPARE(awake.holder(), QStringLiteral("screensaver"));
        awake.setHeld(false);
        QTRY_VERIFY(saver.holders.isEmpty());

        // Released before the answer came: the late hold is given back at once.
        awake.setHeld(true);
        awake.setHeld(false);
        QTest::qWait(200);
        QVERIFY(saver.holders.isEmpty());
        QCOMPARE(awake.holder(), QString());
    }

    void withoutEitherServiceNothingIsHeld() {
        test::PrivateBus bus;
        ScreenAwake awake(bus.connection());
        awake.setHeld(true);
        QTest::qWait(200);
        QCOMPARE(awake.holder(), QString());
        awake.setHeld(false);
    }
};

QTEST_GUILESS_MAIN(ScreenAwakeTest)
#include "screen_awake_test.moc"
