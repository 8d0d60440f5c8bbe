#include "gui/unit2.h"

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
    // Only the main window keeps the program running: closing it ends the program even while the
    // help window is open.
    setAttribute(Qt::WA_QuitOnClose, false);
}
