#include "gui/tform1.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QStringList>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolButton>
#include <QUndoCommand>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "curves/copy_text.h"
#include "curves/curve_file.h"
#include "curves/typed_construction.h"
#include "curves/typed_curve.h"
#include "files/picture_export.h"
#include "files/scene_file.h"
#include "files/tikz_picture.h"
#include "files/view_options.h"
#include "gui/curve_dialog.h"
#include "gui/paint_box.h"
#include "gui/unit2.h"
#include "render/construction.h"
#include "render/layer_table.h"
#include "render/plot.h"
#include "render/theme.h"
#include "render/typed_layers.h"
#include "ui_TForm1.h"

namespace {

// How often the status line follows Q while it is dragged (milliseconds): 20 times a second.
constexpr int kStatusDuringDragMs = 50;

// Heights of the drawing area and of the control strip under it when the window opens.
constexpr int kDrawingAreaHeight = 455;
constexpr int kControlStripHeight = 114;
// The smallest drawing area the window keeps when it is shrunk (pixels).
constexpr int kMinimumAreaWidth = 160;
constexpr int kMinimumAreaHeight = 120;
// Room left for the window manager's frame round the window, which is not known before the window
// is shown (pixels).
constexpr int kFrameAllowance = 40;
// The glyphs' background colour, shown as transparent.
const QColor kGlyphBackground(192, 192, 192);
// The zoom cursor's hot spot: the middle of the magnifier's lens in zoom.xpm (pixels).
constexpr int kZoomCursorHotX = 9;
constexpr int kZoomCursorHotY = 8;
// A layer swatch in the Layers menu: a square of the layer's colour with a grey rim (pixels).
constexpr int kSwatchSize = 12;
const QColor kSwatchRim(96, 96, 96);
// Figures in the status line: four significant digits, so that the whole line fits the window's
// opening width.
constexpr int kStatusDigits = 4;

QPixmap glyphPixmap(const QString& resource)
{
    QPixmap pixmap(resource);
    pixmap.setMask(pixmap.createMaskFromColor(kGlyphBackground));
    return pixmap;
}

QIcon glyph(const QString& resource)
{
    return QIcon(glyphPixmap(resource));
}

QIcon swatch(Rgb colour)
{
    QPixmap pixmap(kSwatchSize, kSwatchSize);
    pixmap.fill(QColor(colour.r, colour.g, colour.b));
    QPainter painter(&pixmap);
    painter.setPen(kSwatchRim);
    painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    return QIcon(pixmap);
}

// The style of the Layers menu: a checkable item with an icon (a layer's swatch) shows its swatch,
// then the standard check box of a checkable item and its text. The style itself would draw the
// icon alone, framed when checked: a mark that is easily missed.
class SwatchMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !hasSwatch(item)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The whole row's background (and highlight), with nothing on it...
        QStyleOptionMenuItem blank(*item);
        blank.icon = QIcon();
        blank.text.clear();
        blank.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &blank, painter, widget);
        // ... the item as one without an icon, right of the swatch's room...
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        plain.rect.setLeft(item->rect.left() + kSwatchColumn);
        QProxyStyle::drawControl(element, &plain, painter, widget);
        // ... and the swatch in that room.
        const QRect swatch(item->rect.left() + (kSwatchColumn - kSwatchSize) / 2 + 2,
                           item->rect.center().y() - kSwatchSize / 2, kSwatchSize, kSwatchSize);
        item->icon.paint(painter, swatch);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !hasSwatch(item))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionMenuItem plain(*item);
        plain.icon = QIcon();
        return QProxyStyle::sizeFromContents(type, &plain, size, widget) + QSize(kSwatchColumn, 0);
    }

private:
    // The room given to the swatch, left of the check box (pixels).
    static constexpr int kSwatchColumn = kSwatchSize + 6;

    static bool hasSwatch(const QStyleOptionMenuItem* item)
    {
        return item != nullptr && item->checkType != QStyleOptionMenuItem::NotCheckable &&
               !item->icon.isNull();
    }
};

QString layerToolTip(const LayerKind& layer, Theme theme = Theme::Dark)
{
    return QStringLiteral("%1: drawn in %2")
        .arg(QString::fromLatin1(layer.caption),
             QString::fromLatin1(theme == Theme::Light ? layer.lightColorName : layer.colorName));
}

// The kinds of step that consecutive changes merge into one undo step.
enum MergeKind {
    kNoMerge = 0,
    kInverseRadiusEdit = 1,
    kOffsetEdit,
    kWheelZoom,
    kTEdit,
    kQKeys,
    kConstantEdit
};

// The k and d sliders run over this part of their fields' range, in this many positions: the
// field still takes any value.
constexpr double kKDSliderMin = 0.01;
constexpr double kKDSliderMax = 10.0;
constexpr int kKDSliderSteps = 999;
// The most positions a constant's slider has; a finer step is taken as this many.
constexpr int kMaxConstantSteps = 100000;
// A constant's slider runs by default from -2|a| to 2|a| (-1 to 1 for a = 0) in this many steps.
constexpr int kConstantSteps = 400;

// The t slider's positions across the curve's range.
constexpr int kTSliderSteps = 1000;
// Play's tick, milliseconds.
constexpr int kPlayTickMs = 40;
// The play toggle's face while its value is still, and while it runs.
const QString kPlaySymbol = QStringLiteral("\u25b6");
const QString kPauseSymbol = QStringLiteral("\u23f8");
// Q moves this many pixels per arrow key, and with Shift ten times as far; t this many steps
// of the curve's sweep per [ or ], and with Shift ten.
constexpr int kKeyStep = 1;
constexpr int kShiftSteps = 10;

// File > Open Recent lists this many scene files, the last opened or saved first.
constexpr int kMaxRecentFiles = 8;
const QString kRecentFilesKey = QStringLiteral("recentScenes");
// How long the status line says that a typed name is no curve's, before it shows the view again.
constexpr int kNoCurveMessageMs = 5000;
// The last choice of View > Equal Scales, for the next window that opens without a view of its own.
const QString kEqualScalesKey = QStringLiteral("equalScales");

MouseButton toMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}

// A curve text as a memo shows it: one line per stored line break.
QString memoText(const char* text)
{
    return QString::fromStdString(plainLines(text, "\n"));
}

// Inserts `item` where the list stays in alphabetical order, letter case ignored, after any equal
// items: the combo box keeps itself sorted the way the window system's sorted list does.
void addSorted(QComboBox* box, const QString& item)
{
    int at = 0;
    while (at < box->count() && QString::compare(box->itemText(at), item, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, item);
}

// Return or keypad Enter without Ctrl, Alt or Meta: what presses a focused button.
bool isEnterKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers other =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && other == 0;
}

QString figure(double value)
{
    return QString::number(value, 'g', kStatusDigits);
}

