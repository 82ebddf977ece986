// The command line of the real albrisa-alarmd: what it refuses and how it names itself. Neither
// needs a bus, so none is given: the service stops before it would look for one.
#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include <QProcess>
#include <QTest>

#include <filesystem>

using namespace albrisa::test;

namespace {

// What one run of the program left behind. A default-made Run, with status -1 and empty texts,
// stands for a program that did not start, crashed or hung, and it fails the checks below by
// itself: no status matches and no text begins as expected.
struct Run {
    int status = -1; // -1 when it did not end by itself
    QString out;
    QString err;
};

// Runs the program to its end and collects what it printed. The environment set here replaces the
// inherited one, so the desktop session and settings of whoever runs the tests do not reach the
// service.
Run service(const QString& program, const QStringList& arguments,
            const std::filesystem::path& folder) {
    QProcess process;
    QProcessEnvironment environment;
    // Names a socket in the temporary folder that no test creates. A service that went on past its
    // options would find no bus there, rather than reach a real session.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") +
                           QString::fromStdString((folder / "no-bus").string()));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(folder.string()));
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // waitForFinished also returns false for a program that did not start, and a crash ends in
    // time but not with NormalExit. After the kill, the second wait collects the process before
    // its QProcess goes out of scope.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class ServiceOptionsTest : public QObject {
    Q_OBJECT
private slots:
    // A usage error as GNU tools print it: the error, the usage line and where the help is.
    void refusesBadCommandLinesWithTheUsage() {
        const TemporaryDirectory folder;
        // One command line for each kind of mistake: an unknown option, an option without its
        // value, a word for a number, a negative number and a stray argument.
        const QStringList cases[] = {
            {QStringLiteral("--bogus")},
            {QStringLiteral("--data-dir")},
            {QStringLiteral("--max-alarms"), QStringLiteral("many")},
            {QStringLiteral("--platform-version"), QStringLiteral("-1")},
            {QStringLiteral("tomorrow")},
        };
        for (const QStringList& arguments : cases) {
            const Run run = service(alarmdProgram(), arguments, folder.path());
            // Three lines that each end in a newline split into four pieces, the last one empty.
            // So size 4 with an empty lines[3] means exactly three complete lines. The size is
            // tested before any piece is read.
            const QStringList lines = run.err.split(u'\n');
            QVERIFY2(run.status == 2 && run.out.isEmpty() && lines.size() == 4 &&
                         lines[0].startsWith(QStringLiteral("albrisa-alarmd: ")) &&
                         lines[1] == QStringLiteral("Usage: albrisa-alarmd [options]") &&
                         lines[2] ==
                             QStringLiteral("Try 'albrisa-alarmd --help' for more information.") &&
                         lines[3].isEmpty(),
                     qPrintable(arguments.join(u' ') + QStringLiteral(": ") + run.err));
        }
    }

    // Started by its build path or by a link of another name, it is albrisa-alarmd.
    void namesItselfWhateverPathStartedIt() {
        const TemporaryDirectory folder;
        // QProcess passes the path it starts as the program's own name, so a service that named
        // itself by that would print "started-as" here.
        const std::filesystem::path link = folder.path() / "started-as";
        std::filesystem::create_symlink(alarmdProgram().toStdString(), link);
        for (const QString& program : {alarmdProgram(), QString::fromStdString(link.string())}) {
            for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--help-all")}) {
                const Run help = service(program, {option}, folder.path());
                QVERIFY2(help.status == 0 && help.out.startsWith(QStringLiteral(
                                                 "Usage: albrisa-alarmd [options]\n")),
                         qPrintable(program + u' ' + option + QStringLiteral(": ") + help.out +
                                    help.err));
            }
            const Run version = service(program, {QStringLiteral("--version")}, folder.path());
            QVERIFY2(version.status == 0 &&
                         version.out.startsWith(QStringLiteral("albrisa-alarmd ")),
                     qPrintable(program + QStringLiteral(": ") + version.out + version.err));
            // Only the name is checked here; the status and the remaining lines of a usage error
            // belong to the test above.
            const Run bogus = service(program, {QStringLiteral("--bogus")}, folder.path());
            QVERIFY2(bogus.err.startsWith(QStringLiteral("albrisa-alarmd: ")),
                     qPrintable(program + QStringLiteral(": ") + bogus.err));
        }
    }
};

QTEST_GUILESS_MAIN(ServiceOptionsTest)
#include "service_options_test.moc"
