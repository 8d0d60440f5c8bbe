// The program as the user starts it.

#include <QProcess>
#include <QtTest>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void refusesToStartWithoutDisplay_data();
    void refusesToStartWithoutDisplay();
    void commandLineAnsweredBeforeAnyWindow_data();
    void commandLineAnsweredBeforeAnyWindow();
    void commandLineKnowsTheUsersOwnCurvesAndScenes();
};

namespace {

// The environment of a machine with no display at all: whatever opened a window would fail.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

}  // namespace

void ProgramTest::refusesToStartWithoutDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("no display named") << QString();
    // A display that is named but has no server behind it.
    QTest::newRow("display without a server") << QStringLiteral(":987");
}

void ProgramTest::refusesToStartWithoutDisplay()
{
    QFETCH(QString, display);
    QProcessEnvironment environment = withoutDisplay();
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VORBEL_PROGRAM), {});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString message = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY(message.endsWith(QLatin1Char('\n')));
    QVERIFY(message.contains(QLatin1String("QT_QPA_PLATFORM=offscreen")));
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

void ProgramTest::commandLineAnsweredBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");    // a part of standard output
    QTest::addColumn<QString>("error");  // a part of the one line on standard error
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: vorbel" << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "vorbel " VORBEL_VERSION "\n"
                               << QString();
    QTest::newRow("unknown curve")
        << QStringList{"--curve", "Foo"} << 2 << QString() << "vorbel: unknown curve \"Foo\"";
    QTest::newRow("bad zoom") << QStringList{"--zoom", "0"} << 2 << QString() << "vorbel: --zoom";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QString() << "vorbel: unknown option";
    QTest::newRow("Qt's own option")
        << QStringList{"-platform", "offscreen"} << 2 << QString() << "vorbel: unexpected argument";
    QTest::newRow("good view, bad layer")
        << QStringList{"--curve", "Cardiod", "--layers", "curve,nope"} << 2 << QString()
        << "vorbel: --layers: unknown layer";
}

void ProgramTest::commandLineAnsweredBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, error);
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(VORBEL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
    if (error.isEmpty()) {
        QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(stdErr.isEmpty(), qPrintable(stdErr));
    } else {
        QVERIFY(stdOut.isEmpty());
        QVERIFY2(stdErr.startsWith(error), qPrintable(stdErr));
        QCOMPARE(stdErr.count(QLatin1Char('\n')), 1);
        QVERIFY(stdErr.endsWith(QLatin1Char('\n')));
    }
}

void ProgramTest::commandLineKnowsTheUsersOwnCurvesAndScenes()
{
    // The user's curve file, where the window reads it, with a typed curve of their own; and a
    // scene that names it.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("vorbel")));
    QFile curves(home.filePath(QStringLiteral("vorbel/curves.txt")));
    QVERIFY(curves.open(QIODevice::WriteOnly));
    curves.write("r(t) = 2 + cos(3*t); name = Mine\n");
    curves.close();
    QFile scene(home.filePath(QStringLiteral("mine.vorbel")));
    QVERIFY(scene.open(QIODevice::WriteOnly));
    scene.write("vorbel-scene 1; curve = mine; layers = curve,evolute\n");
    scene.close();
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());

    // Each is answered before any window: --help shows after a view that was accepted, and a
    // refusal (2) comes instead of it; a scene that reads goes on to look for a display (1), one
    // that does not is refused first.
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        {{"--curve", "Mine", "--help"}, 0},
        {{"--curve", "Yours", "--help"}, 2},
        {{home.filePath(QStringLiteral("mine.vorbel"))}, 1},
        {{home.filePath(QStringLiteral("missing.vorbel"))}, 2},
    };
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VORBEL_PROGRAM), c.arguments);
        QVERIFY(program.waitForFinished());
        QCOMPARE(program.exitCode(), c.status);
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(stdErr.count(QLatin1Char('\n')), c.status == 0 ? 0 : 1);
        if (c.status == 1)
            QVERIFY2(stdErr.contains(QLatin1String("no display")), qPrintable(stdErr));
    }
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