// A read-only memo shows its caret and lets the keyboard move it and select, so the user sees
// where the focus is.
void showCaret(QPlainTextEdit* memo)
{
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Why `definition` is no construction that the curve named `curveName` can have (its typed
// form `curve`, or null when it has none) for the constants `constants`; "" when it is one. Reads
// only its arguments, so the dialog's reader runs it off the window's thread; a construction's
// parse forms no derivative, so it takes no turn at GiNaC.
std::string constructionError(const std::string& definition,
                              const std::shared_ptr<const qv_curve_typed>& curve,
                              const std::string& curveName, const ConstructionScene& constants)
{
    const ParsedConstruction parsed = parseConstruction(definition);
    if (parsed.construction == nullptr)
        return parsed.error.text();
    if (curve == nullptr)
        return "the curve shown has no formulas a construction can read";
    const ConstructionBinding bound = bindConstruction(parsed.construction, curve, constants);
    if (bound.evaluator == nullptr)
        return bound.error.text();
    if (!hasDefinedPoint(*bound.evaluator))
        return noDefinedPointMessage(curveName);
    return {};
}

}  // namespace

// One change of the scene: undone by showing the scene before it, redone by showing the one after.
// Consecutive changes of one merge kind (the steps of a spin box, the notches of the wheel) make
// one step.
class SceneStep : public QUndoCommand {
public:
    // `shown`: the window shows `after` already (the end of a drag), so the first redo, which the
    // push makes, has nothing to do.
    SceneStep(TForm1& form, Scene before, Scene after, const QString& what, int mergeKind,
              bool shown = false)
        : QUndoCommand(what)
        , form_(form)
        , before_(std::move(before))
        , after_(std::move(after))
        , mergeKind_(mergeKind)
        , shown_(shown)
    {}

    void undo() override
    {
        form_.endDrag();
        form_.showScene(form_.keepingPlay(before_));
    }
    void redo() override
    {
        // The push's own redo comes with the change, in the middle of a drag or not.
        if (!fresh_)
            form_.endDrag();
        fresh_ = false;
        if (!shown_)
            form_.showScene(form_.keepingPlay(after_));
        shown_ = false;
    }
    int id() const override { return mergeKind_ > 0 ? mergeKind_ : -1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        if (other->id() != id())
            return false;
        after_ = static_cast<const SceneStep*>(other)->after_;
        return true;
    }

private:
    TForm1& form_;
    Scene before_;
    Scene after_;
    int mergeKind_;
    bool shown_;
    bool fresh_ = true;
};

// One change of the typed curves (a curve added, edited or deleted), made to the curve file as it
// is on the disk each time it is done or undone, with the scenes before and after it.
class CurveStep : public QUndoCommand {
public:
    CurveStep(TForm1& form, WindowState::CurveEdit edit, Scene before, const QString& what)
        : QUndoCommand(what)
        , form_(form)
        , edit_(std::move(edit))
        , before_(std::move(before))
    {}

    void redo() override
    {
        if (!fresh_)
            form_.endDrag();
        fresh_ = false;
        if (!form_.applyCurveEdit(edit_).done) {
            // Nothing changed (the file no longer holds the line, say): not a step.
            setObsolete(true);
            return;
        }
        form_.showScene(form_.state_.scene);
    }
    void undo() override
    {
        form_.endDrag();
        form_.applyCurveEdit(edit_.reversed());
        // A curve deleted or edited comes back as a new curve of the same definition: the scene
        // before shows that one.
        Scene scene = before_;
        const auto* typed = dynamic_cast<const qv_curve_typed*>(scene.curve.get());
        if (typed != nullptr && typed->definition == edit_.remove && !edit_.remove.empty())
            scene.curve = form_.state_.scene.curve;
        form_.showScene(scene);
    }

private:
    TForm1& form_;
    WindowState::CurveEdit edit_;
    Scene before_;
    bool fresh_ = true;
};

// A typed construction added, edited or deleted: a change of the scene, undone and redone as
// SceneStep does it, that also takes the construction's line out of or into the file of
// constructions as it is on the disk each time.
class ConstructionStep : public QUndoCommand {
public:
    ConstructionStep(TForm1& form, Scene before, Scene after, const QString& what)
        : QUndoCommand(what)
        , form_(form)
        , before_(std::move(before))
        , after_(std::move(after))
    {}

    void redo() override
    {
        if (!fresh_)
            form_.endDrag();
        fresh_ = false;
        form_.showScene(form_.keepingPlay(after_));
        form_.keepConstructions(before_.constructions, after_.constructions);
    }
    void undo() override
    {
        form_.endDrag();
        form_.showScene(form_.keepingPlay(before_));
        form_.keepConstructions(after_.constructions, before_.constructions);
    }

private:
    TForm1& form_;
    Scene before_;
    Scene after_;
    bool fresh_ = true;
};

TForm1::TForm1(QWidget* owner)
    : QWidget(owner)
{
    // The form builds the controls as children of this window, which owns them from then on.
    Ui::TForm1 form;
    form.setupUi(this);
    formTitle_ = windowTitle();
    drawingArea_ = form.PaintBox1;
    zoomButton_ = form.SpeedButton1;
    resetButton_ = form.SpeedButton2;
    helpButton_ = form.Button1;
    curveList_ = form.ComboBox1;
    formulaMemo_ = form.Memo1;
    descriptionMemo_ = form.Memo2;
    inverseRadiusBox_ = form.SpinEdit1;
    offsetBox_ = form.SpinEdit2;
    associatedRow_ = form.Panel5;
    form.Splitter1->setSizes({kDrawingAreaHeight, kControlStripHeight});
    zoomButton_->setIcon(glyph(QStringLiteral(":/forms/zoom.xpm")));
    resetButton_->setIcon(glyph(QStringLiteral(":/forms/reset.xpm")));
    zoomCursor_ =
        QCursor(glyphPixmap(QStringLiteral(":/forms/zoom.xpm")), kZoomCursorHotX, kZoomCursorHotY);
    // Where the form's font is not installed its substitute may be wider: a check box grows to show
    // its whole caption rather than cut it, and the speed buttons stay on top of any overlap.
    for (QCheckBox* box : form.Panel2->findChildren<QCheckBox*>())
        box->resize(qMax(box->width(), box->sizeHint().width()), box->height());
    zoomButton_->raise();
    resetButton_->raise();
    // The magnifier stays pressed while zoom mode is on: it shows the mode as well as switching it.
    zoomButton_->setCheckable(true);
    zoomButton_->setToolTip(
        QStringLiteral("Zoom mode: a left click zooms in, a right click zooms out, a middle "
                       "click recentres"));
    resetButton_->setToolTip(
        QStringLiteral("Reset view (1:1): the curve's own window, zoom mode off (Ctrl+0)"));
    helpButton_->setToolTip(QStringLiteral("Constructions: what each layer is (F1)"));
    showCaret(formulaMemo_);
    showCaret(descriptionMemo_);
    formulaMemo_->installEventFilter(this);
    descriptionMemo_->installEventFilter(this);
    inverseRadiusBox_->setValue(state_.scene.inverseRadius);
    offsetBox_->setValue(state_.scene.offsetDistance);
    inverseRadiusBox_->setToolTip(
        QStringLiteral("k: the radius of the circle about Q that the inverse inverts in (world "
                       "units)"));
    offsetBox_->setToolTip(
        QStringLiteral("d: the distance of the parallel curves from the curve (world units)"));
    form.Label1->setToolTip(inverseRadiusBox_->toolTip());
    form.Label2->setToolTip(offsetBox_->toolTip());

    bindLayerControls();
    buildMenus();
    buildTRow();
    buildKDSliders();
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusLine_ = new QLabel(statusBar_);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    // The line never widens the window: what does not fit is cut at the right.
    statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLine_->setToolTip(
        QStringLiteral("The pointer's x and y, the point Q (world units), the zoom factor and "
                       "zoom mode; with Osculating Circle on, the parameter t and the radius r "
                       "of the circle at the curve point nearest Q"));
    statusBar_->addWidget(statusLine_, 1);
    layout()->addWidget(statusBar_);
    frames_ = new FrameRenderer(*drawingArea_, *statusBar_);
    reader_ = new DefinitionReader(this);
    connect(frames_, &FrameRenderer::frameShown, this, &TForm1::showStatus);
    // The drawing area and the strip keep their sizes: the window grows by the menu bar, the row
    // of the associated curves and the status bar.
    resize(width(), height() + menuBar_->sizeHint().height() + associatedRow_->sizeHint().height() +
                        tRow_->sizeHint().height() + statusBar_->sizeHint().height());
    // The constants' row shows only for a typed curve with constants: it grows the window then.
    // The window shrinks no further than keeps a drawing area and every control whole: the strip
    // places its controls itself, so it keeps the size the form gives it, and the splitter never
    // collapses either side.
    form.Splitter1->setChildrenCollapsible(false);
    drawingArea_->setMinimumSize(kMinimumAreaWidth, kMinimumAreaHeight);
    form.Panel2->setMinimumSize(form.Panel2->size());
    // The form's width is what its controls were laid out for; its height may lose all but a
    // small drawing area.
    setMinimumSize(width(), height() - (kDrawingAreaHeight - kMinimumAreaHeight));

    connect(drawingArea_, &PaintBox::paintRequested, this, &TForm1::PaintBox1Paint);
    connect(drawingArea_, &PaintBox::mousePressed, this, &TForm1::PaintBox1MouseDown);
    connect(drawingArea_, &PaintBox::mouseMoved, this, &TForm1::PaintBox1MouseMove);
    connect(drawingArea_, &PaintBox::mouseReleased, this, &TForm1::PaintBox1MouseUp);
    connect(drawingArea_, &PaintBox::mouseLeft, this, &TForm1::PaintBox1MouseLeave);
    connect(drawingArea_, &PaintBox::wheelTurned, this, &TForm1::PaintBox1MouseWheel);
    connect(zoomButton_, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(resetButton_, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    // `activated` comes once per choice from the list, also when the chosen item is already the
    // current one, and never for typing in the edit field or for changes made by the program.
    connect(curveList_, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    // Enter on a typed name is a choice too, but Qt stays silent when the text is exactly that of
    // the current item: choosing the current curve again must still reset its view. Keystrokes
    // reach the combo box, the focus proxy of its edit field, which hands them on to the field
    // directly, past any filter on the field.
    curveList_->installEventFilter(this);
    connect(helpButton_, &QPushButton::clicked, this, &TForm1::Button1Click);
    // Enter presses a focused button, as Space does.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(helpButton_), static_cast<QAbstractButton*>(zoomButton_),
          static_cast<QAbstractButton*>(resetButton_)})
        button->installEventFilter(this);
    connect(inverseRadiusBox_, &QDoubleSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
    connect(offsetBox_, &QDoubleSpinBox::valueChanged, this, &TForm1::SpinEdit2Change);

    statusDue_.setSingleShot(true);
    statusDue_.setInterval(kStatusDuringDragMs);
    connect(&statusDue_, &QTimer::timeout, this, &TForm1::showStatus);
    playTimer_.setInterval(kPlayTickMs);
    connect(&playTimer_, &QTimer::timeout, this, &TForm1::playTick);
    // The drawing area's own keys: arrows move Q, [ and ] step t, Space plays. Tab reaches it
    // after the d field, so the window still opens with the focus on the first of the switches.
    drawingArea_->installEventFilter(this);
    setTabOrder(offsetBox_, drawingArea_);

    // The title marks a scene file's unsaved changes; the files followed for changes made
    // elsewhere are read again.
    connect(&undoStack_, &QUndoStack::cleanChanged, this, &TForm1::showSceneFile);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &TForm1::fileChangedOnDisk);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &TForm1::fileChangedOnDisk);
    setAcceptDrops(true);

    // The check boxes give the first scene its layers: of them, only "Curve" starts checked.
    for (std::size_t row = 0; row < kLayerCount; ++row)
        state_.scene.layers.set(row, layerBoxes_[row] != nullptr && layerBoxes_[row]->isChecked());
    // The Layers menu's actions start in step with the boxes.
    showSceneControls();
    loadCurveSet();
}

TForm1::~TForm1()
{
    // The stack outlives the members declared after it, and clearing a stack that is not clean
    // says so: the title must not follow it then.
    undoStack_.disconnect(this);
}

void TForm1::bindLayerControls()
{
    // Each layer's check box names its layer in the form (the property "layer").
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const QByteArray name = box->property("layer").toByteArray();
        const std::size_t row = layerIndex(std::string_view(name.constData(), name.size()));
        if (row == kLayerCount)
            continue;
        layerBoxes_[row] = box;
        // The strip's eight keep their form's captions; the row's six take the table's.
        if (box->text().isEmpty())
            box->setText(QString::fromLatin1(kLayers[row].caption));
        box->setToolTip(layerToolTip(kLayers[row]));
        connect(box, &QCheckBox::toggled, this, [this, row](bool on) { switchLayer(row, on); });
    }
}

