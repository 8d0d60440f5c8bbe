// The program as the user starts it.

#include <QProcess>
#include <QtTest>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void refusesToStartWithoutDisplay_data();
    void refusesToStartWithoutDisplay();
};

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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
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

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
