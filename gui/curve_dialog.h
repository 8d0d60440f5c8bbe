#pragma once

#include <QDialog>

#include <functional>
#include <string>

class DefinitionReader;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;

// The dialog in which a user types a curve or a construction: the definition, a live error
// message under it (the column and the cause), and OK only while the definition is good. The text
// above the line says what `kind` of line it takes.
//
// Each change of the text is read off the window's thread by `reader` (DefinitionReader), so a
// key typed shows at once however long the definition takes to parse. `check` runs there with
// the text: it may only parse what it holds by value, and returns what to do with its finding on
// the window's thread, which answers "" for a good definition (and may preview it) or the error.
// A newer text supersedes an older one: the finding of an older text is never shown.
//
// While the text is being read, the message and OK stay as the last text left them; past
// kReadingNoticeMs the message says "Reading…". OK or Return then waits for the text: the dialog
// closes when its reading is good, or shows its error and stays. So what OK accepts is always the
// reading of the final text, never an earlier one.
class CurveDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Curve, Construction };
    using Check = std::function<std::function<std::string()>(const std::string&)>;

    CurveDialog(QWidget* parent, Kind kind, const QString& title, const QString& definition,
                DefinitionReader& reader, Check check);
    ~CurveDialog() override;

    QString definition() const;
    QLineEdit* field() const { return field_; }
    QLabel* errorLabel() const { return error_; }
    // Whether the text in the field is still being read.
    bool reading() const;

    void accept() override;
    void done(int result) override;

signals:
    // The finding for `definition` was shown: its message, OK, and its preview.
    void checked(const QString& definition);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void recheck();
    void showFinding(const QString& definition, const std::string& why);
    void showReading();
    // Grows the dialog to show the whole message.
    void fitMessage();

    DefinitionReader& reader_;
    Check check_;
    QLineEdit* field_;
    QLabel* error_;
    QDialogButtonBox* buttons_;
    QTimer* readingNotice_;
    // OK was pressed while the text was read: accept once its reading is good.
    bool acceptWhenRead_ = false;
};