void TForm1::buildMenus()
{
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(menuBar_);

    const auto command = [this](QMenu* menu, const QString& text, const char* objectName,
                                const QKeySequence& keys, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, handler);
        // Held by the window too, so the shortcut works whichever control has the focus.
        addAction(action);
        return action;
    };
    const auto menu = [this](const QString& title, const char* objectName) {
        QMenu* added = menuBar_->addMenu(title);
        added->setObjectName(QLatin1String(objectName));
        return added;
    };

    QMenu* fileMenu = menu(QStringLiteral("&File"), "menuFile");
    command(fileMenu, QStringLiteral("&Open\u2026"), "actionOpen", QKeySequence::Open,
            &TForm1::openScene);
    recentMenu_ = fileMenu->addMenu(QStringLiteral("Open &Recent"));
    recentMenu_->setObjectName(QStringLiteral("menuRecent"));
    command(fileMenu, QStringLiteral("&Save"), "actionSave", QKeySequence::Save,
            &TForm1::saveScene);
    command(fileMenu, QStringLiteral("Save &As\u2026"), "actionSaveAs",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &TForm1::saveSceneAs);
    fileMenu->addSeparator();
    command(fileMenu, QStringLiteral("&Export Picture\u2026"), "actionExportPicture",
            QKeySequence(Qt::CTRL | Qt::Key_E), &TForm1::exportPicture);
    command(fileMenu, QStringLiteral("&Copy Picture"), "actionCopyPicture",
            QKeySequence(Qt::CTRL | Qt::Key_C), &TForm1::copyPicture);
    fileMenu->addSeparator();
    command(fileMenu, QStringLiteral("&Quit"), "actionQuit", QKeySequence(Qt::CTRL | Qt::Key_Q),
            &QWidget::close);
    refreshRecentMenu();

    QMenu* editMenu = menu(QStringLiteral("&Edit"), "menuEdit");
    QAction* undo = undoStack_.createUndoAction(editMenu, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undoStack_.createRedoAction(editMenu, QStringLiteral("&Redo"));
    redo->setObjectName(QStringLiteral("actionRedo"));
    // Where the desktop's Redo is Ctrl+Shift+Z already, naming it twice would make the key an
    // ambiguous shortcut that triggers nothing.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!redoKeys.contains(keys))
            redoKeys << keys;
    }
    redo->setShortcuts(redoKeys);
    editMenu->addAction(undo);
    editMenu->addAction(redo);
    addAction(undo);
    addAction(redo);

    QMenu* viewMenu = menu(QStringLiteral("&View"), "menuView");
    zoomModeAction_ = viewMenu->addAction(QStringLiteral("Zoom &Mode"));
    zoomModeAction_->setObjectName(QStringLiteral("actionZoomMode"));
    zoomModeAction_->setCheckable(true);
    zoomModeAction_->setToolTip(zoomButton_->toolTip());
    connect(zoomModeAction_, &QAction::triggered, this, &TForm1::zoomModeTriggered);
    viewMenu->addSeparator();
    QAction* zoomIn = command(viewMenu, QStringLiteral("Zoom &In"), "actionZoomIn",
                              QKeySequence(Qt::Key_Plus), &TForm1::zoomIn);
    zoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(QKeySequence::ZoomIn)});
    QAction* zoomOut = command(viewMenu, QStringLiteral("Zoom &Out"), "actionZoomOut",
                               QKeySequence(Qt::Key_Minus), &TForm1::zoomOut);
    zoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)});
    command(viewMenu, QStringLiteral("&Reset View"), "actionResetView",
            QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::SpeedButton2Click);
    viewMenu->addSeparator();
    fineAction_ = viewMenu->addAction(QStringLiteral("&Fine Drawing"));
    fineAction_->setObjectName(QStringLiteral("actionFineDrawing"));
    fineAction_->setCheckable(true);
    fineAction_->setToolTip(
        QStringLiteral("Draw a built-in curve and its layers to the pixel, as a typed curve "
                       "without samples always is: faithful, but slower"));
    connect(fineAction_, &QAction::triggered, this, &TForm1::fineDrawingTriggered);
    tCursorAction_ =
        command(viewMenu, QStringLiteral("Construction at &t"), "actionConstructionAtT",
                QKeySequence(Qt::CTRL | Qt::Key_T), &TForm1::tCursorTriggered);
    tCursorAction_->setCheckable(true);
    qFollowsAction_ = viewMenu->addAction(QStringLiteral("&Q Follows t"));
    qFollowsAction_->setObjectName(QStringLiteral("actionQFollowsT"));
    qFollowsAction_->setCheckable(true);
    qFollowsAction_->setToolTip(QStringLiteral("Keep Q at the t-cursor's point P(t) as t moves"));
    connect(qFollowsAction_, &QAction::triggered, this, [this](bool on) {
        const Scene before = state_.scene;
        state_.scene.animation.qFollowsT = on;
        if (on && state_.scene.tCursor)
            state_.setT(state_.scene.t);
        commitScene(before, QStringLiteral("Q Follows t"));
    });
    command(viewMenu, QStringLiteral("&Place Q\u2026"), "actionPlaceQ", QKeySequence(),
            &TForm1::placeQ);
    tCursorAction_->setToolTip(
        QStringLiteral("Show, for each layer that is on, how it is made at the curve point P(t)"));
    equalScalesAction_ = viewMenu->addAction(QStringLiteral("&Equal Scales"));
    equalScalesAction_->setObjectName(QStringLiteral("actionEqualScales"));
    equalScalesAction_->setCheckable(true);
    equalScalesAction_->setToolTip(
        QStringLiteral("Widen the view along one axis so that a world unit is as many pixels "
                       "across as down: a circle is drawn round"));
    connect(equalScalesAction_, &QAction::triggered, this, &TForm1::equalScalesTriggered);
    QMenu* themeMenu = viewMenu->addMenu(QStringLiteral("&Theme"));
    themeMenu->setObjectName(QStringLiteral("menuTheme"));
    auto* themes = new QActionGroup(themeMenu);
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        QAction* action = themeMenu->addAction(theme == Theme::Dark ? QStringLiteral("&Dark")
                                                                    : QStringLiteral("&Light"));
        action->setObjectName(QStringLiteral("actionTheme_") + QLatin1String(themeName(theme)));
        action->setCheckable(true);
        action->setActionGroup(themes);
        action->setToolTip(theme == Theme::Dark
                               ? QStringLiteral("A grey background, the layers in bright colours")
                               : QStringLiteral("A white background, the layers in colours that "
                                                "stand out on it: for paper and projectors"));
        connect(action, &QAction::triggered, this, [this, theme] { themeTriggered(theme); });
        themeActions_[theme == Theme::Dark ? 0 : 1] = action;
    }
    QMenu* widthMenu = viewMenu->addMenu(QStringLiteral("Line &Width"));
    widthMenu->setObjectName(QStringLiteral("menuLineWidth"));
    auto* widths = new QActionGroup(widthMenu);
    for (int width = kMinLineWidth; width <= kMaxLineWidth; ++width) {
        QAction* action = widthMenu->addAction(
            width == 1 ? QStringLiteral("&1 Pixel") : QStringLiteral("&%1 Pixels").arg(width));
        action->setObjectName(QStringLiteral("actionLineWidth_%1").arg(width));
        action->setCheckable(true);
        action->setActionGroup(widths);
        connect(action, &QAction::triggered, this, [this, width] { lineWidthTriggered(width); });
        lineWidthActions_[width - kMinLineWidth] = action;
    }

    QMenu* curvesMenu = menu(QStringLiteral("&Curves"), "menuCurves");
    command(curvesMenu, QStringLiteral("&New Curve\u2026"), "actionNewCurve", QKeySequence::New,
            &TForm1::newCurve);
    editCurveAction_ = command(curvesMenu, QStringLiteral("&Edit Curve\u2026"), "actionEditCurve",
                               QKeySequence(), &TForm1::editCurve);
    deleteCurveAction_ = command(curvesMenu, QStringLiteral("&Delete Curve"), "actionDeleteCurve",
                                 QKeySequence(), &TForm1::deleteCurve);
    keepValuesAction_ = command(curvesMenu, QStringLiteral("&Keep these values"),
                                "actionKeepValues", QKeySequence(), &TForm1::keepConstantValues);
    keepValuesAction_->setToolTip(
        QStringLiteral("Write the constants' values shown into the curve's definition"));
    keepValuesAction_->setEnabled(false);
    editCurveAction_->setEnabled(false);
    deleteCurveAction_->setEnabled(false);

    // One action per layer, in the order the user sees the boxes: down each column of the strip,
    // then along the rows under it; a layer without a box in the form comes last.
    QMenu* layersMenu = menu(QStringLiteral("&Layers"), "menuLayers");
    layersMenu->setToolTipsVisible(true);
    auto* swatchStyle = new SwatchMenuStyle();
    swatchStyle->setParent(layersMenu);
    layersMenu->setStyle(swatchStyle);
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < kLayerCount; ++row)
        rows.push_back(row);
    const auto placeOf = [this](std::size_t row) {
        const QCheckBox* box = layerBoxes_[row];
        if (box == nullptr)
            return std::make_tuple(2, 0, 0);
        if (auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout())) {
            int at = grid->indexOf(box);
            int gridRow = 0;
            int column = 0;
            int rowSpan = 0;
            int columnSpan = 0;
            if (at >= 0) {
                grid->getItemPosition(at, &gridRow, &column, &rowSpan, &columnSpan);
                return std::make_tuple(1, gridRow, column);
            }
        }
        return std::make_tuple(0, box->x(), box->y());
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return placeOf(a) < placeOf(b); });
    for (const std::size_t row : rows) {
        const LayerKind& layer = kLayers[row];
        QAction* action = layersMenu->addAction(
            swatch(layer.color), layerBoxes_[row] != nullptr
                                     ? layerBoxes_[row]->text().remove(QLatin1Char('&'))
                                     : QString::fromLatin1(layer.caption));
        action->setObjectName(QStringLiteral("actionLayer_") + QLatin1String(layer.name));
        action->setCheckable(true);
        action->setToolTip(layerToolTip(layer));
        connect(action, &QAction::triggered, this, [this, row](bool on) { switchLayer(row, on); });
        layerActions_[row] = action;
    }

    // The typed constructions' switches come after the built-in layers', then the commands.
    layersMenu_ = layersMenu;
    layersMenu->addSeparator();
    constructionsEnd_ = layersMenu->addSeparator();
    command(layersMenu, QStringLiteral("New &Construction\u2026"), "actionNewConstruction",
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), &TForm1::newConstruction);
    editConstructionMenu_ = layersMenu->addMenu(QStringLiteral("&Edit Construction"));
    editConstructionMenu_->setObjectName(QStringLiteral("menuEditConstruction"));
    deleteConstructionMenu_ = layersMenu->addMenu(QStringLiteral("&Delete Construction"));
    deleteConstructionMenu_->setObjectName(QStringLiteral("menuDeleteConstruction"));
    showConstructionActions();

    QMenu* helpMenu = menu(QStringLiteral("&Help"), "menuHelp");
    command(helpMenu, QStringLiteral("&Constructions"), "actionConstructions",
            QKeySequence(Qt::Key_F1), &TForm1::Button1Click);
    command(helpMenu, QStringLiteral("&About Vorbel"), "actionAbout", QKeySequence(),
            &TForm1::showAbout);
}

AreaSize TForm1::areaSize() const
{
    return {drawingArea_->canvas().width(), drawingArea_->canvas().height()};
}

void TForm1::PaintBox1Paint()
{
    repaintPlot();
}

void TForm1::switchLayer(std::size_t row, bool on)
{
    if (state_.scene.layers.test(row) == on)
        return;
    const Scene before = state_.scene;
    state_.scene.layers.set(row, on);
    commitScene(before, on ? QStringLiteral("Show %1").arg(QLatin1String(kLayers[row].caption))
                           : QStringLiteral("Hide %1").arg(QLatin1String(kLayers[row].caption)));
}

void TForm1::SpeedButton1Click()
{
    state_.toggleZoomMode();
    showZoomMode();
}

bool TForm1::moveTToPointer(int X, int Y)
{
    const qv_curve* curve = state_.currentCurve();
    if (curve == nullptr)
        return false;
    const AreaSize area = areaSize();
    const Point3 world = state_.screenMapping(area.width, area.height).toWorld(X, Y);
    double t = state_.scene.t;
    if (!nearestParameter(*curve, curve->tMin, curve->tMax, curve->tStep, world, t))
        return false;
    const Scene before = state_.scene;
    state_.setT(t);
    showSceneControls();
    return before != state_.scene;
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int X, int Y)
{
    // Shift with the left button drags P along the curve instead of Q: held only while wanted,
    // it needs no mode to remember, and a plain press moves Q as it always has.
    if (button == Qt::LeftButton && (QApplication::keyboardModifiers() & Qt::ShiftModifier) &&
        state_.zoomMode == 0) {
        tDragStart_ = state_.scene;
        draggingT_ = true;
        if (moveTToPointer(X, Y))
            repaintPlot();
        return;
    }
    const Scene before = state_.scene;
    state_.mouseDown(areaSize(), toMouseButton(button), X, Y);
    if (state_.dragging == 1) {
        // The drag is one step, made when it ends.
        dragStart_ = before;
        repaintPlot();
        return;
    }
    commitScene(before, QStringLiteral("Zoom"));
}

void TForm1::SpeedButton2Click()
{
    const Scene before = state_.scene;
    state_.resetView();
    showZoomMode();
    commitScene(before, QStringLiteral("Reset View"));
}

void TForm1::PaintBox1MouseMove(int X, int Y)
{
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    if (draggingT_) {
        if (moveTToPointer(X, Y))
            repaintPlot();
        return;
    }
    if (state_.mouseMove(areaSize(), X, Y))
        repaintPlot();
    else
        showStatus();
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int, int)
{
    if (draggingT_) {
        draggingT_ = false;
        if (tDragStart_ != state_.scene)
            undoStack_.push(new SceneStep(*this, tDragStart_, state_.scene,
                                          QStringLiteral("Move t"), kNoMerge, true));
        showStatus();
        return;
    }
    const bool wasDragging = state_.dragging == 1;
    state_.mouseUp();
    statusDue_.stop();
    if (wasDragging && dragStart_ != state_.scene)
        undoStack_.push(new SceneStep(*this, dragStart_, state_.scene, QStringLiteral("Move Q"),
                                      kNoMerge, true));
    showStatus();
}

