#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "gui/command_line.h"
#include "gui/tform1.h"
#include "view/view_options.h"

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
    // --curve may name a typed curve: the file is read here as the window will read it.
    WindowState curves;
    curves.loadCurves();
    int unused = -1;
    if (why.empty() && !curveOptions.curveFile.empty())
        why = addCurveOptions(curveOptions, curves, unused);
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
    QApplication::setDesktopFileName(QStringLiteral("vorbel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/vorbel-64.png")));
    try {
        TForm1 mainWindow;
        // The user's typed curves: the file given, or the one in the configuration folder.
        std::string curveFile = curveOptions.curveFile;
        if (curveFile.empty()) {
            const QString folder =
                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/vorbel");
            QDir().mkpath(folder);
            curveFile = (folder + QStringLiteral("/curves.txt")).toStdString();
        }
        const std::vector<std::string> problems = mainWindow.loadCurveFile(curveFile);
        // The view from the command line, once the window has its curves and before it shows.
        if (line.viewGiven)
            mainWindow.applyView(line.setup, line.layers);
        mainWindow.show();
        if (!problems.empty()) {
            QStringList lines;
            for (const std::string& problem : problems)
                lines << QString::fromStdString(problem);
            QMessageBox::warning(&mainWindow, QStringLiteral("Vorbel"),
                                 QStringLiteral("Some typed curves could not be read; their lines "
                                                "are kept in the file as they are:\n\n") +
                                     lines.join(QLatin1Char('\n')));
        }
        application.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QString::fromLocal8Bit(error.what()));
    }
    return 0;
}
