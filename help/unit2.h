#pragma once

#include <QWidget>

#include "ui_TForm2.h"

// The help window: a picture over a fixed explanatory text, all of it from its form, whose controls
// (Image1, Splitter1, Memo1) are this window's own members. It is a top-level window of its own
// that belongs to the main window: created on first use, hidden (not destroyed) when closed,
// destroyed with the main window.
class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* owner);
};