void TForm1::PaintBox1MouseLeave()
{
    pointerInside_ = false;
    showStatus();
}

void TForm1::PaintBox1MouseWheel(int X, int Y, int notches)
{
    // A notch away from the user zooms in by a zoom click's factor; a notch back undoes it, so
    // turning the wheel back brings the picture back.
    const Scene before = state_.scene;
    const double factor = notches > 0 ? kZoomInFactor : 1.0 / kZoomInFactor;
    for (int i = 0; i < std::abs(notches); ++i)
        state_.wheelZoom(areaSize(), X, Y, factor);
    pointerInside_ = true;
    pointerX_ = X;
    pointerY_ = Y;
    commitScene(before, QStringLiteral("Zoom"), kWheelZoom);
}

void TForm1::ComboBox1Change()
{
    const int index = curveList_->currentIndex();
    if (index < 0)
        return;
    const QByteArray name = curveList_->itemText(index).toLatin1();
    selectCurveByName(name.constData());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        (watched == formulaMemo_ || watched == descriptionMemo_)) {
        // Ctrl+C copies the text selected in a memo; only without a selection does it copy the
        // picture. (A read-only memo does not claim the key itself.)
        const auto* memo = static_cast<QPlainTextEdit*>(watched);
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) &&
            memo->textCursor().hasSelection()) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched == drawingArea_ &&
        areaKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(key))
        return QWidget::eventFilter(watched, event);

    if (watched == curveList_) {
        const int index = curveList_->currentIndex();
        const QString typed = curveList_->lineEdit()->text();
        if (index >= 0 && typed == curveList_->itemText(index))
            ComboBox1Change();
        // A name no curve has chooses nothing; the status line says so rather than stay silent.
        else if (!typed.isEmpty() && state_.curveIndexByName(typed.toLatin1().constData()) < 0)
            statusBar_->showMessage(
                QStringLiteral("There is no curve named \u201c%1\u201d").arg(typed),
                kNoCurveMessageMs);
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button != nullptr && button->hasFocus()) {
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button1Click()
{
    if (helpWindow_ == nullptr) {
        helpWindow_ = new TForm2(this);
        // The form's width, unless the screen is narrower.
        const QRect screenArea = screen()->availableGeometry();
        const int available = screenArea.width();
        helpWindow_->resize(qMin(helpWindow_->width(), available), helpWindow_->height());
        // Beside this window, right or left, where it fits, rather than over it.
        const QRect main = frameGeometry();
        const int wide = helpWindow_->width() + kFrameAllowance;
        if (main.right() + wide <= screenArea.right())
            helpWindow_->move(main.right() + 1, main.top());
        else if (main.left() - wide >= screenArea.left())
            helpWindow_->move(main.left() - wide, main.top());
    }
    helpWindow_->reopen();
}

void TForm1::SpinEdit1Change(double value)
{
    const Scene before = state_.scene;
    state_.scene.inverseRadius = value;
    commitScene(before, QStringLiteral("Change k"), kInverseRadiusEdit);
}

void TForm1::SpinEdit2Change(double value)
{
    const Scene before = state_.scene;
    state_.scene.offsetDistance = value;
    commitScene(before, QStringLiteral("Change d"), kOffsetEdit);
}

void TForm1::fineDrawingTriggered(bool on)
{
    const Scene before = state_.scene;
    state_.scene.fine = on;
    commitScene(before, QStringLiteral("Fine Drawing"));
}

void TForm1::placeQ()
{
    const Point3& q = state_.scene.pedalPoint;
    bool accepted = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Place Q"), QStringLiteral("Q as x, y (world units):"),
        QLineEdit::Normal, QStringLiteral("%1, %2").arg(q.x, 0, 'g', 17).arg(q.y, 0, 'g', 17),
        &accepted);
    if (!accepted)
        return;
    // The same rule as --q, spaces after the comma allowed.
    ViewSetup setup;
    LayerSet layers;
    const std::string why = parseViewOption(
        "--q", text.simplified().remove(QLatin1Char(' ')).toStdString(), state_, setup, layers);
    if (!why.empty()) {
        QMessageBox::warning(this, QStringLiteral("Place Q"),
                             QString::fromStdString(why.substr(why.find(": ") + 2)));
        return;
    }
    const Scene before = state_.scene;
    state_.scene.pedalPoint = {setup.qX, setup.qY, 0.0};
    commitScene(before, QStringLiteral("Place Q"));
}

void TForm1::tCursorTriggered(bool on)
{
    const Scene before = state_.scene;
    if (on)
        state_.setT(state_.scene.t);
    else
        state_.scene.tCursor = false;
    commitScene(before, on ? QStringLiteral("Construction at t") : QStringLiteral("Hide t"));
}

void TForm1::tChanged(double t)
{
    const Scene before = state_.scene;
    state_.setT(t);
    const QScopedValueRollback<bool> moving(tMoving_, true);
    commitScene(before, QStringLiteral("Move t"), kTEdit);
}

void TForm1::playTriggered(bool on)
{
    play(on ? kPlayT : "");
}

void TForm1::play(const std::string& what)
{
    state_.scene.animation.playing = what;
    if (what == kPlayT && !state_.scene.tCursor)
        tCursorTriggered(true);
    showPlaying();
}

void TForm1::showPlaying()
{
    const std::string& playing = state_.scene.animation.playing;
    const bool t = playing == kPlayT;
    playButton_->setChecked(t);
    playButton_->setText(t ? QStringLiteral("Pause") : QStringLiteral("Play"));
    for (const ConstantSlider& c : constantSliders_) {
        const bool on = c.name.toStdString() == playing;
        c.play->setChecked(on);
        c.play->setText(on ? kPauseSymbol : kPlaySymbol);
    }
    if (playing.empty())
        playTimer_.stop();
    else if (!playTimer_.isActive())
        playTimer_.start();
    showSceneFile();
}

Scene TForm1::keepingPlay(Scene scene) const
{
    scene.animation.playing = state_.scene.animation.playing;
    scene.animation.runSeconds = state_.scene.animation.runSeconds;
    return scene;
}

bool TForm1::playConstant(double fraction)
{
    const auto* typed = dynamic_cast<const qv_curve_typed*>(state_.currentCurve());
    if (typed == nullptr)
        return false;
    const std::string name = state_.scene.animation.playing;
    for (std::size_t i = 0; i < typed->constants.size() && i < constantSliders_.size(); ++i) {
        if (typed->constants[i].name != name)
            continue;
        const ConstantSlider& c = constantSliders_[i];
        const double value = runOn(typed->constants[i].value, c.low, c.high, fraction);
        return state_.setConstant(name, value).done;
    }
    return false;
}

void TForm1::playTick()
{
    // Play moves the animation on without filling the undo stack: each tick shows the scene.
    Scene playing = state_.scene;
    const double fraction = kPlayTickMs / 1000.0 / state_.scene.animation.runSeconds;
    if (state_.scene.animation.playing == kPlayT) {
        state_.playT(fraction);
    } else if (!playConstant(fraction)) {
        // The curve shown has no such constant (another was chosen): Play stops.
        state_.scene.animation.playing.clear();
        showPlaying();
        return;
    }
    std::swap(playing, state_.scene);
    const QScopedValueRollback<bool> moving(tMoving_, true);
    showScene(playing);
}

bool TForm1::areaKey(const QKeyEvent& key)
{
    const bool shift = (key.modifiers() & Qt::ShiftModifier) != 0;
    const int steps = shift ? kShiftSteps : kKeyStep;
    const Scene before = state_.scene;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dx = key.key() == Qt::Key_Left ? -steps : key.key() == Qt::Key_Right ? steps : 0;
        const int dy = key.key() == Qt::Key_Up ? -steps : key.key() == Qt::Key_Down ? steps : 0;
        state_.moveQByPixels(areaSize(), dx, dy);
        commitScene(before, QStringLiteral("Move Q"), kQKeys);
        return true;
    }
    // With Shift, most layouts give the braces.
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: {
        const bool back = key.key() == Qt::Key_BracketLeft || key.key() == Qt::Key_BraceLeft;
        const bool ten = shift || key.key() == Qt::Key_BraceLeft || key.key() == Qt::Key_BraceRight;
        state_.stepT((back ? -1 : 1) * (ten ? kShiftSteps : kKeyStep));
        const QScopedValueRollback<bool> moving(tMoving_, true);
        commitScene(before, QStringLiteral("Move t"), kTEdit);
        return true;
    }
    case Qt::Key_Space:
        if (!key.isAutoRepeat())
            play(state_.scene.animation.playing.empty() ? kPlayT : "");
        return true;
    default:
        return false;
    }
}

void TForm1::buildKDSliders()
{
    auto* grid = qobject_cast<QGridLayout*>(associatedRow_->layout());
    // One column after the fields, for both.
    const int column = grid != nullptr ? grid->columnCount() : 0;
    const auto slider = [&](QDoubleSpinBox* box, const char* name, int row) {
        auto* made = new QSlider(Qt::Horizontal, associatedRow_);
        made->setObjectName(QLatin1String(name));
        made->setRange(0, kKDSliderSteps);
        made->setMaximumWidth(120);
        made->setToolTip(box->toolTip().isEmpty()
                             ? QStringLiteral("From %1 to %2; the field takes any value")
                                   .arg(kKDSliderMin)
                                   .arg(kKDSliderMax)
                             : box->toolTip());
        if (grid != nullptr)
            grid->addWidget(made, row, column);
        connect(made, &QSlider::valueChanged, this, [box](int position) {
            box->setValue(kKDSliderMin + (kKDSliderMax - kKDSliderMin) * position / kKDSliderSteps);
        });
        return made;
    };
    kSlider_ = slider(inverseRadiusBox_, "kSlider", 0);
    dSlider_ = slider(offsetBox_, "dSlider", 1);
}

