#include "gui/unit2.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QSplitter>

#include "ui_TForm2.h"

namespace {

// Heights of the picture and the text when the window opens; the splitter moves the boundary.
constexpr int kPictureHeight = 105;
constexpr int kTextHeight = 341;

}  // namespace

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    Ui::TForm2 form;
    form.setupUi(this);
    Splitter1 = form.Splitter1;
    Image1 = form.Image1;
    Memo1 = form.Memo1;
    Splitter1->setSizes({kPictureHeight, kTextHeight});
    // Extra height goes to the text, the picture keeps its height.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The text shows its caret when it has the focus, and the keyboard moves it.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Only the main window keeps the program running: closing it ends the program even while the
    // help window is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* closeWindow = new QAction(this);
    closeWindow->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)});
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void TForm2::reopen()
{
    if (!isVisible() && !closedGeometry_.isEmpty())
        restoreGeometry(closedGeometry_);
    show();
    raise();
    activateWindow();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    closedGeometry_ = saveGeometry();
    QWidget::closeEvent(event);
}
