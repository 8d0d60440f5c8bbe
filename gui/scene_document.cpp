#include "gui/scene_document.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStringList>
#include <QUndoStack>
#include <QWidget>

#include "curves/curve_file.h"
#include "files/picture_export.h"
#include "files/tikz_picture.h"
#include "gui/definition_reader.h"
#include "gui/paint_box.h"
#include "view/window_state.h"

namespace {

// File > Open Recent lists this many scene files, the last opened or saved first.
constexpr int kMaxRecentFiles = 8;
const QString kRecentFilesKey = QStringLiteral("recentScenes");
// The scale of the last picture exported, offered again by the next export.
const QString kExportScaleKey = QStringLiteral("exportScale");

}  // namespace

SceneDocument::SceneDocument(QWidget& window, const WindowState& state, QUndoStack& undoStack,
                             const PaintBox& area)
    : QObject(&window)
    , window_(window)
    , state_(state)
    , undoStack_(undoStack)
    , area_(area)
    , formTitle_(window.windowTitle())
    , reader_(new DefinitionReader(this))
{
    setObjectName(QStringLiteral("sceneDocument"));
    // The title marks a scene file's unsaved changes; the files followed for changes made
    // elsewhere are read again.
    connect(&undoStack_, &QUndoStack::cleanChanged, this, &SceneDocument::showTitle);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &SceneDocument::fileChangedOnDisk);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &SceneDocument::fileChangedOnDisk);
}

void SceneDocument::addCommands(QMenu& menu)
{
    const auto command = [this, &menu](const QString& text, const char* objectName,
                                       const QKeySequence& keys, auto handler) {
        QAction* action = menu.addAction(text);
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        window_.addAction(action);
    };
    command(QStringLiteral("&Open\u2026"), "actionOpen", QKeySequence::Open,
            &SceneDocument::openScene);
    recentMenu_ = menu.addMenu(QStringLiteral("Open &Recent"));
    recentMenu_->setObjectName(QStringLiteral("menuRecent"));
    command(QStringLiteral("&Save"), "actionSave", QKeySequence::Save, &SceneDocument::saveScene);
    command(QStringLiteral("Save &As\u2026"), "actionSaveAs",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &SceneDocument::saveSceneAs);
    menu.addSeparator();
    command(QStringLiteral("&Export Picture\u2026"), "actionExportPicture",
            QKeySequence(Qt::CTRL | Qt::Key_E), &SceneDocument::exportPicture);
    command(QStringLiteral("&Copy Picture"), "actionCopyPicture",
            QKeySequence(Qt::CTRL | Qt::Key_C), &SceneDocument::copyPicture);
    refreshRecentMenu();
}