void TForm1::showConstantSliders()
{
    const auto* typed = dynamic_cast<const qv_curve_typed*>(state_.currentCurve());
    const std::vector<qv_curve_typed::Constant> none;
    const std::vector<qv_curve_typed::Constant>& constants =
        typed != nullptr ? typed->constants : none;
    keepValuesAction_->setEnabled(typed != nullptr && !constants.empty());
    bool same = constants.size() == constantSliders_.size();
    for (std::size_t i = 0; same && i < constants.size(); ++i)
        same = constantSliders_[i].name == QString::fromStdString(constants[i].name);
    if (!same) {
        // The window grows by the row while it shows, so the drawing area keeps its size.
        int grown = 0;
        if (constantsRow_ != nullptr)
            grown -= constantsRow_->height();
        delete constantsRow_;
        constantsRow_ = nullptr;
        constantSliders_.clear();
        if (!constants.empty()) {
            constantsRow_ = new QWidget(this);
            constantsRow_->setObjectName(QStringLiteral("constantsRow"));
            auto* grid = new QGridLayout(constantsRow_);
            grid->setContentsMargins(4, 0, 4, 0);
            for (const qv_curve_typed::Constant& constant : constants) {
                ConstantSlider made;
                made.name = QString::fromStdString(constant.name);
                const double size = std::fabs(constant.value);
                made.low = size > 0.0 ? -2.0 * size : -1.0;
                made.high = size > 0.0 ? 2.0 * size : 1.0;
                made.step = (made.high - made.low) / kConstantSteps;
                const int row = static_cast<int>(constantSliders_.size());
                auto* label = new QLabel(made.name, constantsRow_);
                made.slider = new QSlider(Qt::Horizontal, constantsRow_);
                made.slider->setObjectName(QStringLiteral("constantSlider_") + made.name);
                made.box = new QDoubleSpinBox(constantsRow_);
                made.box->setObjectName(QStringLiteral("constantBox_") + made.name);
                made.box->setDecimals(6);
                made.box->setRange(-1e300, 1e300);
                made.box->setKeyboardTracking(false);
                made.play = new QToolButton(constantsRow_);
                made.play->setObjectName(QStringLiteral("constantPlay_") + made.name);
                made.play->setCheckable(true);
                made.play->setText(kPlaySymbol);
                made.play->setToolTip(
                    QStringLiteral("Run %1 through the slider's range and start again, at the "
                                   "seconds per run of t; one value runs at a time")
                        .arg(made.name));
                auto* range = new QToolButton(constantsRow_);
                range->setObjectName(QStringLiteral("constantRange_") + made.name);
                range->setText(QStringLiteral("\u2026"));
                range->setToolTip(QStringLiteral("The slider's range and step"));
                label->setBuddy(made.slider);
                grid->addWidget(label, row, 0);
                grid->addWidget(made.slider, row, 1);
                grid->addWidget(made.box, row, 2);
                grid->addWidget(range, row, 3);
                grid->addWidget(made.play, row, 4);
                const QString name = made.name;
                const std::size_t index = constantSliders_.size();
                connect(made.slider, &QSlider::valueChanged, this, [this, index](int position) {
                    const ConstantSlider& c = constantSliders_[index];
                    constantChanged(c.name, c.low + position * c.step);
                });
                connect(made.box, &QDoubleSpinBox::valueChanged, this,
                        [this, name](double value) { constantChanged(name, value); });
                connect(made.play, &QToolButton::clicked, this,
                        [this, name](bool on) { play(on ? name.toStdString() : std::string()); });
                connect(range, &QToolButton::clicked, this,
                        [this, index] { editConstantRange(index); });
                constantSliders_.push_back(made);
            }
            // Under the t-cursor's row, above the status bar.
            auto* box = qobject_cast<QBoxLayout*>(layout());
            if (box != nullptr)
                box->insertWidget(box->indexOf(tRow_) + 1, constantsRow_);
            else
                layout()->addWidget(constantsRow_);
            grown += constantsRow_->sizeHint().height();
        }
        if (grown != 0)
            resize(width(), height() + grown);
    }
    for (std::size_t i = 0; i < constantSliders_.size(); ++i) {
        ConstantSlider& c = constantSliders_[i];
        const double value = constants[i].value;
        const QSignalBlocker blockSlider(c.slider);
        const QSignalBlocker blockBox(c.box);
        const int steps = static_cast<int>(std::clamp(std::ceil((c.high - c.low) / c.step - 1e-9),
                                                      1.0, static_cast<double>(kMaxConstantSteps)));
        c.slider->setRange(0, steps);
        c.slider->setValue(static_cast<int>(
            std::clamp(std::lround((value - c.low) / c.step), 0L, static_cast<long>(steps))));
        if (c.box->value() != value)
            c.box->setValue(value);
    }
}

void TForm1::constantChanged(const QString& name, double value)
{
    const Scene before = state_.scene;
    const WindowState::CurveChange change = state_.setConstant(name.toStdString(), value);
    if (!change.done) {
        statusLine_->setText(QString::fromStdString(change.message));
        return;
    }
    commitScene(before, QStringLiteral("Change %1").arg(name), kConstantEdit);
}

void TForm1::editConstantRange(std::size_t index)
{
    ConstantSlider& c = constantSliders_[index];
    bool accepted = false;
    const QString text = QInputDialog::getText(
        this, QStringLiteral("Slider of %1").arg(c.name),
        QStringLiteral("Range and step, as LOW .. HIGH, STEP:"), QLineEdit::Normal,
        QStringLiteral("%1 .. %2, %3").arg(c.low).arg(c.high).arg(c.step), &accepted);
    if (!accepted)
        return;
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("\\s*(\\.\\.|,)\\s*")));
    bool ok[3] = {false, false, false};
    const double low = fields.size() == 3 ? fields[0].trimmed().toDouble(&ok[0]) : 0.0;
    const double high = fields.size() == 3 ? fields[1].trimmed().toDouble(&ok[1]) : 0.0;
    const double step = fields.size() == 3 ? fields[2].trimmed().toDouble(&ok[2]) : 0.0;
    if (!ok[0] || !ok[1] || !ok[2] || !(low < high) || !(step > 0.0) ||
        !std::isfinite(high - low)) {
        QMessageBox::warning(this, QStringLiteral("Slider of %1").arg(c.name),
                             QStringLiteral("Give LOW .. HIGH, STEP with LOW below HIGH and a "
                                            "step above 0, such as -2 .. 2, 0.01."));
        return;
    }
    c.low = low;
    c.high = high;
    c.step = std::max(step, (high - low) / kMaxConstantSteps);
    showConstantSliders();
}

void TForm1::keepConstantValues()
{
    const auto* shown = dynamic_cast<const qv_curve_typed*>(state_.currentCurve());
    if (shown == nullptr)
        return;
    // The list's typed curve of the same name is the one whose constants were moved.
    for (int i = 0; i < state_.curveCount; ++i) {
        const qv_curve_typed* listed = state_.typedCurveAt(i);
        if (listed == nullptr || std::string_view(listed->name) != shown->name)
            continue;
        if (listed->definition == shown->definition)
            return;
        undoStack_.push(new CurveStep(*this, {listed->definition, shown->definition}, state_.scene,
                                      QStringLiteral("Keep these values")));
        return;
    }
    statusLine_->setText(QStringLiteral("The curve is not in the list: New Curve adds it"));
}

void TForm1::buildTRow()
{
    tRow_ = new QWidget(this);
    tRow_->setObjectName(QStringLiteral("tRow"));
    auto* outer = new QVBoxLayout(tRow_);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout();
    outer->addLayout(row);
    auto* label = new QLabel(QStringLiteral("&t"), tRow_);
    tSlider_ = new QSlider(Qt::Horizontal, tRow_);
    tSlider_->setObjectName(QStringLiteral("tSlider"));
    tSlider_->setRange(0, kTSliderSteps);
    tSlider_->setToolTip(QStringLiteral("The t-cursor's t, over the curve's range"));
    label->setBuddy(tSlider_);
    tBox_ = new QDoubleSpinBox(tRow_);
    tBox_->setObjectName(QStringLiteral("tBox"));
    tBox_->setDecimals(6);
    tBox_->setKeyboardTracking(false);
    tBox_->setToolTip(tSlider_->toolTip());
    playButton_ = new QPushButton(QStringLiteral("Play"), tRow_);
    playButton_->setObjectName(QStringLiteral("playButton"));
    playButton_->setCheckable(true);
    playButton_->setToolTip(QStringLiteral("Run t through its range and start again (Space in "
                                           "the drawing area)"));
    speedBox_ = new QDoubleSpinBox(tRow_);
    speedBox_->setObjectName(QStringLiteral("speedBox"));
    speedBox_->setRange(kMinRunSeconds, kMaxRunSeconds);
    speedBox_->setValue(kDefaultRunSeconds);
    speedBox_->setSuffix(QStringLiteral(" s per run"));
    speedBox_->setToolTip(QStringLiteral("Seconds for one run of t through its range"));
    tReadout_ = new QLabel(tRow_);
    tReadout_->setObjectName(QStringLiteral("tReadout"));
    tReadout_->setToolTip(QStringLiteral("At P(t): t, the point P, the curvature \u03ba, the "
                                         "radius of curvature 1/\u03ba and the arc length s "
                                         "from the start of the range"));
    // What does not fit goes on to a second line rather than widen the window.
    tReadout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    tReadout_->setWordWrap(true);
    outer->addWidget(tReadout_);
    row->addWidget(label);
    row->addWidget(tSlider_, 1);
    row->addWidget(tBox_);
    row->addWidget(playButton_);
    row->addWidget(speedBox_);
    layout()->addWidget(tRow_);

    connect(tSlider_, &QSlider::valueChanged, this, [this](int position) {
        const qv_curve* curve = state_.currentCurve();
        if (curve == nullptr)
            return;
        const TRange range = tRangeOf(*curve);
        tChanged(range.low + (range.high - range.low) * position / kTSliderSteps);
    });
    connect(tBox_, &QDoubleSpinBox::valueChanged, this, &TForm1::tChanged);
    connect(playButton_, &QPushButton::clicked, this, &TForm1::playTriggered);
    // The speed is no step of the undo stack, as Play and Pause are not.
    connect(speedBox_, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        state_.scene.animation.runSeconds = seconds;
        showSceneFile();
    });
}

void TForm1::equalScalesTriggered(bool on)
{
    QSettings().setValue(kEqualScalesKey, on);
    const Scene before = state_.scene;
    state_.scene.equalScales = on;
    commitScene(before, QStringLiteral("Equal Scales"));
}

void TForm1::themeTriggered(Theme theme)
{
    const Scene before = state_.scene;
    state_.scene.theme = theme;
    commitScene(before, QStringLiteral("Theme"));
}

void TForm1::lineWidthTriggered(int width)
{
    const Scene before = state_.scene;
    state_.scene.lineWidth = width;
    commitScene(before, QStringLiteral("Line Width"));
}

void TForm1::fitIntoScreen()
{
    const QScreen* shownOn = screen();
    if (shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    const QSize room(std::max(available.width() - kFrameAllowance, minimumWidth()),
                     std::max(available.height() - kFrameAllowance, minimumHeight()));
    resize(size().boundedTo(room));
    QRect frame(pos(), size() + QSize(kFrameAllowance, kFrameAllowance));
    if (!available.contains(frame)) {
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() - frame.height())));
        move(frame.topLeft());
    }
}

void TForm1::useRememberedEqualScales()
{
    state_.scene.equalScales = QSettings().value(kEqualScalesKey, false).toBool();
    showSceneControls();
    repaintPlot();
}

void TForm1::commitScene(const Scene& before, const QString& what, int mergeKind)
{
    if (before == state_.scene) {
        repaintPlot();
        return;
    }
    // The push shows the scene after the change, which the record already holds.
    undoStack_.push(new SceneStep(*this, before, state_.scene, what, mergeKind));
}

void TForm1::endDrag()
{
    draggingT_ = false;
    if (state_.dragging == 1)
        state_.mouseUp();
}

void TForm1::showScene(const Scene& scene)
{
    const bool curveChanged = scene.curve != state_.scene.curve;
    state_.scene = scene;
    if (curveChanged) {
        showCurveInList();
        showCurveTexts();
    }
    showSceneControls();
    repaintPlot();
}

