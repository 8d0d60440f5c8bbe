#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "curves/quoted_text.h"
#include "files/scene_file.h"
#include "files/view_options.h"
#include "gui/command_line.h"
#include "gui/start_problem.h"
#include "gui/tform1.h"

namespace {

// Qt ends the process when it finds no display to open, with a long diagnostic; say plainly what
// is missing instead.
bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

constexpr const char* kNoDisplay =
    "vorbel: no display found: set DISPLAY or WAYLAND_DISPLAY (for instance run under xvfb-run), "
    "or set QT_QPA_PLATFORM=offscreen\n";

// While the application starts, a display that is named but cannot be opened ends Qt with a
// fatal message and an abort: say the one line above and exit with status 1 instead. The
// platform's own warnings of that moment are the same news in many lines, so they are held back.
void startupMessage(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

constexpr int kExitRefused = 2;

}  // namespace

int main(int argc, char* argv[])
{
    // The options are read before Qt starts: a refusal, --help and --version need no display.
    std::vector<std::string> args(argv + 1, argv + argc);
    CurveOptions curveOptions;
    std::string why = takeCurveOptions(args, curveOptions);
    if (why.empty() && curveOptions.defined)
        why = "--define is vorbel-render's: in the window, use Curves > New Curve";
    // --curve and a scene may name a typed curve: the file the window will read is read here too,
    // the one --curves gives or the user's own. The user's own may not exist yet, or not read:
    // the window says so.
    const std::string curveFile =
        curveOptions.curveFile.empty() ? defaultCurveFilePath() : curveOptions.curveFile;
    WindowState curves;
    curves.loadCurves();
    int unused = -1;
    if (why.empty() && !curveOptions.curveFile.empty())
        why = addCurveOptions(curveOptions, curves, unused);
    else if (why.empty() && !curveFile.empty())
        curves.loadTypedCurves(curveFile, WindowState::CurveSaving::Never);
    if (!why.empty()) {
        std::fprintf(stderr, "vorbel: %s\n", why.c_str());
        return kExitRefused;
    }
    const CommandLine line = parseCommandLine(args, curves);
    switch (line.action) {
    case CommandLine::Action::Refuse:
        std::fprintf(stderr, "vorbel: %s\n", line.error.c_str());
        return kExitRefused;
    case CommandLine::Action::Help:
        std::fputs(commandLineUsage().c_str(), stdout);
        return EXIT_SUCCESS;
    case CommandLine::Action::Version:
        std::fputs(versionText().c_str(), stdout);
        return EXIT_SUCCESS;
    case CommandLine::Action::Run:
        break;
    }
    // A scene that cannot be opened is refused before any window opens, as a bad option is: a
    // file that cannot be read or holds no scene at once. Its items are read before a window
    // only where none can open; with a display the window opens at once and reads them off its
    // thread (a long typed curve takes seconds to parse), refusing the scene as here when they
    // do not read.
    if (!line.sceneFile.empty()) {
        std::string text;
        std::string sceneWhy = sceneTextOfFile(line.sceneFile, text);
        if (sceneWhy.empty() && !displayAvailable()) {
            const SceneReading reading = readSceneText(text, curves);
            if (!reading.ok())
                sceneWhy = ::quoted(line.sceneFile) + ": " + reading.error;
        }
        if (!sceneWhy.empty()) {
            std::fprintf(stderr, "vorbel: %s\n", sceneWhy.c_str());
            // Opened from a file manager there is no terminal: the reason shows in a window too.
            // The platform's warnings while it starts are held back: the line above is the
            // whole of what standard error says.
            if (displayAvailable()) {
                qInstallMessageHandler(startupMessage);
                int qtArgc = 1;
                QApplication application(qtArgc, argv);
                showStartProblem(QString::fromStdString(sceneWhy));
            }
            return kExitRefused;
        }
    }

    if (!displayAvailable()) {
        std::fputs(kNoDisplay, stderr);
        return EXIT_FAILURE;
    }

    const QtMessageHandler platformHandler = qInstallMessageHandler(startupMessage);
    // Qt sees no arguments: every one has been read above, and Qt's own would be refused there.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    qInstallMessageHandler(platformHandler);
    // Both windows show the program's icon, and the desktop matches them to vorbel.desktop.
    QApplication::setApplicationName(QStringLiteral("Vorbel"));
    // The settings (the recent scene files) live beside the curve file, in ~/.config/vorbel.
    QApplication::setOrganizationName(QStringLiteral("vorbel"));
    QApplication::setDesktopFileName(QStringLiteral("vorbel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/vorbel-64.png")));
    try {
        TForm1 mainWindow;
        // The user's typed curves: the file given, or the one in the configuration folder.
        if (curveOptions.curveFile.empty())
            QDir().mkpath(QFileInfo(QString::fromStdString(curveFile)).absolutePath());
        const std::vector<std::string> problems = mainWindow.loadCurveFile(curveFile);
        // The view from the command line, once the window has its curves and before it shows.
        if (line.viewGiven && line.setCurve != nullptr)
            mainWindow.applyView(line.setup, line.layers, line.setCurve);
        else if (line.viewGiven)
            mainWindow.applyView(line.setup, line.layers);
        else if (line.sceneFile.empty())
            mainWindow.useRememberedEqualScales();
        if (!line.sceneFile.empty()) {
            QObject::connect(&mainWindow, &TForm1::sceneRefused, &mainWindow,
                             [&mainWindow](const QString& why) {
                                 std::fprintf(stderr, "vorbel: %s\n", qPrintable(why));
                                 mainWindow.hide();
                                 // Standard error says the one line above, as for a file that
                                 // does not read at all.
                                 qInstallMessageHandler(startupMessage);
                                 showStartProblem(why);
                                 QApplication::exit(kExitRefused);
                             });
            mainWindow.openFileWhenRead(QString::fromStdString(line.sceneFile));
        }
        mainWindow.fitIntoScreen();
        mainWindow.show();
        if (mainWindow.state().curveFileUnreadable()) {
            QMessageBox::warning(
                &mainWindow, QStringLiteral("Vorbel"),
                QStringLiteral("Your typed curves could not be read:\n\n%1\n\nVorbel will not "
                               "write over that file. Curves you add, edit or delete now last "
                               "only until Vorbel closes.")
                    .arg(QString::fromStdString(problems.empty() ? std::string()
                                                                 : problems.front())));
        } else if (!problems.empty()) {
            QStringList lines;
            for (const std::string& problem : problems)
                lines << QString::fromStdString(problem);
            QMessageBox::warning(&mainWindow, QStringLiteral("Vorbel"),
                                 QStringLiteral("Some typed curves could not be read; their lines "
                                                "are kept in the file as they are:\n\n") +
                                     lines.join(QLatin1Char('\n')));
        }
        if (!mainWindow.constructionProblems().empty()) {
            QStringList lines;
            for (const std::string& problem : mainWindow.constructionProblems())
                lines << QString::fromStdString(problem);
            QMessageBox::warning(&mainWindow, QStringLiteral("Vorbel"),
                                 QStringLiteral("Some constructions could not be read; their lines "
                                                "are kept in the file as they are:\n\n") +
                                     lines.join(QLatin1Char('\n')));
        }
        const int status = application.exec();
        if (status != 0)
            return status;
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