void SceneDocument::openScene()
{
    if (!maySceneGo())
        return;
    QFileDialog dialog(&window_, QStringLiteral("Open Scene"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Vorbel scenes and pictures (*.vorbel *.png *.svg)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why = openFile(dialog.selectedFiles().constFirst());
    if (!why.isEmpty())
        QMessageBox::warning(&window_, QStringLiteral("Open Scene"), why);
}

void SceneDocument::openAsking(const QString& path)
{
    if (!maySceneGo())
        return;
    const QString why = openFile(path);
    if (!why.isEmpty())
        QMessageBox::warning(&window_, QStringLiteral("Open Scene"), why);
}

QString SceneDocument::openFile(const QString& path)
{
    std::string text;
    std::string why = sceneTextOfFile(path.toStdString(), text);
    if (!why.empty())
        return QString::fromStdString(why);
    return openText(path, text, nullptr, true);
}

void SceneDocument::openWhenRead(const QString& path)
{
    // Whether the user changes anything while the file is read.
    const int index = undoStack_.index();
    const int count = undoStack_.count();
    emit readingStarted(QFileInfo(path).fileName());
    reader_->read([this, path, index, count]() -> DefinitionReader::Answer {
        std::string text;
        const std::string why = sceneTextOfFile(path.toStdString(), text);
        ParsedSceneCurve ahead;
        if (why.empty())
            ahead = parseSceneCurve(text);
        return [this, path, text, why, ahead, index, count] {
            QString refused = QString::fromStdString(why);
            if (refused.isEmpty()) {
                const bool untouched = undoStack_.index() == index && undoStack_.count() == count;
                refused = openText(path, text, &ahead, untouched);
            }
            if (!refused.isEmpty())
                emit openRefused(refused);
        };
    });
}

QString SceneDocument::openText(const QString& path, const std::string& text,
                                const ParsedSceneCurve* ahead, bool mayStartAfresh)
{
    const SceneReading reading = readSceneText(text, state_, ahead);
    if (!reading.ok())
        return QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                            QString::fromStdString(reading.error));
    // What is still being read was asked before this: it is not shown over it.
    reader_->drop();
    // A picture brings its scene back; only a scene file is the file that Save writes.
    const bool picture = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    emit opened(reading, QStringLiteral("Open %1").arg(QFileInfo(path).fileName()),
                !picture && mayStartAfresh);
    if (!picture)
        takeFile(path, text);
    rememberRecent(QFileInfo(path).absoluteFilePath());
    showTitle();
    if (!reading.notes.empty()) {
        QStringList notes;
        for (const std::string& note : reading.notes)
            notes << QString::fromStdString(note);
        QMessageBox::information(
            &window_, QStringLiteral("Open Scene"),
            QStringLiteral("%1 was opened; this build ignored:\n\n%2")
                .arg(QFileInfo(path).fileName(), notes.join(QLatin1Char('\n'))));
    }
    return {};
}

void SceneDocument::saveScene()
{
    if (sceneFile_.isEmpty()) {
        saveSceneAs();
        return;
    }
    const QString why = saveSceneTo(sceneFile_);
    if (!why.isEmpty())
        QMessageBox::warning(&window_, QStringLiteral("Save Scene"), why);
}

void SceneDocument::saveSceneAs()
{
    QFileDialog dialog(&window_, QStringLiteral("Save Scene"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Vorbel scene (*.vorbel)")});
    dialog.setDefaultSuffix(QStringLiteral("vorbel"));
    if (!sceneFile_.isEmpty())
        dialog.selectFile(sceneFile_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why = saveSceneTo(dialog.selectedFiles().constFirst());
    if (!why.isEmpty())
        QMessageBox::warning(&window_, QStringLiteral("Save Scene"), why);
}

QString SceneDocument::saveSceneTo(const QString& path)
{
    if (state_.currentCurve() == nullptr)
        return QStringLiteral("There is no curve to save.");
    const std::string text = sceneText(state_.scene);
    const std::string why = writeFileAtomically(path.toStdString(), text);
    if (!why.empty())
        return QString::fromStdString(why);
    takeFile(path, text);
    rememberRecent(sceneFile_);
    showTitle();
    return {};
}

void SceneDocument::takeFile(const QString& path, const std::string& text)
{
    if (!sceneFile_.isEmpty())
        watcher_.removePath(sceneFile_);
    sceneFile_ = QFileInfo(path).absoluteFilePath();
    fileText_ = text;
    follow(sceneFile_);
    markSceneSaved();
}

void SceneDocument::showTitle()
{
    // The form's title stays as it is; a scene file's name follows it, with the mark of changes
    // not yet saved.
    if (sceneFile_.isEmpty()) {
        window_.setWindowTitle(formTitle_);
        window_.setWindowModified(false);
        return;
    }
    window_.setWindowTitle(formTitle_ +
                           QStringLiteral(" \u2014 %1[*]").arg(QFileInfo(sceneFile_).fileName()));
    window_.setWindowModified(sceneUnsaved());
}

bool SceneDocument::sceneUnsaved() const
{
    const Animation& animation = state_.scene.animation;
    return !undoStack_.isClean() || animation.playing != savedPlaying_ ||
           animation.runSeconds != savedRunSeconds_;
}

void SceneDocument::markSceneSaved()
{
    undoStack_.setClean();
    savedPlaying_ = state_.scene.animation.playing;
    savedRunSeconds_ = state_.scene.animation.runSeconds;
    showTitle();
}

void SceneDocument::rememberRecent(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(kRecentFilesKey).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecentFiles)
        recent.removeLast();
    settings.setValue(kRecentFilesKey, recent);
    refreshRecentMenu();
}

void SceneDocument::refreshRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = QSettings().value(kRecentFilesKey).toStringList();
    for (const QString& path : recent) {
        QAction* action = recentMenu_->addAction(QFileInfo(path).fileName());
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { openAsking(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

bool SceneDocument::maySceneGo()
{
    if (sceneFile_.isEmpty() || !sceneUnsaved())
        return true;
    const auto answer = QMessageBox::question(
        &window_, QStringLiteral("Vorbel"),
        QStringLiteral("%1 has changes that are not saved. Save them?")
            .arg(QFileInfo(sceneFile_).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Save) {
        const QString why = saveSceneTo(sceneFile_);
        if (!why.isEmpty()) {
            QMessageBox::warning(&window_, QStringLiteral("Save Scene"), why);
            return false;
        }
    }
    return true;
}

void SceneDocument::follow(const QString& path)
{
    // An atomic save renames a new file over the old one, and the watcher loses it: the folder
    // is followed too, and the file taken up again whenever it is there.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (QFileInfo::exists(path) && !watcher_.files().contains(path))
        watcher_.addPath(path);
}

void SceneDocument::fileChangedOnDisk()
{
    const QString curves = QString::fromStdString(state_.curveFilePath);
    if (!curves.isEmpty()) {
        follow(curves);
        // The folder changes whenever another file in it is saved: a curve file that still holds
        // what was read is not parsed again, which for a pasted curve of 190 KB would hold this
        // thread, and the curve dialog's keys, for a second. A line that does not read is
        // reported when the user next changes the curves.
        if (state_.curveFileUnreadable() || !curveFileHolds(state_.curveFilePath, state_.curveFile))
            emit curveFileChanged();
    }
    if (sceneFile_.isEmpty())
        return;
    follow(sceneFile_);
    // A file that still holds what was read or written is not parsed again: for a scene of a
    // long definition that would take seconds, at every file saved in its folder.
    std::string text;
    if (!sceneTextOfFile(sceneFile_.toStdString(), text).empty() || text == fileText_)
        return;
    // Unsaved changes are the user's: they are not thrown away for the file's.
    if (sceneUnsaved())
        return;
    const QString path = sceneFile_;
    emit readingStarted(QFileInfo(path).fileName());
    reader_->read([this, path, text]() -> DefinitionReader::Answer {
        const ParsedSceneCurve ahead = parseSceneCurve(text);
        return [this, path, text, ahead] { reloadText(path, text, ahead); };
    });
}

void SceneDocument::reloadText(const QString& path, const std::string& text,
                               const ParsedSceneCurve& ahead)
{
    // Saved or changed again meanwhile, the file says something else now.
    std::string now;
    if (path != sceneFile_ || sceneUnsaved() || !sceneTextOfFile(path.toStdString(), now).empty() ||
        now != text)
        return;
    const SceneReading reading = readSceneText(text, state_, &ahead);
    if (!reading.ok())
        return;
    emit changedOnDisk(reading, QStringLiteral("Reload %1").arg(QFileInfo(path).fileName()));
    fileText_ = text;
    markSceneSaved();
}

void SceneDocument::exportPicture()
{
    // Qt's own dialog, the same on every desktop.
    QFileDialog dialog(&window_, QStringLiteral("Export Picture"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString svg = QStringLiteral("SVG document (*.svg)");
    const QString tikz = QStringLiteral("TikZ picture for LaTeX (*.tex)");
    dialog.setNameFilters({png, svg, tikz});
    // A name typed without an extension takes that of the chosen type.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // The scale for print, under the dialog's own fields: its layout is a grid in Qt's dialog.
    // It starts at the scale of the last export.
    auto* scaleBox = new QComboBox(&dialog);
    scaleBox->setObjectName(QStringLiteral("exportScale"));
    for (const int scale : {1, 2, 4})
        scaleBox->addItem(QStringLiteral("%1x").arg(scale), scale);
    scaleBox->setCurrentIndex(
        qMax(0, scaleBox->findData(QSettings().value(kExportScaleKey, 1).toInt())));
    scaleBox->setToolTip(QStringLiteral("The same view drawn this many times as many pixels "
                                        "across and down, with lines as much wider (PNG and SVG)"));
    auto* scaleLabel = new QLabel(QStringLiteral("&Scale:"), &dialog);
    scaleLabel->setObjectName(QStringLiteral("exportScaleLabel"));
    scaleLabel->setBuddy(scaleBox);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(scaleLabel, row, 0);
        grid->addWidget(scaleBox, row, 1);
    }
    // A TikZ picture is drawn in lengths, not pixels: it has no scale to offer.
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, svg, tikz, scaleBox, scaleLabel](const QString& filter) {
                dialog.setDefaultSuffix(filter == svg    ? QStringLiteral("svg")
                                        : filter == tikz ? QStringLiteral("tex")
                                                         : QStringLiteral("png"));
                scaleBox->setVisible(filter != tikz);
                scaleLabel->setVisible(filter != tikz);
            });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const int scale = scaleBox->currentData().toInt();
    QSettings().setValue(kExportScaleKey, scale);
    const QString why = exportPictureTo(dialog.selectedFiles().constFirst(), scale);
    if (!why.isEmpty())
        QMessageBox::warning(&window_, QStringLiteral("Export Picture"), why);
}

QString SceneDocument::exportPictureTo(const QString& path, int scale)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool asPng = suffix == QLatin1String("png");
    const bool asSvg = suffix == QLatin1String("svg");
    const bool asTikz = suffix == QLatin1String("tex");
    if (!asPng && !asSvg && !asTikz)
        return QStringLiteral("Vorbel writes pictures as PNG (.png) or SVG (.svg): give %1 one of "
                              "these extensions.")
                   .arg(QFileInfo(path).fileName()) +
               QStringLiteral(" A TikZ picture for LaTeX takes .tex.");
    // The picture is that of the drawing area, pixel for pixel.
    const int width = area_.canvas().width();
    const int height = area_.canvas().height();
    if (width <= 0 || height <= 0)
        return QStringLiteral("The drawing area is empty: make it larger to export a picture.");
    const Scene& scene = state_.scene;
    const std::string bytes = asPng   ? pngPicture(scene, width, height, scale)
                              : asSvg ? svgPicture(scene, width, height, scale)
                                      : tikzPicture(scene, width, height);
    if (bytes.empty())
        return QStringLiteral("The picture could not be encoded.");
    // Written whole or not at all: an old file of that name stays until the new one is complete.
    const std::string why = writeFileAtomically(path.toStdString(), bytes);
    if (!why.empty())
        return QString::fromStdString(why);
    return {};
}

void SceneDocument::copyPicture()
{
    const int width = area_.canvas().width();
    const int height = area_.canvas().height();
    if (width <= 0 || height <= 0)
        return;
    const std::string png = pngPicture(state_.scene, width, height);
    if (png.empty())
        return;
    const QByteArray bytes = QByteArray::fromStdString(png);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), bytes);
    data->setImageData(QImage::fromData(bytes, "PNG"));
    QGuiApplication::clipboard()->setMimeData(data);
}