void TForm1::showSceneControls()
{
    // The program's own changes of the controls are no changes of the scene.
    for (std::size_t row = 0; row < kLayerCount; ++row) {
        const bool on = state_.scene.layers.test(row);
        if (QCheckBox* box = layerBoxes_[row]) {
            const QSignalBlocker block(box);
            box->setChecked(on);
        }
        if (QAction* action = layerActions_[row])
            action->setChecked(on);
    }
    showConstructionActions();
    fineAction_->setChecked(state_.scene.fine);
    tCursorAction_->setChecked(state_.scene.tCursor);
    const auto sliderAt = [](QSlider* slider, double value) {
        const QSignalBlocker block(slider);
        const double position = (value - kKDSliderMin) / (kKDSliderMax - kKDSliderMin);
        slider->setValue(
            static_cast<int>(std::lround(std::clamp(position, 0.0, 1.0) * kKDSliderSteps)));
    };
    sliderAt(kSlider_, state_.scene.inverseRadius);
    sliderAt(dSlider_, state_.scene.offsetDistance);
    showConstantSliders();
    showPlaying();
    qFollowsAction_->setChecked(state_.scene.animation.qFollowsT);
    if (speedBox_->value() != state_.scene.animation.runSeconds) {
        const QSignalBlocker block(speedBox_);
        speedBox_->setValue(state_.scene.animation.runSeconds);
    }
    if (const qv_curve* curve = state_.currentCurve()) {
        const TRange range = tRangeOf(*curve);
        const QSignalBlocker blockSlider(tSlider_);
        const QSignalBlocker blockT(tBox_);
        // Given again, the same range would lay out the row at every step of t.
        if (range.low != shownTRange_.low || range.high != shownTRange_.high) {
            tBox_->setRange(range.low, range.high);
            shownTRange_ = range;
        }
        if (tBox_->singleStep() != curve->tStep)
            tBox_->setSingleStep(curve->tStep);
        // While t moves, the slider and the field follow at the readouts' pace (showStatus):
        // drawing them again at every step would cost more than the step's own drawing.
        if (!tMoving_ && !draggingT_)
            showTPosition();
    }
    equalScalesAction_->setChecked(state_.scene.equalScales);
    const Theme theme = state_.scene.theme;
    themeActions_[theme == Theme::Dark ? 0 : 1]->setChecked(true);
    lineWidthActions_[state_.scene.lineWidth - kMinLineWidth]->setChecked(true);
    // The swatches and tooltips name the colours the layers are drawn in.
    if (theme != shownTheme_) {
        shownTheme_ = theme;
        for (std::size_t row = 0; row < kLayerCount; ++row) {
            const QString tip = layerToolTip(kLayers[row], theme);
            if (QCheckBox* box = layerBoxes_[row])
                box->setToolTip(tip);
            if (QAction* action = layerActions_[row]) {
                action->setToolTip(tip);
                action->setIcon(swatch(themedColor(kLayers[row].color, theme)));
            }
        }
    }
    // A box that shows the value already is left alone: setting it would write the value over
    // the text the user is typing there (a "2" typed on the way to "2.5" would become "2.00").
    const QSignalBlocker blockK(inverseRadiusBox_);
    const QSignalBlocker blockD(offsetBox_);
    if (inverseRadiusBox_->value() != state_.scene.inverseRadius)
        inverseRadiusBox_->setValue(state_.scene.inverseRadius);
    if (offsetBox_->value() != state_.scene.offsetDistance)
        offsetBox_->setValue(state_.scene.offsetDistance);
}

void TForm1::showTPosition()
{
    const qv_curve* curve = state_.currentCurve();
    if (tBox_ == nullptr || curve == nullptr)
        return;
    const QSignalBlocker blockSlider(tSlider_);
    const QSignalBlocker blockT(tBox_);
    if (tBox_->value() != state_.scene.t)
        tBox_->setValue(state_.scene.t);
    const TRange range = tRangeOf(*curve);
    const double span = range.high - range.low;
    tSlider_->setValue(span > 0.0 ? static_cast<int>(std::lround((state_.scene.t - range.low) /
                                                                 span * kTSliderSteps))
                                  : 0);
}

