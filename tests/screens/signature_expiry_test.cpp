// Reading the signing profile's expiry: fixture profiles (a signed container with the property
// list in clear inside it), broken ones, and where the file may come from.
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include "screens/signature_expiry.h"

#include <QTest>

#include <sys/stat.h>

#include <optional>
#include <string>

using namespace albrisa;
using namespace albrisa::test;

namespace {

// 2026-03-09T10:00:00Z
const Timestamp fixtureExpiry = Timestamp::fromUnix(1773050400);

// The string carries the raw bytes of the container, which are not text as a whole, so it must not
// pass through a QString.
std::string fixture(const char* name) {
    return sourceFileBytes(std::filesystem::path("tests/screens/fixtures") / name);
}

// Turns an instant into plain seconds and keeps absence as absence, so one comparison covers both
// a date that was read and none at all.
std::optional<double> unixSeconds(std::optional<Timestamp> instant) {
    return instant ? std::optional(instant->toUnix()) : std::nullopt;
}

} // namespace

// Lets the data tables below keep this type in a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(std::optional<double>)

class SignatureExpiryTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name once per row. The column names and types here must
    // match its QFETCH lines exactly.
    void readsTheTopLevelDateOrNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<double>>("expiry");
        // A typed empty value: the column holds std::optional<double>, and a bare std::nullopt has
        // another type.
        const std::optional<double> absent;
        // Only the top-level key counts: the entitlements' nested "ExpirationDate" is ignored.
        QTest::newRow("valid") << "profile_valid.mobileprovision"
                               << std::optional(fixtureExpiry.toUnix());
        // The property list is found by its opening and closing text, so a profile that lacks
        // either one gives no date.
        QTest::newRow("no <?xml") << "profile_no_markers.mobileprovision" << absent;
        QTest::newRow("no </plist>") << "profile_no_plist_end.mobileprovision" << absent;
        QTest::newRow("only a nested ExpirationDate")
            << "profile_no_expiration.mobileprovision" << absent;
        QTest::newRow("ExpirationDate as text")
            << "profile_expiration_not_date.mobileprovision" << absent;
        // A day that does not exist gives nothing and does not roll over to 2 March.
        QTest::newRow("30 February") << "profile_bad_date.mobileprovision" << absent;
        QTest::newRow("malformed XML") << "profile_malformed.mobileprovision" << absent;
        QTest::newRow("root is an array") << "profile_not_dictionary.mobileprovision" << absent;
    }
    void readsTheTopLevelDateOrNothing() {
        QFETCH(QString, file);
        QFETCH(std::optional<double>, expiry);
        const std::string bytes = fixture(file.toUtf8().constData());
        // Empty input would also give no expiry, so without this check the rows that expect
        // nothing could pass on an empty fixture.
        QVERIFY(!bytes.empty());
        QCOMPARE(unixSeconds(signatureExpiry(bytes)), expiry);
    }

    void acceptsOnlyPropertyListDates_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<std::optional<double>>("expiry");
        const std::optional<double> absent;
        QTest::newRow("UTC") << "2026-03-09T10:00:00Z" << std::optional(fixtureExpiry.toUnix());
        QTest::newRow("surrounding spaces") << "\n  2026-03-09T10:00:00Z\n"
                                            << std::optional(fixtureExpiry.toUnix());
        // 29 February 2028 is 21243 days after the Unix epoch, and 21243 × 86400 = 1835395200.
        QTest::newRow("leap day") << "2028-02-29T00:00:00Z" << std::optional(1835395200.0);
        QTest::newRow("no zone") << "2026-03-09T10:00:00" << absent;
        QTest::newRow("an offset") << "2026-03-09T10:00:00+01:00" << absent;
        // ISO 8601 has allowed 24:00 for the end of a day. Here it is refused and not read as
        // midnight on 10 March.
        QTest::newRow("hour 24") << "2026-03-09T24:00:00Z" << absent;
        QTest::newRow("not a leap year") << "2027-02-29T00:00:00Z" << absent;
        QTest::newRow("empty") << "" << absent;
    }
    void acceptsOnlyPropertyListDates() {
        QFETCH(QString, date);
        QFETCH(std::optional<double>, expiry);
        // The bytes at both ends stand for the binary container and are not valid UTF-8, so the
        // list must be cut out before it is parsed as XML. The \x82 escape ends at the < because
        // that is not a hex digit.
        const std::string profile =
            "\x30\x82<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ExpirationDate</key>"
            "<date>" +
            date.toStdString() + "</date></dict></plist>\xa0\x01";
        QCOMPARE(unixSeconds(signatureExpiry(profile)), expiry);
    }

    void needsOneWholeDictionary_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("read");
        const QString date = "<key>ExpirationDate</key><date>2026-03-09T10:00:00Z</date>";
        QTest::newRow("plain") << "<dict>" + date + "</dict>" << true;
        QTest::newRow("a later key wins")
            << "<dict><key>ExpirationDate</key><date>2020-01-01T00:00:00Z</date>" + date + "</dict>"
            << true;
        // In the rows that contain the date, it is complete before the damage comes. They fail
        // only because the list is read to its end and not just as far as the date.
        QTest::newRow("a key without a value")
            << "<dict>" + date + "<key>Name</key></dict>" << false;
        QTest::newRow("a value without a key")
            << "<dict>" + date + "<string>Albrisa</string></dict>" << false;
        QTest::newRow("a second root value") << "<dict>" + date + "</dict><dict/>" << false;
        QTest::newRow("no dictionary") << "" << false;
        QTest::newRow("unclosed nested array")
            << "<dict>" + date + "<key>A</key><array><string>x</string></dict>" << false;
    }
    void needsOneWholeDictionary() {
        QFETCH(QString, body);
        QFETCH(bool, read);
        // No container bytes surround the list here, so its markers may also be the very first and
        // last bytes of the input.
        const std::string profile =
            "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body.toStdString() + "</plist>";
        QCOMPARE(signatureExpiry(profile).has_value(), read);
    }

    void readsOnlyARegularProfileInTheResourceDirectory() {
        // No resource directory at all is an ordinary case that gives no expiry, as is the empty
        // directory that follows.
        QCOMPARE(unixSeconds(readSignatureExpiry(std::nullopt)), std::optional<double>());

        TemporaryDirectory resources;
        QCOMPARE(unixSeconds(readSignatureExpiry(resources.path())), std::optional<double>());

        // The reader looks for this one name in the directory. Each step below puts something else
        // at the same path.
        const std::filesystem::path profile = resources.path() / signatureProfileName;
        writeFileBytes(profile, fixture("profile_valid.mobileprovision"));
        // This success is the baseline: the path and the content are right, so each later absence
        // comes from what replaced the file.
        QCOMPARE(unixSeconds(readSignatureExpiry(resources.path())),
                 std::optional(fixtureExpiry.toUnix()));

        // Too large to be a profile, though the property list is in it.
        writeFileBytes(profile, fixture("profile_valid.mobileprovision") +
                                    std::string(maximumSignatureProfileSize, ' '));
        QCOMPARE(unixSeconds(readSignatureExpiry(resources.path())), std::optional<double>());

        // A pipe nobody writes to would block a reader forever.
        std::filesystem::remove(profile);
        // Creation is checked because a missing pipe would also give no expiry. Mode 0600 lets the
        // owner open it, so permissions are not what stops the read.
        QCOMPARE(mkfifo(profile.c_str(), 0600), 0);
        QCOMPARE(unixSeconds(readSignatureExpiry(resources.path())), std::optional<double>());

        // create_directory does not replace an existing entry of another kind, so the pipe has to
        // go first.
        std::filesystem::remove(profile);
        std::filesystem::create_directory(profile);
        QCOMPARE(unixSeconds(readSignatureExpiry(resources.path())), std::optional<double>());
    }
};

// Runs with a core application only, as nothing here needs a display.
QTEST_GUILESS_MAIN(SignatureExpiryTest)
#include "signature_expiry_test.moc"
