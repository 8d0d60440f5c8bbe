#include "gui/tform1.h"

#include <QBitmap>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include "curves/copy_text.h"
#include "gui/paint_box.h"
#include "gui/unit2.h"
#include "render/plot.h"
#include "ui_TForm1.h"

namespace {

// Heights of the drawing area and of the control strip under it when the window opens.
constexpr int kDrawingAreaHeight = 455;
constexpr int kControlStripHeight = 114;
// Help window width at creation: the user widens it.
constexpr int kHelpWindowWidth = 20;
// The glyphs' background colour, shown as transparent.
const QColor kGlyphBackground(192, 192, 192);

QIcon glyph(const QString& resource)
{
    QPixmap pixmap(resource);
    pixmap.setMask(pixmap.createMaskFromColor(kGlyphBackground));
    return QIcon(pixmap);
}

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

}  // namespace

TForm1::TForm1(QWidget* owner)
    : QWidget(owner)
{
    // The form builds the controls as children of this window, which owns them from then on.
    Ui::TForm1 form;
    form.setupUi(this);
    Panel1 = form.Panel1;
    Splitter1 = form.Splitter1;
    PaintBox1 = form.PaintBox1;
    Panel2 = form.Panel2;
    SpeedButton2 = form.SpeedButton2;
    SpeedButton1 = form.SpeedButton1;
    CheckBox5 = form.CheckBox5;
    CheckBox6 = form.CheckBox6;
    CheckBox4 = form.CheckBox4;
    CheckBox3 = form.CheckBox3;
    CheckBox2 = form.CheckBox2;
    CheckBox1 = form.CheckBox1;
    Panel3 = form.Panel3;
    Memo2 = form.Memo2;
    Memo1 = form.Memo1;
    Panel4 = form.Panel4;
    ComboBox1 = form.ComboBox1;
    Button1 = form.Button1;
    CheckBox7 = form.CheckBox7;
    CheckBox8 = form.CheckBox8;
    Splitter1->setSizes({kDrawingAreaHeight, kControlStripHeight});
    SpeedButton1->setIcon(glyph(QStringLiteral(":/forms/zoom.xpm")));
    SpeedButton2->setIcon(glyph(QStringLiteral(":/forms/reset.xpm")));
    // Where the form's font is not installed its substitute may be wider: a check box grows to show
    // its whole caption rather than cut it, and the speed buttons stay on top of any overlap.
    for (QCheckBox* box : Panel2->findChildren<QCheckBox*>())
        box->resize(qMax(box->width(), box->sizeHint().width()), box->height());
    SpeedButton1->raise();
    SpeedButton2->raise();

    connect(PaintBox1, &PaintBox::paintRequested, this, &TForm1::PaintBox1Paint);
    connect(PaintBox1, &PaintBox::mousePressed, this, &TForm1::PaintBox1MouseDown);
    connect(PaintBox1, &PaintBox::mouseMoved, this, &TForm1::PaintBox1MouseMove);
    connect(PaintBox1, &PaintBox::mouseReleased, this, &TForm1::PaintBox1MouseUp);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TForm1::CheckBox2Click);
    for (QCheckBox* box : {CheckBox3, CheckBox4, CheckBox8, CheckBox5, CheckBox6, CheckBox7})
        connect(box, &QCheckBox::clicked, this, &TForm1::CheckBox3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    // `activated` comes once per choice from the list, also when the chosen item is already the
    // current one, and never for typing in the edit field or for changes made by the program.
    connect(ComboBox1, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    // Enter on a typed name is a choice too, but Qt stays silent when the text is exactly that of
    // the current item: choosing the current curve again must still reset its view.
    ComboBox1->lineEdit()->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    // The record's initialisers have given the fields their starting values: no curve, no table,
    // no set, the first three layer switches on, the line lengths, no drag.
    loadCurveSet();
}

void TForm1::PaintBox1Paint()
{
    repaintPlot();
}

void TForm1::CheckBox1Click()
{
    repaintPlot();
}

void TForm1::CheckBox2Click()
{
    repaintPlot();
}

void TForm1::CheckBox3Click()
{
    repaintPlot();
}

void TForm1::SpeedButton1Click()
{
    toggleZoomMode();
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int X, int Y)
{
    mouseDown(toMouseButton(button), X, Y);
    repaintPlot();
}

void TForm1::SpeedButton2Click()
{
    resetView();
    repaintPlot();
}

void TForm1::PaintBox1MouseMove(int X, int Y)
{
    if (mouseMove(X, Y))
        repaintPlot();
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int, int)
{
    mouseUp();
}

void TForm1::ComboBox1Change()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0)
        return;
    const QByteArray name = ComboBox1->itemText(index).toLatin1();
    selectCurveByName(name.constData());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox1->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int index = ComboBox1->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && index >= 0 &&
            ComboBox1->lineEdit()->text() == ComboBox1->itemText(index))
            ComboBox1Change();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Button1Click()
{
    if (helpWindow_ == nullptr) {
        helpWindow_ = new TForm2(this);
        helpWindow_->resize(kHelpWindowWidth, helpWindow_->height());
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void TForm1::loadCurveSet()
{
    loadCurves();
    ComboBox1->clear();
    for (int i = 0; i < curveCount; ++i)
        addSorted(ComboBox1, QString::fromLatin1(curveTable[i]->name));
    // The list selects its first item when filled from empty; the window system's list selects
    // nothing and leaves its edit field empty.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
    if (curveCount > 0)
        selectCurveByName(curveTable[0]->name);
}

void TForm1::selectCurveByName(const char* name)
{
    const int found = curveIndexByName(name);
    if (found != -1)
        selectCurve(found);
    repaintPlot();
}

void TForm1::selectCurve(int index)
{
    makeCurrent(index);
    if (currentCurve == nullptr)
        return;
    Memo1->setPlainText(memoText(currentCurve->formula));
    Memo2->setPlainText(memoText(currentCurve->description));
}

void TForm1::repaintPlot()
{
    // Every pass takes the switches from the check boxes.
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {CheckBox1, "curve"},   {CheckBox2, "normals"},         {CheckBox3, "tangents"},
        {CheckBox4, "pedal"},   {CheckBox8, "inverse-pedal"},   {CheckBox5, "doddle"},
        {CheckBox6, "evolute"}, {CheckBox7, "tangent-evolute"},
    };
    LayerSwitches switches = noLayers();
    for (const auto& [box, name] : boxes)
        switches.*layerSwitch(name) = box->isChecked() ? 1 : 0;
    PaintBox1->drawFrame([&](const DrawingArea& area) { renderPlot(*this, area, switches); });
    ++repaintCount;
}
