#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <string>

#include "files/scene_file.h"
#include "view/scene.h"

class DefinitionReader;
class PaintBox;
class QMenu;
class QUndoStack;
class QWidget;
class WindowState;

// The scene as a document: the File menu's Open, Open Recent, Save, Save As, Export Picture and
// Copy Picture, the question before unsaved changes go, the scene file followed for changes made
// elsewhere (and the curve file with it), and the window's title with the file's name and the mark
// of unsaved changes. It reads the scene the window shows and the undo stack's clean state, and
// hands what it reads to the window, which shows it.
class SceneDocument : public QObject {
    Q_OBJECT

public:
    SceneDocument(QWidget& window, const WindowState& state, QUndoStack& undoStack,
                  const PaintBox& area);

    // Adds the commands to `menu`; the window holds them too, so that their shortcuts work
    // whichever control has the focus.
    void addCommands(QMenu& menu);

    // The scene file shown, or empty when none has been opened or saved.
    QString sceneFile() const { return sceneFile_; }
    // Opens a scene file, or a PNG or SVG picture that carries a scene. Returns why it could not,
    // one line, having changed nothing.
    QString openFile(const QString& path);
    // Opens `path` as openFile does, with the file read and its scene parsed on a thread of its
    // own: the window goes on meanwhile and the scene comes in when read, afresh when the user
    // changed nothing meanwhile, else as one step to undo. Why it could not, openRefused says. A
    // file opened meanwhile overtakes it.
    void openWhenRead(const QString& path);
    // Asks whether unsaved changes may go, opens `path`, and says why it could not.
    void openAsking(const QString& path);
    // Writes the scene to `path` (a scene file), which becomes the document's file. Returns why
    // it could not.
    QString saveSceneTo(const QString& path);
    // Writes the picture of the view as it is now to `path`: PNG, SVG or TikZ (.tex) by the
    // extension, letter case ignored; a PNG or SVG `scale` times as large, for print. Returns why
    // it could not, or an empty string.
    QString exportPictureTo(const QString& path, int scale = 1);
    // Whether the scene file's unsaved changes may go: asks the user. True without a file.
    bool maySceneGo();
    // Follows the file at `path` for changes made elsewhere (the curve file).
    void follow(const QString& path);
    // The file's name in the title, and the mark of unsaved changes.
    void showTitle();

signals:
    // A scene was read from a file the user opened, to be shown: a scene file starts the
    // document afresh, with nothing to undo; a picture's scene comes into the document as one
    // step named `what`.
    void opened(const SceneReading& reading, const QString& what, bool afresh);
    // The scene file, without unsaved changes, changed on the disk: the scene it now holds.
    void changedOnDisk(const SceneReading& reading, const QString& what);
    // The curve file changed on the disk from what was read.
    void curveFileChanged();
    // A scene file is being read off the window's thread, for openWhenRead or because it changed
    // on the disk.
    void readingStarted(const QString& fileName);
    // What openWhenRead was given could not be opened: why, one line.
    void openRefused(const QString& why);

private:
    void openScene();
    // Opens the scene `text` read from `path`, its curve parsed ahead when `ahead` is given; as
    // one step to undo unless `mayStartAfresh`. Returns why it could not.
    QString openText(const QString& path, const std::string& text, const ParsedSceneCurve* ahead,
                     bool mayStartAfresh);
    // Shows the scene file's `text`, read again after it changed on the disk, unless it is no
    // longer the document's file or the user has changes of their own.
    void reloadText(const QString& path, const std::string& text, const ParsedSceneCurve& ahead);
    void saveScene();
    void saveSceneAs();
    // Asks for a file name (PNG, SVG or TikZ by its extension) and writes the picture there.
    void exportPicture();
    // Puts the picture on the clipboard, as an image and as PNG bytes.
    void copyPicture();
    void rememberRecent(const QString& path);
    void refreshRecentMenu();
    // Whether the scene differs from the scene file's: an undoable change, or a change of what
    // Play runs or of its speed. Where Play has moved t or a constant to is not counted: it moves
    // by itself.
    bool sceneUnsaved() const;
    // The scene as it is now is the scene file's.
    void markSceneSaved();
    // `path`, which holds `text`, is the document's file from now on.
    void takeFile(const QString& path, const std::string& text);
    void fileChangedOnDisk();

    QWidget& window_;
    const WindowState& state_;
    QUndoStack& undoStack_;
    const PaintBox& area_;
    QString sceneFile_;
    // What the scene file held when it was last read or written: a change of its folder that
    // leaves it as it was reads nothing again.
    std::string fileText_;
    // What Play runs and its seconds per run, as the scene file last opened or saved has them:
    // they change without an undo step, so the undo stack's clean state does not tell.
    std::string savedPlaying_;
    double savedRunSeconds_ = kDefaultRunSeconds;
    // The form's own title, which a scene file's name follows.
    QString formTitle_;
    QFileSystemWatcher watcher_;
    QMenu* recentMenu_ = nullptr;
    // Reads and parses scene files off the window's thread.
    DefinitionReader* reader_ = nullptr;
};
