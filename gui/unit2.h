#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringList>
#include <QWidget>

class QCloseEvent;
class QTextBlock;

// The help window: a picture over a fixed explanatory text, from its form TForm2.ui and the
// sections a newcomer looks for first, under a list of contents that goes to each. The form's
// controls (Image1, Splitter1, Memo1) are this window's own members, owned by their Qt
// parents. It is a top-level window of its own that belongs to the main window: created on first
// use, hidden (not destroyed) when closed, destroyed with the main window. Escape or Ctrl+W
// closes it.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* owner);

    // Shows the window, in front and active. After a close it comes back where and as large as it
    // was: closing destroys its native window, and a new one would be placed afresh.
    void reopen();

    QSplitter* Splitter1 = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Scales the picture to its label's new size, keeping its proportions.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // When `line` is a line of the contents: shows its section from its heading on. Whether it
    // was one.
    bool goToSection(const QTextBlock& line);

    // The sections' headings, in the order of the contents.
    QStringList headings_;
    // The form's picture at its own size, which the label shows scaled.
    QPixmap picture_;
    // The frame's position and size at the last close; empty before the first.
    QByteArray closedGeometry_;
    // The paragraph (block) at the top of the text when the window closed, and the line of it
    // the text showed first: a long paragraph wrapped anew on showing would otherwise move the
    // text by a line or two.
    int closedTopBlock_ = 0;
    int closedTopLine_ = 0;
};