void TForm1::openScene()
{
    if (!maySceneGo())
        return;
    QFileDialog dialog(this, QStringLiteral("Open Scene"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Vorbel scenes and pictures (*.vorbel *.png *.svg)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why = openFile(dialog.selectedFiles().constFirst());
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Open Scene"), why);
}

void TForm1::openRecentScene(const QString& path)
{
    if (!maySceneGo())
        return;
    const QString why = openFile(path);
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Open Scene"), why);
}

QString TForm1::openFile(const QString& path)
{
    std::string text;
    std::string why = sceneTextOfFile(path.toStdString(), text);
    if (!why.empty())
        return QString::fromStdString(why);
    const SceneReading reading = readSceneText(text, state_);
    if (!reading.ok())
        return QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                            QString::fromStdString(reading.error));
    const Scene before = state_.scene;
    applySceneReading(state_, reading);
    keepConstructionsOff(before.constructions);
    showZoomMode();
    refreshCurveList();
    showSceneControls();
    commitScene(before, QStringLiteral("Open %1").arg(QFileInfo(path).fileName()));
    // A picture brings its scene back; only a scene file is the file that Save writes.
    const bool picture = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
    if (!picture) {
        if (!sceneFile_.isEmpty())
            watcher_.removePath(sceneFile_);
        sceneFile_ = QFileInfo(path).absoluteFilePath();
        watchFile(sceneFile_);
        markSceneSaved();
    }
    rememberRecent(QFileInfo(path).absoluteFilePath());
    showSceneFile();
    if (!reading.notes.empty()) {
        QStringList notes;
        for (const std::string& note : reading.notes)
            notes << QString::fromStdString(note);
        QMessageBox::information(
            this, QStringLiteral("Open Scene"),
            QStringLiteral("%1 was opened; this build ignored:\n\n%2")
                .arg(QFileInfo(path).fileName(), notes.join(QLatin1Char('\n'))));
    }
    return {};
}

void TForm1::saveScene()
{
    if (sceneFile_.isEmpty()) {
        saveSceneAs();
        return;
    }
    const QString why = saveSceneTo(sceneFile_);
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Save Scene"), why);
}

void TForm1::saveSceneAs()
{
    QFileDialog dialog(this, QStringLiteral("Save Scene"));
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
        QMessageBox::warning(this, QStringLiteral("Save Scene"), why);
}

QString TForm1::saveSceneTo(const QString& path)
{
    if (state_.currentCurve() == nullptr)
        return QStringLiteral("There is no curve to save.");
    const std::string why = writeFileAtomically(path.toStdString(), sceneText(state_.scene));
    if (!why.empty())
        return QString::fromStdString(why);
    if (!sceneFile_.isEmpty())
        watcher_.removePath(sceneFile_);
    sceneFile_ = QFileInfo(path).absoluteFilePath();
    watchFile(sceneFile_);
    markSceneSaved();
    rememberRecent(sceneFile_);
    showSceneFile();
    return {};
}

void TForm1::showSceneFile()
{
    // The form's title stays as it is; a scene file's name follows it, with the mark of changes
    // not yet saved.
    if (sceneFile_.isEmpty()) {
        setWindowTitle(formTitle_);
        setWindowModified(false);
        return;
    }
    setWindowTitle(formTitle_ +
                   QStringLiteral(" \u2014 %1[*]").arg(QFileInfo(sceneFile_).fileName()));
    setWindowModified(sceneUnsaved());
}

bool TForm1::sceneUnsaved() const
{
    const Animation& animation = state_.scene.animation;
    return !undoStack_.isClean() || animation.playing != savedPlaying_ ||
           animation.runSeconds != savedRunSeconds_;
}

void TForm1::markSceneSaved()
{
    undoStack_.setClean();
    savedPlaying_ = state_.scene.animation.playing;
    savedRunSeconds_ = state_.scene.animation.runSeconds;
    showSceneFile();
}

void TForm1::rememberRecent(const QString& path)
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

void TForm1::refreshRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = QSettings().value(kRecentFilesKey).toStringList();
    for (const QString& path : recent) {
        QAction* action = recentMenu_->addAction(QFileInfo(path).fileName());
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { openRecentScene(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

bool TForm1::maySceneGo()
{
    if (sceneFile_.isEmpty() || !sceneUnsaved())
        return true;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Vorbel"),
        QStringLiteral("%1 has changes that are not saved. Save them?")
            .arg(QFileInfo(sceneFile_).fileName()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Save) {
        const QString why = saveSceneTo(sceneFile_);
        if (!why.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Save Scene"), why);
            return false;
        }
    }
    return true;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!maySceneGo()) {
        event->ignore();
        return;
    }
    if (curvesUnsaved_) {
        QMessageBox::warning(
            this, QStringLiteral("Vorbel"),
            QStringLiteral("The typed curves you added, edited or deleted are lost now: %1 could "
                           "not be read, so Vorbel did not write over it.")
                .arg(QString::fromStdString(state_.curveFilePath)));
    }
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    if (!maySceneGo())
        return;
    const QString why = openFile(urls.constFirst().toLocalFile());
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Open Scene"), why);
}

void TForm1::watchFile(const QString& path)
{
    // An atomic save renames a new file over the old one, and the watcher loses it: the folder
    // is followed too, and the file taken up again whenever it is there.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    if (QFileInfo::exists(path) && !watcher_.files().contains(path))
        watcher_.addPath(path);
}

void TForm1::fileChangedOnDisk(const QString&)
{
    const QString curves = QString::fromStdString(state_.curveFilePath);
    if (!curves.isEmpty()) {
        watchFile(curves);
        // The folder changes whenever another file in it is saved: a curve file that still holds
        // what was read is not parsed again, which for a pasted curve of 190 KB would hold this
        // thread, and the curve dialog's keys, for a second. A line that does not read is
        // reported when the user next changes the curves.
        if (state_.curveFileUnreadable() ||
            !curveFileHolds(state_.curveFilePath, state_.curveFile)) {
            state_.reloadTypedCurves();
            refreshCurveList();
        }
    }
    if (sceneFile_.isEmpty())
        return;
    watchFile(sceneFile_);
    std::string text;
    if (!sceneTextOfFile(sceneFile_.toStdString(), text).empty())
        return;
    const SceneReading reading = readSceneText(text, state_);
    if (!reading.ok())
        return;
    // Unsaved changes are the user's: they are not thrown away for the file's.
    if (sceneUnsaved())
        return;
    const Scene before = state_.scene;
    applySceneReading(state_, reading);
    keepConstructionsOff(before.constructions);
    if (before == state_.scene)
        return;
    refreshCurveList();
    showSceneControls();
    commitScene(before, QStringLiteral("Reload %1").arg(QFileInfo(sceneFile_).fileName()));
    markSceneSaved();
}

void TForm1::exportPicture()
{
    // Qt's own dialog, the same on every desktop.
    QFileDialog dialog(this, QStringLiteral("Export Picture"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString png = QStringLiteral("PNG picture (*.png)");
    const QString svg = QStringLiteral("SVG document (*.svg)");
    const QString tikz = QStringLiteral("TikZ picture for LaTeX (*.tex)");
    dialog.setNameFilters({png, svg, tikz});
    // A name typed without an extension takes that of the chosen type.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, svg, tikz](const QString& filter) {
                dialog.setDefaultSuffix(filter == svg    ? QStringLiteral("svg")
                                        : filter == tikz ? QStringLiteral("tex")
                                                         : QStringLiteral("png"));
            });
    // The scale for print, under the dialog's own fields: its layout is a grid in Qt's dialog.
    auto* scaleBox = new QComboBox(&dialog);
    scaleBox->setObjectName(QStringLiteral("exportScale"));
    for (const int scale : {1, 2, 4})
        scaleBox->addItem(QStringLiteral("%1x").arg(scale), scale);
    scaleBox->setToolTip(QStringLiteral("The same view drawn this many times as many pixels "
                                        "across and down, with lines as much wider (PNG and SVG)"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(QStringLiteral("&Scale:"), &dialog);
        label->setBuddy(scaleBox);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(scaleBox, row, 1);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString why =
        exportPictureTo(dialog.selectedFiles().constFirst(), scaleBox->currentData().toInt());
    if (!why.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Export Picture"), why);
}

QString TForm1::exportPictureTo(const QString& path, int scale)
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
    const AreaSize area = areaSize();
    if (area.width <= 0 || area.height <= 0)
        return QStringLiteral("The drawing area is empty: make it larger to export a picture.");
    const std::string bytes = asPng   ? pngPicture(state_.scene, area.width, area.height, scale)
                              : asSvg ? svgPicture(state_.scene, area.width, area.height, scale)
                                      : tikzPicture(state_.scene, area.width, area.height);
    if (bytes.empty())
        return QStringLiteral("The picture could not be encoded.");
    // Written whole or not at all: an old file of that name stays until the new one is complete.
    const std::string why = writeFileAtomically(path.toStdString(), bytes);
    if (!why.empty())
        return QString::fromStdString(why);
    return {};
}

void TForm1::copyPicture()
{
    const AreaSize area = areaSize();
    if (area.width <= 0 || area.height <= 0)
        return;
    const std::string png = pngPicture(state_.scene, area.width, area.height);
    if (png.empty())
        return;
    const QByteArray bytes = QByteArray::fromStdString(png);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), bytes);
    data->setImageData(QImage::fromData(bytes, "PNG"));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TForm1::zoomModeTriggered(bool on)
{
    if ((state_.zoomMode == 1) != on)
        state_.toggleZoomMode();
    showZoomMode();
}

void TForm1::zoomIn()
{
    const Scene before = state_.scene;
    state_.setZoom(state_.scene.zoom * kZoomInFactor);
    commitScene(before, QStringLiteral("Zoom In"));
}

void TForm1::zoomOut()
{
    const Scene before = state_.scene;
    state_.setZoom(state_.scene.zoom * kZoomOutFactor);
    commitScene(before, QStringLiteral("Zoom Out"));
}

void TForm1::showAbout()
{
    QMessageBox::about(
        this, QStringLiteral("About Vorbel"),
        QStringLiteral("<h3>Vorbel %1</h3>"
                       "<p>A desktop explorer of plane curves: choose a curve and see the curves "
                       "built from it (its normals and tangents, pedal, evolute, inverse and "
                       "more) redrawn as you move the point Q.</p>")
            .arg(QStringLiteral(VORBEL_VERSION)));
}

void TForm1::loadCurveSet()
{
    state_.loadCurves();
    curveList_->clear();
    for (int i = 0; i < state_.curveCount; ++i)
        addSorted(curveList_, QString::fromLatin1(state_.curveTable[i]->name));
    // The list selects its first item when filled from empty; the window system's list selects
    // nothing and leaves its edit field empty.
    curveList_->setCurrentIndex(-1);
    curveList_->clearEditText();
    if (state_.curveCount > 0) {
        // The first curve is where the window starts, not a step to undo.
        state_.makeCurrent(0);
        showZoomMode();
        showCurveTexts();
        repaintPlot();
    }
}

void TForm1::selectCurveByName(const char* name)
{
    const int found = state_.curveIndexByName(name);
    if (found != -1)
        chooseCurve(found);
    else
        repaintPlot();
}

void TForm1::chooseCurve(int index)
{
    const Scene before = state_.scene;
    state_.makeCurrent(index);
    showZoomMode();
    // The list shows the choice already: the user made it there.
    showCurveTexts();
    commitScene(before,
                QStringLiteral("Choose %1")
                    .arg(QString::fromLatin1(
                        state_.currentCurve() != nullptr ? state_.currentCurve()->name : "")));
}

void TForm1::applyView(const ViewSetup& setup, const LayerSet& layers)
{
    applyView(setup, layers, state_.sharedCurve(setup.curveIndex));
}

void TForm1::applyView(const ViewSetup& setup, const LayerSet& layers,
                       std::shared_ptr<const qv_curve> curve)
{
    const std::vector<SceneConstruction> constructions = state_.scene.constructions;
    applyViewSetup(state_, setup, std::move(curve));
    keepConstructionsOff(constructions);
    state_.scene.layers = layers;
    refreshCurveList();
    showSceneControls();
    showZoomMode();
    repaintPlot();
}

void TForm1::repaintPlot()
{
    // The canvas has the screen's device pixels; on a high-density screen the lines, the marker
    // and the numbers are as many device pixels wide as a pixel of the view is.
    const int scale = std::max(1, qRound(drawingArea_->devicePixelRatioF()));
    frames_->drawFrame(state_.scene, scale);
    ++repaintCount_;
    // Q, the curve and the switch change only with a repaint; the status line finds the circle
    // again when it next shows, not at every pointer move of a drag.
    osculatingDue_ = true;
    // While Q is dragged the line follows at a reading pace: laying out and drawing the label
    // at every pointer move would cost more than the drag step itself.
    if (state_.dragging == 1) {
        statusDue_.start();
    } else if (draggingT_ || tMoving_) {
        // t moving by keys, slider or Play: the readouts follow at that pace too, while it moves.
        if (!statusDue_.isActive())
            statusDue_.start();
    } else {
        showStatus();
    }
}

void TForm1::showZoomMode()
{
    zoomModeAction_->setChecked(state_.zoomMode == 1);
    zoomButton_->setChecked(state_.zoomMode == 1);
    drawingArea_->setCursor(state_.zoomMode == 1 ? zoomCursor_ : QCursor(Qt::ArrowCursor));
    showStatus();
}

QString TForm1::statusText() const
{
    const Scene& scene = state_.scene;
    QStringList parts;
    if (pointerInside_ && scene.curve != nullptr) {
        const AreaSize area = areaSize();
        const Point3 world =
            state_.screenMapping(area.width, area.height).toWorld(pointerX_, pointerY_);
        parts << QStringLiteral("x %1 y %2").arg(figure(world.x), figure(world.y));
    }
    parts
        << QStringLiteral("Q (%1, %2)").arg(figure(scene.pedalPoint.x), figure(scene.pedalPoint.y));
    parts << QStringLiteral("zoom %1").arg(figure(scene.zoom));
    parts << (state_.zoomMode == 1 ? QStringLiteral("zoom mode on")
                                   : QStringLiteral("zoom mode off"));
    if (scene.layers.test(layerIndex("osculating"))) {
        // A heavy scene's circle is known only with the worker's frame.
        parts << (osculatingDue_      ? QStringLiteral("osc. \u2026")
                  : osculating_.found ? QStringLiteral("osc. t %1 r %2")
                                            .arg(figure(osculating_.t), figure(osculating_.radius))
                                      : QStringLiteral("osc. none"));
    }
    return parts.join(QStringLiteral("  "));
}

void TForm1::showStatus()
{
    // Called before the bar exists, while the constructor selects the first curve.
    if (statusLine_ == nullptr)
        return;
    if (osculatingDue_) {
        // A heavy scene's circle comes with its frame from the worker: searched for here, it
        // would hold the window as long.
        if (!frames_->heavy(state_.scene)) {
            osculating_ = osculatingCircleOf(state_.scene);
            osculatingDue_ = false;
        } else if (frames_->osculatingShown(state_.scene, osculating_)) {
            osculatingDue_ = false;
        }
    }
    statusLine_->setText(statusText());
    showTPosition();
    const Scene& scene = state_.scene;
    tReadout_->setText(scene.tCursor && scene.curve != nullptr
                           ? QString::fromStdString(cursorReadout(cursorPointOf(scene)))
                           : QStringLiteral("Construction at t is off (View menu, Ctrl+T)"));
}

void TForm1::refreshCurveList()
{
    curveList_->clear();
    for (int i = 0; i < state_.curveCount; ++i)
        addSorted(curveList_, QString::fromLatin1(state_.curveTable[i]->name));
    showCurveInList();
    showCurveTexts();
}

void TForm1::showCurveInList()
{
    const int current = state_.currentIndex();
    const qv_curve* curve = state_.currentCurve();
    if (current >= 0) {
        curveList_->setCurrentIndex(
            curveList_->findText(QString::fromLatin1(state_.curveTable[current]->name),
                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else if (curve != nullptr) {
        // A curve that came with a scene and is none of the list's: its name in the field.
        curveList_->setCurrentIndex(-1);
        curveList_->setEditText(QString::fromLatin1(curve->name));
    }
}

void TForm1::showCurveTexts()
{
    const qv_curve* curve = state_.currentCurve();
    if (curve != nullptr) {
        formulaMemo_->setPlainText(memoText(curve->formula));
        descriptionMemo_->setPlainText(memoText(curve->description));
    }
    // Built-in curves are neither edited nor deleted.
    const bool typed = state_.typedCurveAt(state_.currentIndex()) != nullptr;
    editCurveAction_->setEnabled(typed);
    deleteCurveAction_->setEnabled(typed);
}

std::vector<std::string> TForm1::loadCurveFile(const std::string& path)
{
    std::vector<std::string> problems = state_.loadTypedCurves(path);
    watchFile(QString::fromStdString(path));
    // The constructions beside it, in the Layers menu and off until switched on.
    constructionFilePath_ = constructionFilePath(path);
    const ConstructionFileContents constructions = loadConstructionFile(constructionFilePath_);
    constructionProblems_.clear();
    if (!constructions.error.empty())
        constructionProblems_.push_back(constructions.error);
    for (const CurveFileProblem& problem : constructions.problems)
        constructionProblems_.push_back(problem.text());
    for (const LoadedConstruction& loaded : constructions.constructions)
        state_.scene.constructions.push_back({loaded.construction->definition, false});
    showConstructionActions();
    if (state_.typedCurves.empty())
        return problems;
    // The list gets the typed names but keeps what it shows: at start, no item and an empty
    // field, as the built-ins alone leave it.
    const int shown = curveList_->currentIndex();
    const QString text = curveList_->currentText();
    refreshCurveList();
    if (shown < 0) {
        curveList_->setCurrentIndex(-1);
        curveList_->setEditText(text);
    }
    return problems;
}

std::string TForm1::previewDefinition(ParsedDefinition parsed)
{
    if (!parsed.curve)
        return parsed.error.text();
    state_.makeCurrentCurve(std::shared_ptr<const qv_curve>(std::move(parsed.curve)));
    showCurveTexts();
    repaintPlot();
    return {};
}

WindowState::CurveChange TForm1::applyCurveEdit(const WindowState::CurveEdit& edit)
{
    const WindowState::CurveChange change = state_.editTypedCurves(edit);
    curvesUnsaved_ = curvesUnsaved_ || (change.done && state_.curveFileUnreadable());
    refreshCurveList();
    showZoomMode();
    if (!change.message.empty())
        QMessageBox::warning(this, QStringLiteral("Vorbel"),
                             QString::fromStdString(change.message));
    return change;
}

void TForm1::placeBesidePicture(QWidget& dialog) const
{
    dialog.adjustSize();
    const QRect screenArea = screen()->availableGeometry();
    const QRect main = frameGeometry();
    const int wide = dialog.width() + kFrameAllowance;
    const int high = dialog.height() + kFrameAllowance;
    if (main.right() + wide <= screenArea.right()) {
        dialog.move(main.right() + 1, main.top());
    } else if (main.left() - wide >= screenArea.left()) {
        dialog.move(main.left() - wide, main.top());
    } else {
        // Over the controls under the drawing area, centred on the window and kept on the screen.
        const int below = drawingArea_->mapToGlobal(QPoint(0, drawingArea_->height())).y() + 1;
        if (below + high <= screenArea.bottom()) {
            const int left = main.center().x() - wide / 2;
            dialog.move(std::max(screenArea.left(), std::min(left, screenArea.right() - wide)),
                        below);
        }
    }
}

void TForm1::runCurveDialog(const QString& title, const QString& definition, int replacing)
{
    const Scene before = state_.scene;
    CurveDialog dialog(this, CurveDialog::Kind::Curve, title, definition, *reader_,
                       [this](const std::string& text) -> std::function<std::string()> {
                           // On the reader's thread: the parse, its derivatives and programs.
                           auto parsed =
                               std::make_shared<ParsedDefinition>(parseCurveDefinition(text));
                           return [this, parsed] { return previewDefinition(std::move(*parsed)); };
                       });
    placeBesidePicture(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The preview is no step: the scene before it is where the step starts, or where a cancel
    // goes back to.
    state_.scene = before;
    if (accepted) {
        const qv_curve_typed* replaced = replacing >= 0 ? state_.typedCurveAt(replacing) : nullptr;
        WindowState::CurveEdit edit{replaced != nullptr ? replaced->definition : std::string(),
                                    dialog.definition().toStdString()};
        undoStack_.push(new CurveStep(*this, std::move(edit), before,
                                      replacing >= 0 ? QStringLiteral("Edit Curve")
                                                     : QStringLiteral("New Curve")));
    }
    refreshCurveList();
    showSceneControls();
    showZoomMode();
    repaintPlot();
}

void TForm1::newCurve()
{
    runCurveDialog(QStringLiteral("New Curve"),
                   QStringLiteral("x(t) = cos(3*t); y(t) = sin(2*t); name = My curve"), -1);
}

void TForm1::editCurve()
{
    const int index = state_.currentIndex();
    const qv_curve_typed* typed = state_.typedCurveAt(index);
    if (typed == nullptr)
        return;
    runCurveDialog(QStringLiteral("Edit Curve"), QString::fromStdString(typed->definition), index);
}

void TForm1::deleteCurve()
{
    const qv_curve_typed* typed = state_.typedCurveAt(state_.currentIndex());
    if (typed == nullptr)
        return;
    // Undo brings it back, so nothing is asked.
    undoStack_.push(
        new CurveStep(*this, {typed->definition, std::string()}, state_.scene,
                      QStringLiteral("Delete %1").arg(QString::fromLatin1(typed->name))));
}

void TForm1::showConstructionActions()
{
    if (layersMenu_ == nullptr ||
        (constructionsShown_ && shownConstructions_ == state_.scene.constructions &&
         constructionsTheme_ == state_.scene.theme))
        return;
    constructionsShown_ = true;
    shownConstructions_ = state_.scene.constructions;
    constructionsTheme_ = state_.scene.theme;
    for (QAction* action : constructionActions_) {
        layersMenu_->removeAction(action);
        removeAction(action);
        action->deleteLater();
    }
    constructionActions_.clear();
    editConstructionMenu_->clear();
    deleteConstructionMenu_->clear();
    for (std::size_t i = 0; i < shownConstructions_.size(); ++i) {
        const ParsedConstruction parsed = parseConstruction(shownConstructions_[i].definition);
        const QString name = parsed.construction != nullptr
                                 ? QString::fromStdString(parsed.construction->name)
                                 : QString::fromStdString(shownConstructions_[i].definition);
        const QIcon icon = parsed.construction != nullptr
                               ? swatch(themedColor(constructionColor(*parsed.construction, i),
                                                    state_.scene.theme))
                               : QIcon();
        const QString number = QString::number(i + 1);
        auto* action = new QAction(icon, name, layersMenu_);
        action->setObjectName(QStringLiteral("actionConstruction_") + number);
        action->setCheckable(true);
        action->setChecked(shownConstructions_[i].on);
        if (parsed.construction != nullptr && !parsed.construction->description.empty())
            action->setToolTip(QString::fromStdString(parsed.construction->description));
        connect(action, &QAction::triggered, this,
                [this, i](bool on) { switchConstruction(i, on); });
        layersMenu_->insertAction(constructionsEnd_, action);
        constructionActions_.push_back(action);
        QAction* edit = editConstructionMenu_->addAction(icon, name);
        edit->setObjectName(QStringLiteral("actionEditConstruction_") + number);
        connect(edit, &QAction::triggered, this, [this, i] { editConstruction(i); });
        QAction* remove = deleteConstructionMenu_->addAction(icon, name);
        remove->setObjectName(QStringLiteral("actionDeleteConstruction_") + number);
        connect(remove, &QAction::triggered, this, [this, i] { deleteConstruction(i); });
    }
    editConstructionMenu_->setEnabled(!shownConstructions_.empty());
    deleteConstructionMenu_->setEnabled(!shownConstructions_.empty());
}

void TForm1::switchConstruction(std::size_t index, bool on)
{
    if (index >= state_.scene.constructions.size() || state_.scene.constructions[index].on == on)
        return;
    const Scene before = state_.scene;
    state_.scene.constructions[index].on = on;
    const ParsedConstruction parsed =
        parseConstruction(state_.scene.constructions[index].definition);
    const QString name = parsed.construction != nullptr
                             ? QString::fromStdString(parsed.construction->name)
                             : QStringLiteral("Construction");
    commitScene(before,
                on ? QStringLiteral("Show %1").arg(name) : QStringLiteral("Hide %1").arg(name));
}

void TForm1::previewConstruction(const Scene& before, const std::string& definition, int replacing)
{
    state_.scene = before;
    if (replacing >= 0)
        state_.scene.constructions[static_cast<std::size_t>(replacing)] = {definition, true};
    else
        state_.scene.constructions.push_back({definition, true});
    repaintPlot();
}

void TForm1::runConstructionDialog(const QString& title, const QString& definition, int replacing)
{
    const Scene before = state_.scene;
    // What a construction is built on stays for the dialog: found here once, as the window's
    // thread parses a built-in's formulas; the reader's thread gets it as a value.
    const std::shared_ptr<const qv_curve_typed> curve = constructionCurveOf(before);
    const std::string curveName = before.curve != nullptr ? before.curve->name : std::string();
    const ConstructionScene constants{before.pedalPoint, before.inverseRadius,
                                      before.offsetDistance};
    CurveDialog dialog(this, CurveDialog::Kind::Construction, title, definition, *reader_,
                       [this, &before, replacing, curve, curveName,
                        constants](const std::string& text) -> std::function<std::string()> {
                           // On the reader's thread: only the copies above and the text are read
                           // there; `this` and `before` only in the answer, on the window's thread
                           // while the dialog is open.
                           std::string why = constructionError(text, curve, curveName, constants);
                           return [this, &before, replacing, text, why = std::move(why)] {
                               if (why.empty())
                                   previewConstruction(before, text, replacing);
                               return why;
                           };
                       });
    placeBesidePicture(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The preview is no step: the scene before it is where the step starts, or where a cancel
    // goes back to.
    state_.scene = before;
    if (accepted) {
        Scene after = before;
        const SceneConstruction made{dialog.definition().toStdString(), true};
        if (replacing >= 0)
            after.constructions[static_cast<std::size_t>(replacing)] = made;
        else
            after.constructions.push_back(made);
        undoStack_.push(new ConstructionStep(*this, before, after, title));
    }
    showSceneControls();
    repaintPlot();
}

void TForm1::newConstruction()
{
    runConstructionDialog(
        QStringLiteral("New Construction"),
        QStringLiteral("name = Centres of curvature; x = px - nx/kappa; y = py - ny/kappa"), -1);
}

void TForm1::editConstruction(std::size_t index)
{
    if (index >= state_.scene.constructions.size())
        return;
    runConstructionDialog(QStringLiteral("Edit Construction"),
                          QString::fromStdString(state_.scene.constructions[index].definition),
                          static_cast<int>(index));
}

void TForm1::deleteConstruction(std::size_t index)
{
    if (index >= state_.scene.constructions.size())
        return;
    Scene after = state_.scene;
    after.constructions.erase(after.constructions.begin() + static_cast<std::ptrdiff_t>(index));
    // Undo brings it back, so nothing is asked.
    undoStack_.push(
        new ConstructionStep(*this, state_.scene, after, QStringLiteral("Delete Construction")));
}

void TForm1::keepConstructions(const std::vector<SceneConstruction>& before,
                               const std::vector<SceneConstruction>& after)
{
    if (constructionFilePath_.empty())
        return;
    const auto lines = [](const std::vector<SceneConstruction>& from,
                          const std::vector<SceneConstruction>& without) {
        std::vector<std::string> out;
        for (const SceneConstruction& c : from) {
            const bool kept =
                std::any_of(without.begin(), without.end(), [&](const SceneConstruction& other) {
                    return other.definition == c.definition;
                });
            if (!kept)
                out.push_back(c.definition);
        }
        return out;
    };
    const std::vector<std::string> removed = lines(before, after);
    const std::vector<std::string> added = lines(after, before);
    if (removed.empty() && added.empty())
        return;
    ConstructionFileContents contents = loadConstructionFile(constructionFilePath_);
    std::string why = contents.error;
    if (why.empty()) {
        CurveFile& file = contents.file;
        const auto lineOf = [&](const std::string& text) {
            for (std::size_t i = 0; i < file.lines.size(); ++i) {
                if (file.lines[i].kind == CurveLineKind::Definition && file.lines[i].text == text)
                    return static_cast<long>(i);
            }
            return -1L;
        };
        if (removed.size() == 1 && added.size() == 1 && lineOf(removed[0]) >= 0) {
            // An edit stays on its line.
            replaceConstruction(file, static_cast<std::size_t>(lineOf(removed[0])), added[0]);
        } else {
            for (const std::string& line : removed) {
                if (const long at = lineOf(line); at >= 0)
                    removeLine(file, static_cast<std::size_t>(at));
            }
            for (const std::string& line : added) {
                if (lineOf(line) < 0)
                    addConstruction(file, line);
            }
        }
        why = saveCurveFile(constructionFilePath_, file);
    }
    if (!why.empty())
        QMessageBox::warning(this, QStringLiteral("Vorbel"),
                             QStringLiteral("The constructions could not be kept: %1")
                                 .arg(QString::fromStdString(why)));
}

void TForm1::keepConstructionsOff(std::vector<SceneConstruction> constructions)
{
    if (!state_.scene.constructions.empty())
        return;
    for (SceneConstruction& c : constructions)
        c.on = false;
    state_.scene.constructions = std::move(constructions);
}
