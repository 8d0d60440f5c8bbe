#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QWidget>

// The help window: a picture over a fixed explanatory text, all of it from its form TForm2.ui,
// whose controls (Image1, Splitter1, Memo1) are this window's own members, owned by their Qt
// parents. It is a top-level window of its own that belongs to the main window: created on first
// use, hidden (not destroyed) when closed, destroyed with the main window.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* owner);

    QSplitter* Splitter1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};
